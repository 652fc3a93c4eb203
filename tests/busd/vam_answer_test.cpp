// Answers of a rack controller: tag tables, record bytes, bus image, next
// letter and the handshake report.
#include <gtest/gtest.h>

#include "tests/busd/vam_fixture.h"

namespace {

// Answer a: hours, S1 S2, acknowledged count, then (hole, event) entries.
std::string A(const char* status, std::initializer_list<std::pair<int, int>> entries, int hours = 0x0102) {
  char head[16];
  // The head is the letter, four hex digits of hours, the two status characters, "00" and a
  // two-digit hex count, eleven characters in all. Each entry adds two hex digits of hole and two
  // of event.
  snprintf(head, sizeof head, "a%.4X%s00%.2X", hours, status, static_cast<unsigned>(entries.size()));
  std::string s = head;
  for (auto [hole, event] : entries) {
    char e[8];
    snprintf(e, sizeof e, "%.2X%.2X", hole, event);
    s += e;
  }
  return s;
}

TEST_F(VamTest, AnswerAStartsReadingAndPollsOn) {
  // Hole 0x0C with event 1 starts reading the tag at height unit 3.
  Answer(A("11", {{0x0C, 1}}));
  // Holes map as he = (hole - 1) / 3 and offset = 2 - (hole - 1) % 3, so 0x0C = 12 gives he 3 and
  // offset 0.
  EXPECT_EQ(Data().tag_hole[3], 0);
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_READ_UID);
  EXPECT_EQ(tag_event_code[0][3], 1);
  EXPECT_EQ(Unitbus[0].next_letter, 'N');
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  // Any accepted a answer reports data ready and records the fetch as answered.
  EXPECT_EQ(Unitbus[0].last_command, BUS_CMD_FETCH);
  EXPECT_EQ(Unitbus[0].awaiting_answer, 0);
  EXPECT_EQ(Data().operating_hours, 0x0102u);
  EXPECT_EQ(Data().busy_word, 0u);
  struct Hole {
    int hole, he, offset;
  } holes[] = {{1, 0, 2}, {2, 0, 1}, {3, 0, 0}, {4, 1, 2}, {0x0D, 4, 2}, {0x0E, 4, 1}, {180, 59, 0}};
  for (const Hole& h : holes) {
    int he, offset;
    ASSERT_TRUE(Vam_Hole_To_He(h.hole, &he, &offset));
    EXPECT_EQ(he, h.he) << h.hole;
    EXPECT_EQ(offset, h.offset) << h.hole;
  }
}

TEST_F(VamTest, AnswerAEvents) {
  struct Case {
    int event;
    uint8_t before, after, type, state, unit_state;
  } cases[] = {
      {1, TAG_NONE, TAG_READ_UID, 0, 0, 1},          {1, TAG_PRESENT, TAG_PRESENT, 0, 0, 3},
      {2, TAG_PRESENT, TAG_REMOVED, 38, 2, 3},       {3, TAG_REMOVED, TAG_READ_UID, 0, 3, 3},
      {4, TAG_NONE, TAG_READ_UID, 0, 0, 1},          {4, TAG_PRESENT, TAG_PRESENT, 38, 4, 1},
      {5, TAG_READ_50, TAG_DEFECT, 38, 5, 3},        {9, TAG_NONE, TAG_NONE, 1, 0, 1},
  };
  // Each round resets, sets the state before the event, and marks the tag held only when it is
  // present. A present tag meeting event 2 becomes removed with sensor type 38 and byte 2. Event 5
  // during a read becomes a defect. Event 9 changes no state and leaves the type at 1.
  for (const Case& c : cases) {
    Reset();
    TAG_Lesestatus[0][3] = c.before;
    tag_held[0][3] = c.before == TAG_PRESENT;
    Answer(A("11", {{0x0C, c.event}}));
    EXPECT_EQ(TAG_Lesestatus[0][3], c.after) << c.event;
    if (c.type) {
      EXPECT_EQ(Image().sensor_type[3], c.type) << c.event;
    }
    EXPECT_EQ(Image().slot_byte_a[3], c.state) << c.event;
    EXPECT_EQ(Image().unit_state, c.unit_state) << c.event;
  }
  // After the last round, event 9, no UID text was written.
  EXPECT_STREQ(Data().tag_uid[3], "");
  Reset();
  Answer(A("11", {{0x0C, 5}}));
  // A defect writes a fixed UID text and sets one rack unit.
  EXPECT_STREQ(Data().tag_uid[3], "      TAG DEFECT");
  EXPECT_EQ(Data().rack_units[3], 1);
}

