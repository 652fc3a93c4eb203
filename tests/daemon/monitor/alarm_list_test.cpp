// The active alarm list and the alarm history: severity rules, replacement in
// place, removal order, the full list, the ring, the value and message texts
// and the "NRV_Log" syslog lines, in a private board under a fixed clock.
#include <cstdio>
#include <functional>
#include <random>
#include <vector>
#include <set>
#include <unistd.h>
#include <utility>

#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/monitor/alarm_texts.h"
#include "daemon/records/event_log.h"
#include "board/board_sim_state.h"
#include "daemon/base/shared_copy.h"
#include "tests/daemon/monitor/alarm_fixture.h"

namespace {

using AlarmList_ = AlarmFixture;

// Every status of a unit message: listed with which severity (0: not
// listed), and the history entry it leaves.
TEST_F(AlarmList_, SeverityRulesOfUnitMessages) {
  // Expected outcome per status: statuses listed at severity 3 or 2 leave a history entry of the
  // same severity and kind 1, while every other status, the out-of-range 200 included, stays
  // unlisted and leaves kind 2 at severity 1, 4, 5 or 6.
  const struct {
    uint8_t status;
    uint8_t listed;    // severity of the active entry, 0 when none
    uint8_t severity;  // of the history entry
    uint8_t kind;
  } cases[] = {
      {3, 3, 3, 1},  {5, 3, 3, 1},  {7, 3, 3, 1},  {8, 3, 3, 1},  {19, 3, 3, 1},
      {6, 2, 2, 1},  {11, 2, 2, 1}, {12, 2, 2, 1}, {22, 2, 2, 1},
      {1, 0, 1, 2},  {4, 0, 1, 2},  {9, 0, 1, 2},  {13, 0, 1, 2},
      {10, 0, 4, 2}, {14, 0, 5, 2}, {18, 0, 5, 2},
      {0, 0, 6, 2},  {2, 0, 6, 2},  {20, 0, 6, 2}, {23, 0, 6, 2}, {200, 0, 6, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << int(c.status));
    // Emptying the list before each case keeps at most one entry, so entries[0] is always the one
    // just reported and no case can replace an earlier case's entry in place.
    Clear_Active_Alarm_List();
    Report(0, 1, c.status);
    ASSERT_EQ(List().alarm_count, c.listed ? 1 : 0);
    if (c.listed) {
      EXPECT_EQ(List().entries[0].severity, c.listed);
      EXPECT_EQ(List().highest_severity, c.listed);
      EXPECT_EQ(List().entries[0].status, c.status);
    } else {
      // An empty list reports a highest severity of 1, not 0.
      EXPECT_EQ(List().highest_severity, 1);
    }
    EXPECT_EQ(Newest().severity, c.severity);
    EXPECT_EQ(Newest().history.kind, c.kind);
    EXPECT_EQ(Newest().status, c.status);
    // Every history entry is stamped with the fixed clock, whether or not the status was listed.
    EXPECT_EQ(Newest().time, fixed_time);
  }
}

// The publication writes a ring only in a pass that marked it: a change that
// leaves it unmarked would stay unseen until the refresh.
TEST_F(AlarmList_, EveryChangeOfARingMarksItForPublication) {
  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"alarm comes", [this] { Report(0, 0, 8); }},
      {"warning comes", [this] { Report(0, 1, 6); }},
      {"alarm refreshed in place", [this] { Report(0, 0, 7); }},
      {"alarm goes", [this] { Report(0, 0, 4); }},
      {"history only", [this] { Report(0, 0, 10); }},
      {"source removed", [] { Remove_Alarms_Of_Source(0); }},
      {"count out of range", [this] {
         // A count past ALARM_LIST_SIZE is clamped by the next report, as the full-list test
         // shows; this step checks that the clamp also marks the list for publication.
         nrv_work.alarm_list.alarm_count = ALARM_LIST_SIZE + 5;
         Report(1, 3, 1);
       }},
      {"list cleared", [] { Clear_Active_Alarm_List(); }},
      {"history cleared", [] { Clear_Alarm_History(); }},
      {"client event", [] { Add_Event("door opened", 1); }},
  };
  const struct {
    RegionId region;
    uint8_t* flag;
  } rings[] = {
      {REGION_ALARM_LIST, &alarm_list_dirty},
      {REGION_ALARM_HISTORY, &alarm_history_dirty},
      {REGION_EVENT_LOG, &event_log_dirty},
  };
  // Snapshot of the whole working copy, so each ring can be compared through its region's offset
  // and size against the live region after the step.
  std::vector<uint8_t> before(sizeof nrv_work);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    memcpy(before.data(), &nrv_work, sizeof nrv_work);
    // The flags are cleared before the step, so a 1 afterwards can only have been set by the step
    // itself.
    for (const auto& r : rings) *r.flag = 0;
    s.step();
    bool any = false;
    for (const auto& r : rings) {
      const RegionInfo& info = shm_regions[r.region];
      // An unchanged region demands no flag, so a step may leave the rings it does not touch
      // unmarked.
      if (memcmp(before.data() + info.offset, Region_Ptr(&nrv_work, r.region), info.size) == 0) continue;
      any = true;
      EXPECT_EQ(*r.flag, 1) << info.name << " changed unmarked";
    }
    // Guards the table itself: a step that changes no ring would pass the loop above without
    // testing anything.
    EXPECT_TRUE(any) << "the step changed no ring";
  }
}

