// Rack controllers in the daemon: slot states and names from the tags, hole
// ranges, overlaps, tag requests and the per-height-unit messages.
#include <gtest/gtest.h>

#include <cstring>

#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "common/vam_request.h"
#include "common/vam_unit_data.h"
#include "daemon/access/vam_units.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/messages.h"

namespace {

// Unit 0 is a rack controller with ten RFID-tag slots, all off, and the same serial in the working
// config, the shared config and the bus status; every test starts from this state.
class VamUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    static SharedSegment segment;
    memset(&segment, 0, sizeof segment);
    memset(&nrv_work, 0, sizeof nrv_work);
    shared_segment = &segment;
    // Texts 2001 and 2038 go into the text pool; 2038, "RFID tag", is the name a nameless tag is
    // given in the tag request test.
    Reset_Message_States();
    Put_Text(2001, "not used");
    Put_Text(2038, "RFID tag");
    // Both config copies are filled because the tests also read results back from the shared copy,
    // such as scale_high and message_text.
    for (UnitConfig* c : {&cfg(), &shared_segment->unit_config[0]}) {
      c->unit_type = UNIT_TYPE_VAM;
      c->serial = 12345;
    }
    bus().unit_type = UNIT_TYPE_VAM;
    // The bus serial matches the configured one; the last part of the name test changes it to 999
    // to get UNIT_STATE_CHANGED.
    bus().serial = 12345;
    bus().unit_state = UNIT_STATE_OK;
    bus().value_count = 10;
    st().sensor_count = 10;
    for (int i = 0; i < 10; i++) {
      cfg().sensor_type[i] = SENSOR_TYPE_RFID_TAG;
      st().sensor_state[i] = SENSOR_STATE_OFF;
    }
  }
  void TearDown() override { shared_segment = nullptr; }

  UnitConfig& cfg() { return nrv_work.unit_config[0]; }
  UnitStatus& st() { return nrv_work.unit_status[0]; }
  BusStatus& bus() { return nrv_work.bus_status[0]; }
  VamUnitData& vam() { return shared_segment->vam_unit_data[0]; }
  VamRequest& req() { return shared_segment->vam_request[0]; }

  // Appends the text with its terminating zero at pool_end and stores that offset under number n.
  void Put_Text(int n, const char* text) {
    size_t len = strlen(text) + 1;
    memcpy(shared_segment->text_pool + pool_end, text, len);
    shared_segment->text_offsets[n] = static_cast<uint16_t>(pool_end);
    pool_end += len;
  }
  // A present tag in height unit i.
  void Tag(int i, uint8_t offset, uint8_t hole, uint8_t units) {
    st().sensor_state[i] = SENSOR_STATE_OK;
    vam().tag_offset[i] = offset;
    vam().tag_hole[i] = hole;
    vam().rack_units[i] = units;
  }
  // Starts at 1, so the first text is stored at offset 1 and no text gets offset 0.
  size_t pool_end = 1;
};

TEST_F(VamUnits, HoleRangesAreClampedToTheRackAndOutsidersShowState10) {
  struct Case {
    int slot;
    uint8_t offset, hole, units;
    int first, last;
    uint8_t state;
  };
  // Each case gives the expected first and last hole and slot state. Ranges past the top are cut
  // at hole 30, and ranges starting below hole 0 are cut to 0. In both cases the slot shows OTHER.
  const Case cases[] = {
      {4, 0, 0, 2, 9, 14, SENSOR_STATE_OK},          // 3*4+2 = 14, two units down
      {9, 3, 0, 1, 30, 30, SENSOR_STATE_OTHER},      // 32 is past the 30 holes of the rack
      {0, 0, 0, 2, 0, 2, SENSOR_STATE_OTHER},        // would start at hole -3
      {2, 0, 2, 0, 7, 6, SENSOR_STATE_OK},           // no height: no holes, no overlap test
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // SetUp runs again for each case to clear the segment and the working copy that the previous
    // case changed.
    SetUp();
    Tag(c.slot, c.offset, c.hole, c.units);
    Update_Vam_Tag_Positions(0);
    EXPECT_EQ(cfg().scale_low[c.slot], c.first);
    EXPECT_EQ(cfg().scale_high[c.slot], c.last);
    EXPECT_EQ(shared_segment->unit_config[0].scale_high[c.slot], c.last);
    EXPECT_EQ(st().sensor_state[c.slot], c.state);
  }
}