TEST_F(VamTest, AnswerAWithoutChangesLeavesTheWriterFlag) {
  Data().busy_word = VAM_FLAG_WRITING;
  // A tag that is neither held nor listed in the answer is cleared. The shared configuration then
  // falls back to type 1 as well.
  TAG_Lesestatus[0][7] = TAG_NEW;        // not held, not listed: vacated
  TAG_Lesestatus[0][8] = TAG_PRESENT;    // above 160: kept
  shared_segment->unit_config[0].sensor_type[7] = SENSOR_TYPE_RFID_TAG;
  Answer(A("11", {}, 0x1234));
  // With no change to report, no busy pause is counted and the writer flag in busy_word stays set.
  EXPECT_EQ(busy_pauses, 0);
  EXPECT_EQ(Data().busy_word, VAM_FLAG_WRITING);
  EXPECT_EQ(Data().operating_hours, 0x1234u);
  EXPECT_EQ(TAG_Lesestatus[0][7], TAG_NONE);
  EXPECT_EQ(Image().sensor_type[7], 1);
  EXPECT_EQ(shared_segment->unit_config[0].sensor_type[7], 1);
  EXPECT_EQ(TAG_Lesestatus[0][8], TAG_PRESENT);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
}

TEST_F(VamTest, AnswerAOfWrongLengthReportsNothing) {
  a_request_mode[0] = 2;
  Unitbus[0].next_letter = 'N';
  // One extra character resets the poll mode to 1 and the next letter to 'A'. It reports nothing
  // and starts no tag read.
  Answer(A("11", {{0x0C, 1}}) + "0");
  EXPECT_EQ(a_request_mode[0], 1);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(Image().handshake_status, 0);
  EXPECT_NE(Unitbus[0].last_command, BUS_CMD_FETCH);
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_NONE);
}

TEST_F(VamTest, AnswerASkipsHolesWithoutHeightUnit) {
  // Three entries that name no usable height unit: hole 0, hole 0xB5 = 181 past the last unit, and
  // "ZZ", which is not hex. All are skipped, yet the answer still counts as data ready.
  Answer("a0000110003" "0001" "B501" "ZZ05");
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  for (int he = 0; he < VAM_HE; he++) EXPECT_EQ(TAG_Lesestatus[0][he], TAG_NONE);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
}

TEST_F(VamTest, AnswerAMissingConfiguredTag) {
  UnitConfig& c = shared_segment->unit_config[0];
  c.sensor_type[2] = SENSOR_TYPE_RFID_TAG;
  c.sensor_type[4] = SENSOR_TYPE_RFID_TAG;
  bus_work.unit_config[0].sensor_type[2] = SENSOR_TYPE_RFID_TAG;
  bus_work.unit_config[0].sensor_type[4] = SENSOR_TYPE_RFID_TAG;
  tag_held[0][4] = 1;
  TAG_Lesestatus[0][4] = TAG_PRESENT;
  TAG_Lesestatus[0][2] = TAG_PRESENT;  // acknowledged, not held: kept while listed
  // Only hole 0x0D, height unit 4, is listed. Unit 2 is configured, present but not held, so it
  // turns removed, and the unit state goes to 3.
  Answer(A("21", {{0x0D, 4}}));  // he 4 listed, he 2 not
  EXPECT_EQ(TAG_Lesestatus[0][2], TAG_REMOVED);
  EXPECT_EQ(Image().slot_byte_a[2], 2);
  EXPECT_EQ(Image().unit_state, 3);
  EXPECT_EQ(TAG_Lesestatus[0][4], TAG_PRESENT);
}

TEST_F(VamTest, AnswerAPollModeAndReidentification) {
  // The mode stays 1 for five answers and turns 2 on the sixth, when the answer counter has
  // started over at 1.
  for (int i = 1; i <= 6; i++) {
    Answer(A("11", {}));
    EXPECT_EQ(a_request_mode[0], i == 6 ? 2 : 1) << i;
  }
  EXPECT_EQ(a_answer_count[0], 1);
  // Status "07" sets unit state 2, and status "01" sends the line back to identification with 'L'.
  Answer(A("07", {}));
  EXPECT_EQ(Image().unit_state, 2);
  Answer(A("01", {}));
  EXPECT_EQ(Unitbus[0].next_letter, 'L');
}