TEST_F(AlarmList_, TheHistoryFlagOfTheMessageKeepsComingAndGoingOut) {
  // Clears the flag that the test treats as message 0's history flag: the coming and going below
  // still change the active list but leave no history entry.
  nrv_work.unit_config[0].report_flag[0][3] = 0;
  Report(0, 0, 8);
  EXPECT_EQ(List().alarm_count, 1);
  Report(0, 0, 4);
  EXPECT_EQ(List().alarm_count, 0);
  EXPECT_EQ(History().history_index, 0);
  // Nothing was recorded, so the history is not flagged as changed either.
  EXPECT_EQ(history_changed, 0);
  // Severities 4..6 are recorded all the same.
  Report(0, 0, 10);
  EXPECT_EQ(History().history_index, 1);
  EXPECT_EQ(history_changed, 1);
}

TEST_F(AlarmList_, EntryAndHistoryTextsOfAUnitMessage) {
  Report(0, 0, 8);
  const AlarmEntry& e = List().entries[0];
  EXPECT_EQ(e.source, 0);
  EXPECT_EQ(e.index, 0);
  EXPECT_EQ(e.item, 0);
  EXPECT_EQ(e.time, fixed_time);
  // The text is the unit name, then [line|message number counting from 1], then the message name,
  // the status text and the value text, with a trailing space; 25 comes from the value the fixture
  // stores.
  EXPECT_STREQ(e.text, "Climate-1[01|01], Temperature: High (25\xB0" "C) ");
  EXPECT_STREQ(Newest().history.text, "Climate-1[01|01], Temperature: High (25\xB0" "C) ");
  EXPECT_EQ(List().alarm_time, fixed_time);
}

TEST_F(AlarmList_, ASecondAlarmOfTheSameMessageReplacesItsEntryInPlace) {
  Report(0, 0, 6);
  Report(0, 1, 6);
  Report(1, 0, 5);
  // Moving the clock and the humidity value shows that the replacement rewrites the time and the
  // text, not only the status.
  fixed_time += 60;
  nrv_work.unit_status[0].sensor_value[1] = 90;
  Report(0, 1, 5);
  // Three entries, not four: message 1's second report rewrites entries[1] where it stands and is
  // not appended at the end.
  ASSERT_EQ(List().alarm_count, 3);
  const AlarmEntry& e = List().entries[1];
  EXPECT_EQ(e.source, 0);
  EXPECT_EQ(e.index, 1);
  EXPECT_EQ(e.status, 5);
  EXPECT_EQ(e.severity, 3);
  EXPECT_EQ(e.time, fixed_time);
  EXPECT_STREQ(e.text, "Climate-1[01|02], Humidity: Alarm (90 %) ");
  EXPECT_EQ(List().entries[2].source, 1);
  EXPECT_EQ(List().highest_severity, 3);
  EXPECT_EQ(List().alarm_time, fixed_time);
  // Each of the four reports left a history entry, the in-place replacement included.
  EXPECT_EQ(History().history_index, 4);
}