TEST_F(VamUnits, OverlappingDevicesBothShowState10) {
  // Slots 5 and 3 share holes 9 to 11, so both are marked OTHER. Slot 8 overlaps nothing and stays
  // OK.
  Tag(5, 0, 0, 3);  // holes 9..17
  Tag(3, 0, 0, 1);  // holes 9..11
  Tag(8, 0, 0, 1);  // holes 24..26, alone
  Update_Vam_Tag_Positions(0);
  EXPECT_EQ(st().sensor_state[5], SENSOR_STATE_OTHER);
  EXPECT_EQ(st().sensor_state[3], SENSOR_STATE_OTHER);
  EXPECT_EQ(st().sensor_state[8], SENSOR_STATE_OK);
}

TEST_F(VamUnits, ARemovedTagClearsItsRangeAndTextsOnce) {
  Tag(2, 0, 0, 1);
  strcpy(vam().tag_uid[2], "E004A1");
  strcpy(st().sensor_text[2], "E004A1");
  Update_Vam_Tag_Positions(0);
  // Once the tag is gone, the next update clears its range, its uid and its sensor text, and
  // raises changed.
  st().sensor_state[2] = SENSOR_STATE_OFF;
  cfg().changed = 0;
  Update_Vam_Tag_Positions(0);
  EXPECT_EQ(cfg().scale_high[2], 0);
  EXPECT_EQ(cfg().changed, 1);
  EXPECT_STREQ(vam().tag_uid[2], "");
  EXPECT_STREQ(st().sensor_text[2], "");
  cfg().changed = 0;
  // A third update finds nothing left to clear, so changed stays 0.
  Update_Vam_Tag_Positions(0);
  EXPECT_EQ(cfg().changed, 0) << "cleared again";
}

TEST_F(VamUnits, TagNamesAndIdentifiersArriveFilteredAndSaveOnce) {
  const struct {
    uint8_t raw, state;
  } raws[] = {{1, 3}, {3, 3}, {2, 2}, {5, 2}, {0, 1}, {9, 1}, {4, 4}};
  for (auto r : raws) {
    bus().slot_byte_a[1] = r.raw;
    Process_Vam_Unit(0);
    EXPECT_EQ(st().sensor_state[1], r.state) << int(r.raw);
  }
  // The tab, quotes and angle brackets are dropped from the name. The control byte is dropped from
  // the uid.
  strcpy(vam().tag_name[1], "Srv\t\"7\"<a>");
  strcpy(vam().tag_uid[1], "E0\x01" "04");
  Process_Vam_Unit(0);
  EXPECT_STREQ(cfg().message_text[1], "Srv7a");
  EXPECT_STREQ(shared_segment->unit_config[0].message_text[1], "Srv7a");
  EXPECT_STREQ(st().sensor_text[1], "E004");
  cfg().changed = 0;
  // Nothing is flagged here because the stored name is compared in its filtered form.
  Process_Vam_Unit(0);
  EXPECT_EQ(cfg().changed, 0) << "the filtered name compared as changed";

  bus().serial = 999;
  memcpy(bus().name, "Other", 6);
  Process_Vam_Unit(0);
  EXPECT_EQ(st().unit_state, UNIT_STATE_CHANGED);
  EXPECT_STREQ(st().name, "Other");
}