TEST_F(VamTest, AnswerAReportsADownload) {
  // Done codes 1, 2 and 3 publish progress 7, 8 and 6. Each answer clears download_done again.
  const uint8_t want[4] = {0, 7, 8, 6};
  for (uint8_t done : {1, 2, 3}) {
    download_done[0] = done;
    Answer(A("11", {}));
    EXPECT_EQ(shared_segment->client_slots[SLOT_BUS].download_progress[0], want[done]);
    EXPECT_EQ(download_done[0], 0);
  }
}

TEST_F(VamTest, AnswerAFindsTagRequests) {
  UnitConfig& c = shared_segment->unit_config[0];
  TAG_Lesestatus[0][1] = TAG_REMOVED;
  tag_held[0][1] = 1;
  // A removed, held tag with scale 4..9 gets 2 rack units and the message text as its name.
  c.scale_low[1] = 4;
  c.scale_high[1] = 9;
  strcpy(c.message_text[1], "Switch");
  TAG_Lesestatus[0][3] = TAG_REMOVED;
  tag_held[0][3] = 1;
  c.scale_low[3] = 0;
  // A scale above 60 height units is capped at 60.
  c.scale_high[3] = 400;  // more than a rack holds
  // An open request from slot 6 makes the next letter 'Q'. Without it, the tag at he 9, which is
  // still reading, asks for 'N'.
  Tag_Request(6, 3) = 1;
  TAG_Lesestatus[0][9] = TAG_READ_UID;
  tag_held[0][9] = 1;
  // A tag whose message state asks for it and that is not configured yet.
  bus_work.unit_status[0].sensor_state[12] = 4;
  Answer(A("11", {}));
  EXPECT_EQ(Unitbus[0].next_letter, 'Q');
  EXPECT_EQ(Data().rack_units[1], 2);
  EXPECT_STREQ(Data().tag_name[1], "Switch");
  EXPECT_EQ(Data().rack_units[3], 60);
  EXPECT_EQ(Tag_Request(SLOT_BUS, 12), 2);
  Tag_Request(6, 3) = 0;
  Answer(A("11", {}));
  EXPECT_EQ(Unitbus[0].next_letter, 'N');
}

TEST_F(VamTest, AnswersDAndK) {
  Quit_Prozess_ID[0] = 2;
  quit_he[0] = 7;
  Tag_Request(2, 7) = 3;
  Answer("D");
  // D moves the pending acknowledgement of that slot and unit from 3 to 2 and returns to polling
  // with 'A'.
  EXPECT_EQ(Tag_Request(2, 7), 2);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  Answer("D0");  // length 4: ignored
  Image().handshake_status = 0;
  // The wrong length leaves the cleared status alone.
  Answer("D0");
  EXPECT_EQ(Image().handshake_status, 0);
  // k with SEND_K pending reports K done, records the command and goes back to 'L'.
  bus_work.bus_command[0].handshake_command = BUS_CMD_SEND_K;
  Answer("k");
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_K_DONE);
  EXPECT_EQ(Unitbus[0].last_command, BUS_CMD_SEND_K);
  EXPECT_EQ(Unitbus[0].next_letter, 'L');
}

TEST_F(VamTest, AnswerLIdentifies) {
  bus_work.unit_config[0].serial = 0x1234;
  TAG_Lesestatus[0][0] = TAG_PRESENT;
  Image().value_count = 0;
  // The string is split after \x01 so that 'A' is not read as part of the hex escape. \x01 in the
  // name becomes a blank. "B4" = 180 holes gives 60 height units.
  Answer("lH04E2Rack\x01" "A    123412072501B4");
  EXPECT_STREQ(Image().name, "Rack A    ");
  EXPECT_EQ(Image().serial, 0x1234);
  EXPECT_EQ(Image().unit_state, 1);
  EXPECT_EQ(Image().value_count, 60);
  EXPECT_STREQ(Data().production_date, "120725");
  EXPECT_EQ(Data().sw_controller, 0x04E2);
  EXPECT_EQ(Unitbus[0].identified, 1);
  EXPECT_EQ(Unitbus[0].next_letter, 'V');
  EXPECT_EQ(TAG_Lesestatus[0][0], TAG_PRESENT);
  EXPECT_EQ(Image().handshake_status, 0);
  // Another controller: the tables start over; more holes than a rack has: 60.
  Answer("lH04E2Rack B    9999120725" "01" "FF");
  EXPECT_EQ(TAG_Lesestatus[0][0], TAG_NONE);
  EXPECT_EQ(Image().value_count, 60);
  // Type letter X is not accepted, so the name stays "Rack B".
  Answer("lX04E2Rack C    9999120725" "01" "09");
  EXPECT_STREQ(Image().name, "Rack B    ");
}