TEST_F(AlarmList_, RemovalKeepsTheOrderAndFreesTheSlot) {
  Report(1, 0, 5);
  Report(1, 1, 6);
  Report(1, 2, 6);
  Report(1, 3, 6);
  Report(1, 0, 4);
  ASSERT_EQ(List().alarm_count, 3);
  // The entries behind the removed one move up one place and keep the order they came in.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(List().entries[i].index, i + 1) << i;
  // The slot just past the new count is reset to the free marker and an empty text rather than
  // keeping the moved entry's data.
  const AlarmEntry& freed = List().entries[3];
  EXPECT_EQ(freed.source, ALARM_INDEX_FREE);
  EXPECT_EQ(freed.index, ALARM_INDEX_FREE);
  EXPECT_EQ(freed.status, 0);
  EXPECT_EQ(freed.text[0], '\0');
  EXPECT_EQ(List().highest_severity, 2) << "the only alarm went";

  for (uint8_t m = 1; m <= 3; ++m) Report(1, m, 4);
  EXPECT_EQ(List().alarm_count, 0);
  // Once no entry is left, the highest severity falls back to 1.
  EXPECT_EQ(List().highest_severity, 1);
  // Once the list emptied, the same message is listed again.
  Report(1, 2, 6);
  ASSERT_EQ(List().alarm_count, 1);
  // Index 2 is the message number, so the re-listed entry is message 2 again.
  EXPECT_EQ(List().entries[0].index, 2);
}

TEST_F(AlarmList_, RemovalBySourceTakesEveryEntryOfIt) {
  Report(0, 0, 8);
  Report(1, 4, 5);
  Report(0, 1, 6);
  // Source 0 has two entries here, yet the result is 1; it is 0 when nothing matches, including a
  // source that never had an entry.
  EXPECT_EQ(Remove_Alarms_Of_Source(0), 1);
  ASSERT_EQ(List().alarm_count, 1);
  EXPECT_EQ(List().entries[0].source, 1);
  EXPECT_EQ(Remove_Alarms_Of_Source(0), 0);
  EXPECT_EQ(Remove_Alarms_Of_Source(9), 0);
}

// The list never grows past 100 entries: an alarm makes the oldest warning
// give way, a warning that finds no lower entry is left out, and the history
// records both.
TEST_F(AlarmList_, AFullListMakesRoomOnlyForAHigherSeverity) {
  // 100 warnings: unit 1 messages 0..59, then unit 2 messages 0..39, so entries[0] is unit 1's
  // message 0, the oldest warning.
  for (int i = 0; i < ALARM_LIST_SIZE; ++i) Report(static_cast<uint8_t>(1 + i / 60), i % 60, 6);
  ASSERT_EQ(List().alarm_count, ALARM_LIST_SIZE);
  const uint8_t history_before = History().history_index;

  Report(0, 0, 8);
  ASSERT_EQ(List().alarm_count, ALARM_LIST_SIZE);
  // The alarm pushed out unit 1's message 0, so every entry moved up one place and the alarm went
  // in last, at entries[99].
  EXPECT_EQ(List().entries[0].source, 1) << "the oldest warning did not go";
  EXPECT_EQ(List().entries[0].index, 1);
  EXPECT_EQ(List().entries[99].source, 0);
  EXPECT_EQ(List().entries[99].severity, 3);
  EXPECT_EQ(List().highest_severity, 3);

  // The rejected warning is only reported on stdout, by a notice that names the message's text.
  testing::internal::CaptureStdout();
  Report(0, 1, 6);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Alarm list full"), std::string::npos) << out;
  EXPECT_NE(out.find("Humidity"), std::string::npos) << out;
  EXPECT_EQ(List().alarm_count, ALARM_LIST_SIZE);
  for (const AlarmEntry& e : List().entries) EXPECT_FALSE(e.source == 0 && e.index == 1);
  // Both reports reach the history, the warning that found no room included, and it is recorded as
  // coming.
  EXPECT_EQ(History().history_index, history_before + 2);
  EXPECT_EQ(Newest().index, 1);
  EXPECT_EQ(Newest().history.kind, HISTORY_CAME);
}