TEST_F(VamUnits, TagRequestsWaitForTheAcknowledgeAndForAFreeRecord) {
  // The request byte for slot 4 of unit 0, in set request slot 3.
  uint8_t* request = &shared_segment->set_requests[0][3].tag_requests[4];
  st().sensor_state[4] = SENSOR_STATE_OK;
  cfg().sensor_type[4] = SENSOR_TYPE_NONE;
  bus().sensor_type[4] = SENSOR_TYPE_RFID_TAG;

  *request = 3;  // the acknowledge goes first
  Process_Vam_Tag_Requests(0);
  EXPECT_EQ(*request, 3);

  // A nameless tag needs the controller's record: held by a writer, or with
  // tag fields still pending, the request waits.
  *request = 2;
  // The read flag in busy_word and the pending INVENTORY_2 flag each hold the request at 2, and
  // config stays unchanged.
  vam().busy_word = VAM_FLAG_READING;
  Process_Vam_Tag_Requests(0);
  EXPECT_EQ(*request, 2);
  EXPECT_EQ(cfg().sensor_type[4], SENSOR_TYPE_NONE);
  vam().busy_word = 0;
  req().flags = VAM_REQ_INVENTORY_2;
  Process_Vam_Tag_Requests(0);
  EXPECT_EQ(*request, 2);
  EXPECT_EQ(vam().busy_word, 0u);

  // With only LED_ON pending, the request is carried out. The slot takes the bus sensor type and
  // the default name, and the tag name request is added to the flags. The request byte is cleared.
  req().flags = VAM_REQ_LED_ON;
  Process_Vam_Tag_Requests(0);
  EXPECT_EQ(*request, 0);
  EXPECT_EQ(cfg().sensor_type[4], SENSOR_TYPE_RFID_TAG);
  EXPECT_EQ(shared_segment->unit_config[0].sensor_type[4], SENSOR_TYPE_RFID_TAG);
  EXPECT_STREQ(cfg().message_text[4], "RFID tag");
  EXPECT_EQ(req().flags, VAM_REQ_LED_ON | VAM_REQ_TAG_NAME);
  EXPECT_EQ(req().tag_index, 4);
  EXPECT_STREQ(req().tag_name, "RFID tag");
  EXPECT_STREQ(vam().tag_name[4], "RFID tag");
  EXPECT_EQ(vam().busy_word, 0u);
  EXPECT_EQ(cfg().changed, 1);

  // Same type again: nothing changes.
  cfg().changed = 0;
  *request = 2;
  Process_Vam_Tag_Requests(0);
  EXPECT_EQ(cfg().changed, 0);
  EXPECT_EQ(*request, 0);
}

// Slot states faulty, other and ok give messages off, timeout and ok on the first run. Message 0
// turns to alarm two runs later, after its 2 s delay.
TEST_F(VamUnits, MessagesFollowTheSlotStates) {
  cfg().message_count = 3;
  cfg().delay[0] = 2;
  shared_segment->client_slots[SLOT_BUS].download_progress[0] = 1;
  st().sensor_state[0] = SENSOR_STATE_FAULTY;
  st().sensor_state[1] = SENSOR_STATE_OTHER;
  st().sensor_state[2] = SENSOR_STATE_OK;
  st().message_status[2] = MSG_STATUS_OFF;
  const uint8_t first[] = {MSG_STATUS_OFF, MSG_STATUS_TIMEOUT, MSG_STATUS_OK};
  st().message_status[0] = MSG_STATUS_OFF;
  Evaluate_Messages_Vam();
  for (int j = 0; j < 3; j++) EXPECT_EQ(st().message_status[j], first[j]) << j;
  EXPECT_EQ(st().unit_state, UNIT_STATE_9);
  Evaluate_Messages_Vam();
  Evaluate_Messages_Vam();
  EXPECT_EQ(st().message_status[0], MSG_STATUS_ALARM) << "after its 2 s delay";
}

}  // namespace