TEST_F(VamTest, AnswerQAcknowledges) {
  Quit_Prozess_ID[0] = 4;
  quit_he[0] = 3;
  Tag_Request(4, 3) = 1;
  TAG_Lesestatus[0][3] = TAG_NEW;
  tag_error_bits[0][3] = TAG_ERR_OFFSET | TAG_ERR_RACK_UNITS;
  Request().rack_units = 7;
  Request().tag_offset = 7;
  // New status 01 makes the tag at he 3 present and held. It fills the write request for that tag:
  // position 3, one rack unit, offset 0. It also clears the error bits and the stored
  // acknowledgement.
  Answer("q1234" "0C" "01" "01" "05");
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_PRESENT);
  EXPECT_EQ(tag_held[0][3], 1);
  EXPECT_EQ(Image().slot_byte_a[3], 4);
  EXPECT_EQ(Request().flags, 0x7u);
  EXPECT_EQ(Request().tag_index, 3);
  EXPECT_EQ(Request().tag_position, 3);
  EXPECT_EQ(Request().rack_units, 1);
  EXPECT_EQ(Request().tag_offset, 0);
  EXPECT_EQ(tag_error_bits[0][3], 0);
  EXPECT_EQ(Tag_Request(4, 3), 0);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  // The following W requests write blocks 0x32, 0x33, 0x34 in turn.
  Data().tag_hole[3] = 0;
  for (const char* block : {"32", "33", "34"}) {
    // Each W request's block number is read from characters 4 and 5 of the frame, and Sent() is
    // emptied first.
    Sent();
    Vam_Send_Command(0, 'W');
    EXPECT_EQ(Sent().substr(4, 2), block);
    Answer("w0C01");
  }
  EXPECT_EQ(Request().flags, 0u);
}

// A tag acknowledged while another tag's change is on its way: the request
// names that tag until it is written, so the new tag's position and rack
// units wait for it, then go to the new tag.
TEST_F(VamTest, AnswerQWaitsForAnotherTagsChange) {
  Quit_Prozess_ID[0] = 4;
  Tag_Request(4, 3) = 1;
  TAG_Lesestatus[0][3] = TAG_NEW;
  tag_error_bits[0][3] = TAG_ERR_RACK_UNITS;
  Request().flags = 0x1000;  // the device name of height unit 6
  Request().tag_index = 5;
  Request().rack_units = 4;
  Answer("q1234" "0C" "01" "01" "05");
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_PRESENT);
  EXPECT_EQ(Tag_Request(4, 3), 0);
  // The pending 0x1000 change for tag 5 keeps the request. Position and rack units of tag 3 must
  // wait.
  EXPECT_EQ(Request().flags, 0x1000u);
  EXPECT_EQ(Request().tag_index, 5);
  EXPECT_EQ(Request().rack_units, 4);
  Vam_Raise_Owed_Writes(0);
  EXPECT_EQ(Request().flags, 0x1000u) << "raised before the device name was written";
  // 0x12 = 18 is hole he 5 with offset 0, by (18 - 1) / 3 = 5.
  EXPECT_EQ(Send('W').substr(0, 5), "W1264") << "the device name to hole 18";
  Answer("w1201");
  EXPECT_EQ(Request().flags, 0u);
  Vam_Raise_Owed_Writes(0);
  // Once the device name is written, the owed writes for tag 3 are raised and the next W goes to
  // hole 0x0C.
  EXPECT_EQ(Request().flags, VAM_REQ_TAG_POSITION | VAM_REQ_RACK_UNITS);
  EXPECT_EQ(Request().tag_index, 3);
  EXPECT_EQ(Request().tag_position, 3);
  EXPECT_EQ(Request().rack_units, 1);
  EXPECT_EQ(Send('W').substr(0, 5), "W0C32");
  EXPECT_EQ(Data().busy_word, 0u);
}