TEST_F(AlarmList_, ACountPastTheListIsTakenAsAFullList) {
  // 250 lies past the list. The report treats the list as full of warnings, so a warning finds no
  // room and the count ends at the list size.
  nrv_work.alarm_list.alarm_count = 250;
  Report(0, 0, 6);
  EXPECT_EQ(List().alarm_count, ALARM_LIST_SIZE);
}

TEST_F(AlarmList_, TheLiquidCoolingStatusWordsAreLeftToTheBitVariant) {
  nrv_work.unit_config[0].unit_type = UNIT_TYPE_LIQUID_COOLING;
  // On a liquid cooling unit, messages 2 and 3 are skipped entirely: no entry and no history.
  // Message 1 of the same unit is still listed.
  Report(0, 2, 5);
  Report(0, 3, 5);
  EXPECT_EQ(List().alarm_count, 0);
  EXPECT_EQ(History().history_index, 0);
  Report(0, 1, 5);
  EXPECT_EQ(List().alarm_count, 1);
}

// Unit states: listed as alarms, an absent unit takes its messages' alarms
// with it; a unit's type is never looked up for these sources.
TEST_F(AlarmList_, UnitStatesComeAndGo) {
  Report(1, 2, 6);
  Update_Alarm_List(5, 0, UNIT_STATE_LOST);
  ASSERT_EQ(List().alarm_count, 2);
  EXPECT_EQ(List().entries[1].severity, 3);
  EXPECT_STREQ(List().entries[1].text, "IO-2[02], Lost ");
  // Absent removes the state's alarm together with the warning of the unit's own message, and
  // records the going at severity 1.
  Update_Alarm_List(5, 0, UNIT_STATE_ABSENT);
  EXPECT_EQ(List().alarm_count, 0);
  EXPECT_EQ(Newest().history.kind, HISTORY_WENT);
  EXPECT_EQ(Newest().severity, 1);
  EXPECT_STREQ(Newest().history.text, "IO-2[02], Absent ");

  Update_Alarm_List(4, 0, UNIT_STATE_LOST);
  // Source 4's state going back to OK removes the lost alarm that was just added.
  Update_Alarm_List(4, 0, UNIT_STATE_OK);
  EXPECT_EQ(List().alarm_count, 0);
}

TEST_F(AlarmList_, SupplyVoltagesAndTheOverallState) {
  nrv_work.system_state.voltage_state[5] = 5;
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 5, 5);
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 1, 5);
  ASSERT_EQ(List().alarm_count, 2);
  // Index i is item i%3+1 of supply unit i/3: index 5 gives [06|03] and index 1 gives [05|02]. So
  // PSU A holds indexes 0..2 and PSU B holds 3..5.
  EXPECT_STREQ(List().entries[0].text, "PSU B[06|03], Feed 6: Low (48 V) ");
  EXPECT_STREQ(List().entries[1].text, "PSU A[05|02], Feed 2: Low (21 V) ");
  // Status 4 takes index 5's entry off the list, leaving index 1's.
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 5, 4);
  EXPECT_EQ(List().alarm_count, 1);
  // Indexes 2 and 3 are plain voltages here, whatever the unit types say.
  for (auto& c : nrv_work.unit_config) c.unit_type = UNIT_TYPE_LIQUID_COOLING;
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 2, 5);
  EXPECT_EQ(List().alarm_count, 2);
  // Status 1 (start) clears the voltage entries of its own supply unit.
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 4, 5);
  // Index 0's start clears indexes 1 and 2 of PSU A, while PSU B's index 4 stays; index 3's start
  // then clears index 4.
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 0, 1);
  ASSERT_EQ(List().alarm_count, 1);
  EXPECT_EQ(List().entries[0].index, 4) << "the other unit's alarm stays";
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 3, 1);
  EXPECT_EQ(List().alarm_count, 0);

  // Every voltage change reaches the history, the fourth voltage-trap switch
  // on or off.
  uint8_t before = History().history_index;
  nrv_work.general_settings.supply_switches[3] = 0;
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 1, 5);
  EXPECT_EQ(History().history_index, before + 1);
  nrv_work.general_settings.supply_switches[3] = 1;
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 1, 4);
  EXPECT_EQ(History().history_index, before + 2);

  // System status 3 is not listed, but it is recorded at severity 6 with its own text.
  Update_Alarm_List(ALARM_SOURCE_SYSTEM, 0, 3);
  EXPECT_EQ(List().alarm_count, 0);
  EXPECT_EQ(Newest().source, ALARM_SOURCE_SYSTEM);
  EXPECT_EQ(Newest().severity, 6);
  EXPECT_STREQ(Newest().history.text, "NRV-LX, Link down");
  // Sources the list does not know change nothing.
  before = History().history_index;
  // Sources 8 and 200 leave neither an entry nor a history line.
  Update_Alarm_List(8, 0, 5);
  Update_Alarm_List(200, 0, 5);
  EXPECT_EQ(History().history_index, before);
  EXPECT_EQ(List().alarm_count, 0);
}

