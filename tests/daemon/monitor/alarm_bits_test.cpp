// The bit-word messages of a liquid-cooling unit (messages 2 and 3): every
// bit is an alarm item of its own in the active list and the history.
#include <string>

#include "common/unit_type.h"
#include "tests/daemon/monitor/alarm_fixture.h"

namespace {

class AlarmBits : public AlarmFixture {
 protected:
  static constexpr uint8_t UNIT = 2;

  void SetUp() override {
    AlarmFixture::SetUp();
    Put_Text(1800, "Fan 1");
    Put_Text(1803, "Fan 4");
    Put_Text(1810, "Water flow");
    Put_Text(1816, "Temperature 1 in");
    nrv_work.unit_config[UNIT].unit_type = UNIT_TYPE_LIQUID_COOLING;
    nrv_work.unit_status[UNIT].unit_state = UNIT_STATE_OK;
    strcpy(nrv_work.unit_status[UNIT].name, "LCP");
    Put_Message(UNIT, 2, "Fans", 1, 0);
    Put_Message(UNIT, 3, "Temperatures", 1, 0);
    nrv_work.unit_status[UNIT].sensor_value[7] = 1450;   // fan 4
    nrv_work.unit_status[UNIT].sensor_value[24] = 33;    // flow
    nrv_work.unit_status[UNIT].sensor_value[12] = 80;    // temperature 1 in: 20 degrees
    nrv_work.unit_status[UNIT].message_status[2] = 6;
    nrv_work.unit_status[UNIT].message_status[3] = 6;
  }

  void Word(uint8_t m, int32_t bits) {
    nrv_work.unit_status[UNIT].sensor_value[m] = bits;
    Update_Alarm_List_Bits(UNIT, m);
  }

  // The listed items of message m, in list order.
  std::string Items(uint8_t m) const {
    std::string out;
    for (unsigned i = 0; i < List().alarm_count; ++i) {
      const AlarmEntry& e = List().entries[i];
      if (e.source == UNIT && e.index == m) out += std::to_string(e.item) + " ";
    }
    return out;
  }
};

TEST_F(AlarmBits, EachSetBitIsListedAndLeavesWhenItClears) {
  Word(2, 0x009);  // bits 0 and 3
  ASSERT_EQ(Items(2), "0 3 ");
  const AlarmEntry& fan4 = List().entries[1];
  EXPECT_STREQ(fan4.text, "LCP[03|03], Fan 4: Warning (1450 1/min)");
  EXPECT_EQ(fan4.severity, 2);
  EXPECT_EQ(fan4.status, 6);
  EXPECT_EQ(List().highest_severity, 2);
  EXPECT_EQ(Newest().history.kind, HISTORY_CAME);
  EXPECT_STREQ(Newest().history.text, fan4.text);

  Word(2, 0x009);  // nothing new: no second entry, no history
  EXPECT_EQ(Items(2), "0 3 ");
  uint8_t at = History().history_index;
  Word(2, 0x008);
  EXPECT_EQ(Items(2), "3 ");
  EXPECT_EQ(History().history_index, at + 1);
  EXPECT_EQ(Newest().item, 0);
  EXPECT_EQ(Newest().history.kind, HISTORY_WENT);
  EXPECT_STREQ(Newest().history.text, "LCP[03|03], Fan 1: OK (0 1/min)");

  // Message 3 counts its items from 11; the two messages keep their own words.
  Word(3, 0x001);
  EXPECT_EQ(Items(3), "11 ");
  EXPECT_STREQ(List().entries[1].text, "LCP[03|04], Temperature 1 in: Warning (20 \xB0" "C)");
  Word(2, 0x408);  // bit 10: the flow
  EXPECT_EQ(Items(2), "3 10 ");
  EXPECT_STREQ(Newest().history.text, "LCP[03|03], Water flow: Warning (33 l/min)");
  EXPECT_EQ(Items(3), "11 ");
  Word(3, 0);
  Word(2, 0);
  EXPECT_EQ(List().alarm_count, 0);
  EXPECT_EQ(List().highest_severity, 1);
}

TEST_F(AlarmBits, LatchedBitsWaitForTheClearFlag) {
  nrv_work.unit_config[UNIT].latch_flag[2] = 1;
  Word(2, 0x003);
  Word(2, 0x000);
  EXPECT_EQ(Items(2), "0 1 ");
  Word(2, 0x002);  // bit 1 came back, bit 0 still waits
  EXPECT_EQ(Items(2), "0 1 ");
  nrv_work.unit_status[UNIT].clear_request = 1;
  Word(2, 0x002);
  EXPECT_EQ(Items(2), "1 ");
  nrv_work.unit_status[UNIT].clear_request = 0;
  Word(2, 0x000);
  EXPECT_EQ(Items(2), "1 ");
  // A latch value other than 0 or 1 never lets a bit go.
  nrv_work.unit_config[UNIT].latch_flag[2] = 2;
  nrv_work.unit_status[UNIT].clear_request = 1;
  Word(2, 0x000);
  EXPECT_EQ(Items(2), "1 ");
}

TEST_F(AlarmBits, HistoryOnlyUnderTheReportFlagAndOnlyElevenBits) {
  nrv_work.unit_config[UNIT].report_flag[2][3] = 0;
  uint8_t at = History().history_index;
  Word(2, static_cast<int32_t>(0xFFFFF801u));  // only bits 0..10 count
  EXPECT_EQ(Items(2), "0 ");
  Word(2, 0);
  EXPECT_EQ(List().alarm_count, 0);
  EXPECT_EQ(History().history_index, at);
}

TEST_F(AlarmBits, RemovedAlarmsOfTheUnitAreListedAgain) {
  Word(2, 0x001);
  Word(3, 0x002);
  ASSERT_EQ(List().alarm_count, 2);
  EXPECT_EQ(Remove_Alarms_Of_Source(UNIT), 1);
  EXPECT_EQ(List().alarm_count, 0);
  Word(2, 0x001);
  Word(3, 0x002);
  EXPECT_EQ(Items(2), "0 ");
  EXPECT_EQ(Items(3), "12 ");
  // An absent unit takes them too.
  Update_Alarm_List(ALARM_SOURCE_UNIT_STATE + UNIT, 0, UNIT_STATE_ABSENT);
  EXPECT_EQ(List().alarm_count, 0);
  Word(2, 0x001);
  EXPECT_EQ(Items(2), "0 ");
}

// A full list of higher severities takes no bit item; nothing walks past it.
TEST_F(AlarmBits, AFullListTakesNoItem) {
  for (uint8_t m = 0; m < 60; ++m) Report(1, m, 5);
  for (uint8_t m = 0; m < ALARM_LIST_SIZE - 60; ++m) Report(0, m, 5);
  ASSERT_EQ(List().alarm_count, ALARM_LIST_SIZE);
  Word(2, 0x7FF);
  EXPECT_EQ(List().alarm_count, ALARM_LIST_SIZE);
  EXPECT_EQ(Items(2), "");
}

}  // namespace