TEST_F(VamTest, AnswerQClearsRemovedTagsAndDropsOthers) {
  Quit_Prozess_ID[0] = 1;
  TAG_Lesestatus[0][3] = TAG_NEW;
  Tag_Request(1, 3) = 1;
  // Status 02 only clears the acknowledgement request and leaves TAG_NEW.
  Answer("q1234" "0C" "01" "02" "05");  // new status 2: nothing but the request bit
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_NEW);
  EXPECT_EQ(Tag_Request(1, 3), 0);
  TAG_Lesestatus[0][3] = TAG_REMOVED;
  strcpy(Data().tag_uid[3], "0123456789ABCDEF");
  memset(Data().inventory[3], 'x', 200);
  Data().power_w[3] = 5;
  Data().aux[3][39] = 'z';
  Data().aux[4][0] = 'k';
  // A removed tag acknowledged with status 01 is cleared: type 1, with UID, inventory, power and
  // aux emptied for he 3 only, as the unchanged aux of he 4 shows.
  Answer("q1234" "0C" "01" "01" "05");
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_NONE);
  EXPECT_EQ(Image().sensor_type[3], 1);
  EXPECT_STREQ(Data().tag_uid[3], "");
  EXPECT_EQ(Data().inventory[3][199], 0);
  EXPECT_EQ(Data().power_w[3], 0);
  EXPECT_EQ(Data().aux[3][39], 0);
  EXPECT_EQ(Data().aux[4][0], 'k');
  // A hole that names no height unit: only the stored request is cleared.
  quit_he[0] = 9;
  Tag_Request(1, 9) = 3;
  TAG_Lesestatus[0][0] = TAG_NEW;
  Answer("q1234" "00" "01" "01" "05");
  // Hole 0 names no height unit, so only the request of quit_he 9 moves from 3 to 2.
  EXPECT_EQ(Tag_Request(1, 9), 2);
  EXPECT_EQ(TAG_Lesestatus[0][0], TAG_NEW);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
}

// Answer n of count blocks for hole, the blocks given as text.
std::string N(int hole, int count, const std::string& blocks) {
  char head[8];
  // The head is the letter, two hex digits of hole and two of count, five characters in all.
  snprintf(head, sizeof head, "n%.2X%.2X", hole, count);
  return head + blocks;
}

TEST_F(VamTest, AnswerNReadsATagInFourRecords) {
  TAG_Lesestatus[0][3] = TAG_READ_UID;
  tag_event_code[0][3] = 1;
  // Count 4 carries the 16-character UID. It moves the tag to READ_50 and asks for the next block
  // with 'N'.
  Answer(N(0x0C, 4, "E004015012345678"));
  EXPECT_STREQ(Data().tag_uid[3], "E004015012345678");
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_READ_50);
  EXPECT_EQ(Unitbus[0].next_letter, 'N');
  // value_count 42 is the number of height units that the position, offset and rack units are
  // checked against.
  Image().value_count = 42;
  // Blocks 50..52 (position 0, offset 9, rack units 3), then the texts.
  std::string r50 = "0000" "0009" "0003" + Pad("Server 1", 20) + Pad("Maker", 16) + Pad("T1", 16) +
                    Pad("S1", 16) + Pad("V1", 16) + Pad("00:11", 20) + Pad("00:12", 20) + Pad("Help desk", 64);
  Answer(N(0x0C, 50, r50));
  // Position 0 is out of range and is replaced by the tag's own he, 3, without an error bit.
  EXPECT_EQ(Data().tag_position[3], 3);
  EXPECT_EQ(Data().tag_offset[3], 9);
  EXPECT_EQ(Data().rack_units[3], 3);
  EXPECT_EQ(tag_error_bits[0][3], 0);
  EXPECT_EQ(std::string(Data().tag_name[3]), Pad("Server 1", 20));
  EXPECT_EQ(std::string(Data().service_contact[3]), Pad("Help desk", 64));
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_READ_100);
  std::string r59 = Pad("Database", 32) + "000C" + Pad("inventory", 200);
  Answer(N(0x0C, 59, r59));
  EXPECT_EQ(std::string(Data().dev_name[3]), Pad("Database", 32));
  EXPECT_EQ(Data().dev_class[3], 12);
  EXPECT_EQ(std::string(Data().inventory[3]), Pad("inventory", 200));
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_READ_159);
  // Numbers are read up to the first non-digit, so "   -12xy" gives -12 and "+0000230" gives 230.
  std::string r48 = "     450" "   -12xy" "+0000230" + Pad("2025-01", 40) + Pad("2026-01", 40) + Pad("u1", 20) +
                    Pad("u2", 20) + "20250101" + Pad("aux", 40);
  Answer(N(0x0C, 48, r48));
  EXPECT_EQ(Data().power_w[3], 450);
  EXPECT_EQ(Data().current_da[3], -12);
  EXPECT_EQ(Data().voltage_v[3], 230);
  EXPECT_EQ(std::string(Data().first_start[3]), "20250101");
  EXPECT_EQ(std::string(Data().aux[3]), Pad("aux", 40));
  // The last block ends the read: TAG_NEW, type 38, byte 1, unit state 3, and polling goes on with
  // 'A'.
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_NEW);
  EXPECT_EQ(Image().sensor_type[3], 38);
  EXPECT_EQ(Image().slot_byte_a[3], 1);
  EXPECT_EQ(Image().unit_state, 3);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(Data().busy_word, 0u);
}