// The ring takes slot 149, keeps 150 as its position, then wraps to 0.
TEST_F(AlarmList_, TheHistoryRingWraps) {
  // Slot 149 is the ring's last, and the position is left at 150 instead of 0. The next write
  // wraps to slot 0 and leaves the position at 1.
  nrv_work.alarm_history.history_index = 149;
  Report(0, 0, 8);
  EXPECT_EQ(History().history_index, 150);
  EXPECT_EQ(History().entries[149].status, 8);
  Report(0, 0, 4);
  EXPECT_EQ(History().history_index, 1);
  EXPECT_EQ(History().entries[0].status, 4);
  // A position past the ring never writes outside it.
  nrv_work.alarm_history.history_index = 220;
  Report(0, 0, 8);
  EXPECT_EQ(History().history_index, 1);
}

TEST_F(AlarmList_, HistoryTextsAreCutAt200Characters) {
  std::string long_name(200, 'n');
  memcpy(nrv_work.unit_status[0].name, long_name.data(), sizeof nrv_work.unit_status[0].name);
  // A 250-character language text 1918 makes the built texts longer than both limits.
  Put_Text(1918, std::string(250, 'h').c_str());
  Report(0, 0, 8);
  // The name fills its room without a terminator: only its 11 bytes count.
  EXPECT_EQ(std::string(Newest().history.text).substr(0, 15), "nnnnnnnnnnn[01|");
  // The history text is cut to exactly HISTORY_TEXT_MAX characters, and the entry text to its
  // field less the terminator.
  EXPECT_EQ(strlen(Newest().history.text), HISTORY_TEXT_MAX);
  EXPECT_EQ(strlen(List().entries[0].text), ALARM_TEXT_SIZE - 1);
}

TEST_F(AlarmList_, ClearingTheHistoryStartsAtPositionZeroAndLogsIt) {
  // Alarm, going, alarm, going on message 0, then a warning on message 1: five history entries and
  // one active entry.
  for (int i = 0; i < 4; ++i) Report(0, 0, i % 2 ? 4 : 8);
  Report(0, 1, 6);
  // Reset so that only the clear itself can set the flag.
  history_changed = 0;
  Clear_Alarm_History();
  AlarmHistory empty{};
  // The whole history struct is zeroed, position included.
  EXPECT_EQ(memcmp(&empty, &History(), sizeof empty), 0);
  EXPECT_EQ(history_changed, 1);
  EXPECT_EQ(List().alarm_count, 1) << "the active list is not the history";
  EXPECT_STREQ(nrv_work.event_log.entries[0].text, "Alarm history cleared");
  // The CSV export is rewritten with only its header line.
  EXPECT_EQ(Read_File(ALARM_CSV_PATH), "Date,Time,IP,Name,UnitName,UnitNr,MsgText,MsgIdx,StatusText,StatusValue,Severity\n");
}