TEST_F(VamTest, AnswerNReplacesOutOfRangeValues) {
  Image().value_count = 10;
  // value_count 10. Bit 0x02 marks a replaced offset and 0x04 replaced rack units. A replaced
  // position adds no bit. Offset 7 is replaced by 0 and offset 6 is kept. Rack units 0 and 11 both
  // become 1.
  for (auto [position, offset, units, want_position, want_offset, want_units, bits] :
       {std::tuple{"0000", "0004", "0000", 3, 0, 1, 0x06}, {"003C", "0002", "000B", 3, 2, 1, 0x04},
        {"0007", "0007", "0002", 7, 0, 2, 0x02}, {"0007", "0006", "0002", 7, 6, 2, 0x00}}) {
    tag_error_bits[0][3] = 0;
    Answer(N(0x0C, 50, std::string(position) + offset + units + std::string(188, ' ')));
    EXPECT_EQ(Data().tag_position[3], want_position);
    EXPECT_EQ(Data().tag_offset[3], want_offset);
    EXPECT_EQ(Data().rack_units[3], want_units);
    EXPECT_EQ(tag_error_bits[0][3], bits);
  }
}

TEST_F(VamTest, AnswerNEndStateByEvent) {
  struct Case {
    uint8_t event, end, unit_state;
  } cases[] = {{1, TAG_NEW, 3}, {2, TAG_REMOVED, 3}, {3, TAG_PRESENT, 3}, {4, TAG_PRESENT, 1},
               {5, TAG_REMOVED, 1}, {0, TAG_NEW, 1}};
  // The event stored when reading began decides the end state after block 48. Events 1 to 3 set
  // unit state 3. Events 4, 5 and 0 leave it at 1.
  for (const Case& c : cases) {
    Image().unit_state = 1;
    TAG_Lesestatus[0][3] = TAG_READ_159;
    tag_event_code[0][3] = c.event;
    Answer(N(0x0C, 48, "00000000" + std::string(184, ' ')));
    EXPECT_EQ(TAG_Lesestatus[0][3], c.end) << int(c.event);
    EXPECT_EQ(Image().unit_state, c.unit_state) << int(c.event);
  }
}

TEST_F(VamTest, AnswerNOddCountsAndLengths) {
  TAG_Lesestatus[0][3] = TAG_READ_UID;
  // An unknown block count ends the read without touching the tag state, but still reports data
  // ready.
  Answer(N(0x0C, 7, std::string(28, '0')));
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_READ_UID);
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  // Wrong lengths repeat the read nine times; the tenth gives it up.
  for (int i = 1; i <= 10; i++) {
    Answer(N(0x0C, 4, "0123"));
    // Nine repeats are allowed. The tenth wrong answer clears the tag and resets n_repeats_left to
    // 10.
    EXPECT_EQ(Unitbus[0].next_letter, i < 10 ? 'N' : 'A') << i;
  }
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_NONE);
  EXPECT_EQ(n_repeats_left, 10);
  // Holes that name no height unit store nothing.
  for (int hole : {0, 181, 255}) {
    Unitbus[0].next_letter = 'N';
    // Holes 0, 181 and 255 store nothing and go back to 'A'.
    Answer(N(hole, 4, "E004015012345678"));
    EXPECT_EQ(Unitbus[0].next_letter, 'A');
  }
}

TEST_F(VamTest, AnswersSAndU) {
  Unitbus[0].next_letter = 'K';
  Answer("s");
  // With no LED request pending, s reports S done and goes back to 'A'.
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_S_DONE);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  Request().flags = VAM_REQ_LED_ON | VAM_REQ_LED_OFF | 0x8;
  Unitbus[0].next_letter = 'Q';
  Answer("s");
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  // LED requests are cleared by s while the other flag bit stays. Data ready is reported and the
  // letter is kept.
  EXPECT_EQ(Request().flags, 0x8u);
  EXPECT_EQ(Unitbus[0].next_letter, 'Q');
  Request().flags = VAM_REQ_U | 0x8;
  strcpy(Request().building, "Hall 4");
  strcpy(Request().racknumber, "R7");
  bus_work.unit_status[0].sensor_state[5] = 4;
  Tag_Request(SLOT_BUS, 5) = 2;
  // u clears its flag, copies building and rack number into the record, and moves the bus slot's
  // request at he 5, message state 4, from 2 to 3.
  Answer("u");
  EXPECT_EQ(Request().flags, 0x8u);
  // The record holds the texts the controller took, before V reads them back.
  EXPECT_STREQ(Data().building, "Hall 4");
  EXPECT_STREQ(Data().racknumber, "R7");
  EXPECT_EQ(Tag_Request(SLOT_BUS, 5), 3);
  EXPECT_EQ(Unitbus[0].next_letter, 'L');
  Image().handshake_status = 0;
  // The wrong length leaves the cleared status alone.
  Answer("u0");
  EXPECT_EQ(Image().handshake_status, 0);
  // An answer without a request of the texts leaves the record alone.
  strcpy(Request().building, "Hall 5");
  Answer("u");
  EXPECT_STREQ(Data().building, "Hall 4");
}

TEST_F(VamTest, AnswerVReadsTheRackTexts) {
  // Four texts of 32 characters, one of 16 and one of 8, then two more characters: 170 in all.
  std::string texts = Pad("Location", 32) + Pad("Building", 32) + Pad("Level", 32) + Pad("Room", 32) +
                      Pad("Row", 16) + Pad("R1", 8) + "00";
  Unitbus[0].last_command = 9;
  vam_debug[0] = 1;  // the dump reads behind the payload, within the buffer
  Answer("v" + texts);
  EXPECT_EQ(std::string(Data().location, 32), Pad("Location", 32));
  EXPECT_EQ(std::string(Data().racknumber, 8), Pad("R1", 8));
  // A full V answer sets parts 7, asks for versions with 'X' and keeps the last command.
  EXPECT_EQ(Image().received_parts, 7);
  EXPECT_EQ(Unitbus[0].next_letter, 'X');
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  EXPECT_EQ(Unitbus[0].last_command, 9);
  Image().received_parts = 0;
  // One extra character stores nothing.
  Answer("v" + texts + "0");
  EXPECT_EQ(Image().received_parts, 0);
}

TEST_F(VamTest, AnswerWCopiesTheWrittenField) {
  VamRequest& r = Request();
  strcpy(r.tag_name, "New name");
  r.flags = VAM_REQ_TAG_NAME | VAM_REQ_LED_ON;
  // The field code tells which requested field the w answer confirms. Code 53 copies the tag name
  // and clears only that bit.
  w_field_code[0] = 53;
  Answer("w0C01");
  EXPECT_STREQ(Data().tag_name[3], "New name");
  EXPECT_EQ(r.flags, VAM_REQ_LED_ON);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  // The inventory text: the first half copies nothing and hands over to the second.
  memset(r.inventory, 'a', 100);
  memset(r.inventory + 100, 'b', 100);
  r.flags = VAM_REQ_INVENTORY_1;
  // Code 109 confirms the first half and hands over to INVENTORY_2. Code 134 then copies all 200
  // characters at once.
  w_field_code[0] = 109;
  Answer("w0C01");
  EXPECT_EQ(r.flags, VAM_REQ_INVENTORY_2);
  EXPECT_EQ(Data().inventory[3][0], 0);
  w_field_code[0] = 134;
  Answer("w0C01");
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(std::string(Data().inventory[3]), std::string(100, 'a') + std::string(100, 'b'));
  r.power_w = 1234;
  r.flags = 0x8000;
  w_field_code[0] = 159;
  Answer("w0C01");
  EXPECT_EQ(Data().power_w[3], 1234);
  // A defect tag drops every request of the unit.
  r.flags = VAM_REQ_LED_ON | VAM_REQ_U | 0x8;
  // Status 02 marks the tag defect and drops every pending request flag of the unit.
  Answer("w0C02");
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_DEFECT);
  EXPECT_STREQ(Data().tag_uid[3], "      TAG DEFECT");
  EXPECT_EQ(Image().slot_byte_a[3], 5);
  // No height unit: nothing written.
  r.flags = 0x8000;
  // Hole 0 names no height unit, so the flags stay, but data ready is still reported.
  Answer("w0001");
  EXPECT_EQ(r.flags, 0x8000u);
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
}