// The value text by sensor type, and by unit type where the sensor type
// has none of its own.
TEST_F(AlarmList_, ValueTextsBySensorAndUnitType) {
  const struct {
    uint8_t unit_type, sensor_type, index;
    int32_t value;
    const char* shown;
  } cases[] = {
      {4, 10, 0, 100, " (25\xB0" "C)"},  {4, 48, 0, -9, " (-2\xB0" "C)"},   {4, 108, 0, 3, " (1\xB0" "C)"},
      {4, 11, 0, 12, " (12 mbar)"},      {4, 106, 0, -3, " (-3 mbar)"},    {4, 12, 0, 45, " (45 %)"},
      {4, 34, 0, 100, " (100 %)"},       {4, 18, 0, 230, " (230 V)"},      {4, 30, 0, 125, " (12.5 A)"},
      {4, 82, 0, -5, " (-0.5 A)"},       {4, 31, 1, 0, " (8.7 A)"},        {4, 31, 0, 0, " "},
      {4, 99, 0, 7, " "},                {10, 99, 0, 0, " (230.1 V)"},     {17, 99, 6, 0, " (1.5 A)"},
      {23, 99, 25, 0, " "},              {3, 99, 1, 0, " (42)"},           {3, 99, 3, 0, " "},
  };
  // The door user numbers back the unit type 3 cases: index 1 shows 42 and index 3 shows no value.
  door_user[0][0] = 42;
  door_user[0][1] = 43;
  nrv_work.unit_status[0].dispatch_flag_a = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit type " << int(c.unit_type) << " sensor type " << int(c.sensor_type));
    UnitConfig& config = nrv_work.unit_config[0];
    UnitStatus& status = nrv_work.unit_status[0];
    // Sensor types are reset each round, so only the case's index and the fixed indexes 3 and 27
    // carry a type.
    memset(config.sensor_type, 0, sizeof config.sensor_type);
    config.unit_type = c.unit_type;
    config.sensor_type[c.index] = c.sensor_type;
    // The case's own unit text is used by sensor types 11 and 106, which show "mbar".
    strcpy(config.unit_text[c.index], "mbar");
    status.sensor_value[c.index] = c.value;
    // Sensor type 31 at index 1 shows index 0's value: 87 appears as 8.7 A, and a 0 at index 0
    // itself gives only the space.
    status.sensor_value[0] = c.index == 1 ? 87 : c.value;
    config.sensor_type[3] = 75;
    // Type 75 at index 3 holding 2301 backs unit type 10's 230.1 V; type 77 at index 27 holding 15
    // backs unit type 17's 1.5 A at index 6.
    status.sensor_value[3] = 2301;
    config.sensor_type[27] = 77;
    status.sensor_value[27] = 15;
    char text[VALUE_TEXT_SIZE];
    Build_Value_Text(text, sizeof text, 0, c.index);
    EXPECT_STREQ(text, c.shown);
  }
  door_user[0][0] = door_user[0][1] = 0;
  // Temperature unit 1 switches to Fahrenheit: the value that showed 25°C above now shows 25 * 9 /
  // 5 + 32 = 77°F.
  nrv_work.general_settings.temperature_unit = 1;
  nrv_work.unit_config[0].sensor_type[0] = 10;
  nrv_work.unit_status[0].sensor_value[0] = 100;
  char text[VALUE_TEXT_SIZE];
  Build_Value_Text(text, sizeof text, 0, 0);
  EXPECT_STREQ(text, " (77\xB0" "F)");
  // A voltage source looks up its own value, not the unit's sensors: index 5 shows 48 V.
  Build_Value_Text(text, sizeof text, ALARM_SOURCE_VOLTAGE, 5);
  EXPECT_STREQ(text, " (48 V)");
}

TEST_F(AlarmList_, BitItemsGetTheirOwnText) {
  Put_Text(1803, "Fan 4");
  Put_Text(1826, "Inlet");
  // These sensor values feed the texts below: 1450 is the fan item's speed, and 80 appears as 20
  // °C with item 11, while item 21 shows "--".
  nrv_work.unit_status[0].sensor_value[7] = 1450;
  nrv_work.unit_status[0].sensor_value[13] = 300;
  nrv_work.unit_status[0].sensor_value[12] = 80;
  Add_Alarm_History_Item(fixed_time, 0, 5, 3, 2, HISTORY_CAME, 2);
  EXPECT_STREQ(Newest().history.text, "Climate-1[01|03], Fan 4: Warning (1450 1/min)");
  EXPECT_EQ(Newest().item, 3);
  Add_Alarm_History_Item(fixed_time, 0, 4, 21, 1, HISTORY_WENT, 3);
  EXPECT_STREQ(Newest().history.text, "Climate-1[01|04], Inlet: OK (-- \xB0" "C)");
  Add_Alarm_History_Item(fixed_time, 0, 4, 11, 1, HISTORY_WENT, 3);
  // Item 11 has no language text set, so its name is empty but the value text is still built.
  EXPECT_STREQ(Newest().history.text, "Climate-1[01|04], : OK (20 \xB0" "C)");
}