TEST_F(VamTest, InventoryTextScans) {
  struct Case {
    const char* text;
    uint8_t before, after;
  } cases[] = {{"vamdebug=128", 0, 128}, {"vamdebug=300", 5, 0},   {"vamdebug=12", 0, 12},
               {"x vamdebug=all", 0, 0xFF}, {"vamdebug=off", 9, 0}, {"vamdebug ", 9, 0},
               {"vamdebug=255", 0, 255},  {"no switch", 9, 9}};
  // The switch "vamdebug" takes a number up to 255 or "all". 300, "off" or a missing value give 0.
  // Text without the word leaves the value as it was. Bit 0x80 makes the next letter 'X'.
  for (const Case& c : cases) {
    VamRequest& r = Request();
    memset(r.inventory, 0, sizeof r.inventory);
    strcpy(r.inventory, c.text);
    r.flags = VAM_REQ_INVENTORY_2;
    w_field_code[0] = 134;
    vam_debug[0] = c.before;
    Answer("w0C01");
    EXPECT_EQ(vam_debug[0], c.after) << c.text;
    EXPECT_EQ(Unitbus[0].next_letter, c.after & 0x80 ? 'X' : 'A') << c.text;
  }
  // The text ends right behind the word: no character past the 200 counts.
  memset(Request().inventory, ' ', 200);
  // "vamdebug" ends exactly at character 200, with no value after it, so it gives 0.
  memcpy(Request().inventory + 192, "vamdebug", 8);
  vam_debug[0] = 3;
  Request().flags = VAM_REQ_INVENTORY_2;
  Answer("w0C01");
  EXPECT_EQ(vam_debug[0], 0);
  // Collective acknowledgement for the tags whose state asks for it.
  strcpy(Request().inventory, "VAM_Sammelquit");
  bus_work.unit_status[0].sensor_state[2] = 2;
  bus_work.unit_status[0].sensor_state[6] = 3;
  bus_work.unit_status[0].sensor_state[7] = 4;
  Request().flags = VAM_REQ_INVENTORY_2;
  Answer("w0C01");
  EXPECT_EQ(Tag_Request(SLOT_BUS, 2), 3);
  EXPECT_EQ(Tag_Request(SLOT_BUS, 6), 3);
  EXPECT_EQ(Tag_Request(SLOT_BUS, 7), 0);
}

TEST_F(VamTest, AnswerXVersions) {
  vam_debug[0] = 0x81;
  a_request_mode[0] = 2;
  // The hex words give controller 0x0102 = 258, bootloader 3 and antenna 0xFFFF. The answer clears
  // bit 0x80 of vam_debug and resets the poll mode to 1.
  Answer("x0102" "0003" "1000" "FFFF");
  EXPECT_EQ(Data().sw_controller, 258);
  EXPECT_EQ(Data().sw_bootloader, 3);
  EXPECT_EQ(Data().sw_antenna, 65535);
  EXPECT_EQ(vam_debug[0], 0x01);
  EXPECT_EQ(a_request_mode[0], 1);
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_DATA_READY);
  Unitbus[0].next_letter = 'N';
  Image().handshake_status = 0;
  // A short answer goes back to 'A' but reports nothing.
  Answer("x0102");
  EXPECT_EQ(Unitbus[0].next_letter, 'A');
  EXPECT_EQ(Image().handshake_status, 0);
}

TEST_F(VamTest, ResetBy123AtTheNextAnswer) {
  int32_t& word = shared_segment->ext_unit_data[0].ext_request;
  word = 123;
  TAG_Lesestatus[0][3] = TAG_PRESENT;
  tag_held[0][3] = 1;
  tag_error_bits[0][3] = 2;
  quit_he[0] = 9;
  vam_download[2].countdown = 3;
  vam_download[2].state = 5;
  // Value 123 in ext_request, seen at any answer, resets the tag tables and the acknowledgement
  // unit. It restarts vam_download[2] with countdown 500 and state 0, then clears the word.
  Answer("C");  // any answer
  EXPECT_EQ(word, 0);
  EXPECT_EQ(TAG_Lesestatus[0][3], TAG_NONE);
  EXPECT_EQ(tag_held[0][3], 0);
  EXPECT_EQ(tag_error_bits[0][3], 0);
  EXPECT_EQ(quit_he[0], 0);
  EXPECT_EQ(vam_download[2].countdown, 500);
  EXPECT_EQ(vam_download[2].state, 0);
  EXPECT_EQ(Unitbus[0].awaiting_answer, 0);
  // Other values stay; unknown letters change nothing.
  word = 2;
  Unitbus[0].next_letter = 'N';
  // Any other value stays, and an unknown letter changes neither the letter nor the word.
  Answer("?");
  EXPECT_EQ(word, 2);
  EXPECT_EQ(Unitbus[0].next_letter, 'N');
  EXPECT_EQ(Unitbus[0].awaiting_answer, 0);
}

}  // namespace