// Unit messages reach syslog under "NRV_Log", priority by severity, the text
// as data; voltages and unit states do not.
TEST_F(AlarmList_, UnitMessagesReachSyslogByTheirSeverity) {
  // The conversion specifiers show that the message text reaches syslog as data and is never used
  // as a format.
  strcpy(nrv_work.unit_config[1].message_text[0], "Door %s%n");
  const struct {
    uint8_t m, status;
    const char* priority;  // local0 * 8 + severity's priority
  } cases[] = {{0, 5, "<130>"}, {1, 6, "<132>"}, {1, 4, "<134>"}, {2, 10, "<134>"}};
  // local0 is 16, so 16 * 8 = 128 is the base: severity 3 (status 5) gives 128 + 2, severity 2
  // gives 128 + 4, and severities 1 and 4 give 128 + 6.
  for (const auto& c : cases) {
    Report(1, c.m, c.status);
    char needle[64];
    snprintf(needle, sizeof needle, "IO-2[02|%.2u], %s: %s", c.m + 1, nrv_work.unit_config[1].message_text[c.m],
             Status_Text(1, c.status));
    // Syslog lines arrive asynchronously, so the test waits until a line containing the text is in
    // the board's file.
    std::string line = Wait_For_Line(SIM_SYSLOG_PATH, needle);
    // rfind with position 0 only tests whether the line starts with the priority.
    EXPECT_EQ(line.rfind(c.priority, 0), 0u) << line;
    EXPECT_NE(line.find("NRV_Log"), std::string::npos) << line;
  }
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 1, 5);
  Update_Alarm_List(5, 0, UNIT_STATE_LOST);
  // The pause gives any line from the voltage and the unit state time to arrive before its absence
  // is checked.
  usleep(100000);
  EXPECT_EQ(Read_File(SIM_SYSLOG_PATH).find("Feed 2"), std::string::npos);
  EXPECT_EQ(Read_File(SIM_SYSLOG_PATH).find("Lost"), std::string::npos);
}

// Random changes of random sources: the list keeps its rules whatever comes.
TEST_F(AlarmList_, RandomChangesKeepTheListSound) {
  // A fixed seed makes every failing round reproducible.
  std::mt19937 rng(1234);
  for (int round = 0; round < 3000; ++round) {
    uint8_t source = static_cast<uint8_t>(rng() % 17);
    // Mostly message indexes 0..59, but one report in eight uses any byte, to exercise
    // out-of-range indexes.
    uint8_t index = static_cast<uint8_t>(rng() % 8 == 0 ? rng() % 256 : rng() % 60);
    uint8_t status = static_cast<uint8_t>(rng() % 10 == 0 ? rng() % 256 : rng() % 24);
    // For units 0..3 the stored status is set first, as the message machines would do before
    // reporting.
    if (source < 4 && index < 60) nrv_work.unit_status[source].message_status[index] = status;
    // An occasional corrupt count checks that the next update pulls it back within the list.
    if (rng() % 500 == 0) nrv_work.alarm_list.alarm_count = static_cast<uint8_t>(rng() % 256);
    if (rng() % 300 == 0) Remove_Alarms_Of_Source(static_cast<uint8_t>(rng() % 16));
    Update_Alarm_List(source, index, status);
    const AlarmList& list = List();
    ASSERT_LE(list.alarm_count, ALARM_LIST_SIZE);
    ASSERT_LE(History().history_index, ALARM_HISTORY_SIZE);
    std::set<std::pair<int, int>> seen;
    for (unsigned i = 0; i < list.alarm_count; ++i) {
      const AlarmEntry& e = list.entries[i];
      // Only entries with a non-zero status take part in the duplicate check.
      if (e.status != 0) {
        ASSERT_TRUE(seen.insert({e.source, e.index}).second) << "listed twice, round " << round;
      }
      // Each text must end within its own field.
      ASSERT_LT(strnlen(e.text, sizeof e.text), sizeof e.text);
    }
  }
}

}  // namespace
