// Requests to a rack controller: payloads, checksums, poll intervals, the
// request choice and the busy word.
#include <gtest/gtest.h>

#include "busd/poll.h"
#include "tests/busd/vam_fixture.h"

namespace {

// Body plus checksum, as the frame carries it.


TEST_F(VamTest, BareLettersAndPollIntervals) {
  struct Case {
    uint8_t letter;
    int32_t interval;  // 0: unchanged
  } cases[] = {{'V', 0}, {'X', 8000}, {'L', 5000}, {'R', 0}, {'O', 0}};
  for (const Case& c : cases) {
    // Preset to a value that no letter sets, so a letter that leaves the interval alone is told
    // apart from one that sets it.
    poll_interval[0] = 777;
    EXPECT_EQ(Send(c.letter), Body(std::string(1, static_cast<char>(c.letter)))) << c.letter;
    EXPECT_EQ(poll_interval[0], c.interval ? c.interval : 777) << c.letter;
    // Each bare letter leaves the line waiting for an answer.
    EXPECT_EQ(Unitbus[0].awaiting_answer, 1);
  }
  Sent();
  // The return value is the frame length in bytes: STX, the letter, two checksum characters and
  // ETX make 5.
  EXPECT_EQ(Vam_Send_Command(0, 'V'), 5);
  EXPECT_EQ(Hex_Bytes(Sent()), "02 56 35 36 03");
}

TEST_F(VamTest, PollModeOfA) {
  a_request_mode[0] = 2;
  EXPECT_EQ(Send('A'), Body("A02"));
  EXPECT_EQ(poll_interval[0], 1000);
  // A mode outside the accepted ones goes out as "A01", and the stored mode is put back to 1.
  a_request_mode[0] = 7;
  EXPECT_EQ(Send('A'), Body("A01"));
  EXPECT_EQ(a_request_mode[0], 1);
}

TEST_F(VamTest, NameOfK) {
  // The 10 name bytes go out raw, NULs included, so the payload after the letter is 11 bytes.
  memcpy(bus_work.bus_command[0].name, "Rack\0\0\0\0\0\0", 10);
  EXPECT_EQ(Send('K'), Body(std::string("KRack\0\0\0\0\0\0", 11)));
  EXPECT_EQ(poll_interval[0], 2000);
}

TEST_F(VamTest, LedMap) {
  // With LED_ON set and no RFID slot configured, the map after "S0001" is 50 hex zeros, that is 25
  // bytes covering holes 0 to 199.
  Request().flags = VAM_REQ_LED_ON;
  EXPECT_EQ(Send('S'), Body("S0001" + std::string(50, '0')));
  UnitConfig& c = shared_segment->unit_config[0];
  // Marks sensor i as an RFID tag covering holes scale_low to scale_high.
  auto slot = [&](int i, int first, int last) {
    c.sensor_type[i] = SENSOR_TYPE_RFID_TAG;
    c.scale_low[i] = first;
    c.scale_high[i] = last;
  };
  slot(0, 3, 5);          // holes 3..5: byte 0 = 0x38
  slot(1, 9, 9);          // first equal to last: nothing
  slot(2, 0x100 + 16, 17);  // low bytes only: holes 16, 17
  slot(3, 195, 250);      // clipped at 199
  // Holes 195 to 199 set bits 3 to 7 of byte 24, giving F8. Bytes 3 to 23 stay 00, which are the
  // 42 zeros.
  EXPECT_EQ(Send('S'), Body("S0001" "38" "00" "03" + std::string(42, '0') + "F8"));
  // With both LED flags set, LED_ON wins and the frame still starts "S0001".
  Request().flags = VAM_REQ_LED_OFF | VAM_REQ_LED_ON;
  EXPECT_EQ(Send('S').substr(0, 5), "S0001");
  // LED_OFF alone, or no flag at all, sends "S0000" with every bit of the map set.
  for (uint32_t flags : {VAM_REQ_LED_OFF, 0u}) {
    Request().flags = flags;
    EXPECT_EQ(Send('S'), Body("S0000" + std::string(50, 'F')));
  }
  // Building the S frame leaves the busy word released.
  EXPECT_EQ(Data().busy_word, 0u);
}

TEST_F(VamTest, RackDescriptionOfU) {
  strcpy(Request().location, "Halle 3");
  memset(Request().racknumber, 'R', 8);
  // The payload is 32 bytes of location, 112 empty bytes and 8 bytes of rack number, 152 in all.
  // STX, the letter, two checksum characters and ETX bring the frame to 157.
  std::string payload = Pad("Halle 3", 32, '\0') + std::string(32 * 3 + 16, '\0') + "RRRRRRRR";
  Sent();
  EXPECT_EQ(Vam_Send_Command(0, 'U'), 157);
  std::string f = Sent();
  EXPECT_EQ(f.substr(1, f.size() - 2), Body("U" + payload));
}

TEST_F(VamTest, TagFieldsOfW) {
  VamRequest& r = Request();
  r.tag_index = 4;
  Data().tag_hole[4] = 1;  // hole 14
  r.tag_position = 4;
  strcpy(r.tag_name, "Server 1");
  r.power_w = 25;
  r.flags = VAM_REQ_TAG_POSITION | VAM_REQ_TAG_NAME;
  // One W carries one field. Position is chosen before name when both are flagged, and its code
  // 0x32 is kept in w_field_code.
  EXPECT_EQ(Send('W'), Body("W0E32010004"));
  EXPECT_EQ(w_field_code[0], 0x32);
  EXPECT_EQ(poll_interval[0], 8000);
  r.flags = VAM_REQ_TAG_NAME;
  // The name goes out as 20 bytes, padded with NULs.
  EXPECT_EQ(Send('W'), Body("W0E3505" + Pad("Server 1", 20, '\0')));
  r.flags = 0x8000;
  // Flag 0x8000 selects power, sent as eight decimal digits.
  EXPECT_EQ(Send('W'), Body("W0E9F0200000025"));
  // Power is clamped to eight digits: a negative value gives all zeros, and one too large gives
  // all nines.
  for (int32_t v : {-5, 123456789}) {
    r.power_w = v;
    EXPECT_EQ(Send('W').substr(7, 8), v < 0 ? "00000000" : "99999999");
  }
  // The second half of the inventory text goes before power.
  memset(r.inventory, 'i', 200);
  // With INVENTORY_2 set, its 100 characters are sent ahead of power.
  r.flags = 0x8000 | VAM_REQ_INVENTORY_2;
  EXPECT_EQ(Send('W'), Body("W0E8619" + std::string(100, 'i')));
  r.flags = 0x800;  // not a tag field
  // A flag bit that maps to no tag field sends only the letter and the hole.
  EXPECT_EQ(Send('W'), Body("W0E"));
  // With tag index 60 the request turns into the poll "A01". The flag that chose the field is
  // cleared, and 0x10 stays.
  r.tag_index = 60;
  r.flags = VAM_REQ_TAG_NAME | 0x10;
  EXPECT_EQ(Send('W'), Body("A01"));
  EXPECT_EQ(r.flags, 0x10u);
}

TEST_F(VamTest, AcknowledgementOfQ) {
  TAG_Lesestatus[0][5] = TAG_REMOVED;
  Tag_Request(3, 5) = 1;
  // A removed tag with a request from process slot 3 is acknowledged. The hole and the slot are
  // remembered in quit_he and Quit_Prozess_ID.
  EXPECT_EQ(Send('Q'), Body("Q120226"));
  EXPECT_EQ(quit_he[0], 5);
  EXPECT_EQ(Quit_Prozess_ID[0], 3);
  EXPECT_EQ(poll_interval[0], 10000);
  // New, present and defect tags all give the same frame, which differs from the removed one in a
  // single character.
  for (uint8_t code : {TAG_NEW, TAG_PRESENT, TAG_DEFECT}) {
    TAG_Lesestatus[0][5] = code;
    EXPECT_EQ(Send('Q'), Body("Q120126"));
  }
  // A tag still being read cannot be acknowledged: a poll instead, the request dropped.
  TAG_Lesestatus[0][5] = TAG_READ_UID;
  EXPECT_EQ(Send('Q'), Body("A01"));
  EXPECT_EQ(Tag_Request(3, 5), 0);
}

// Without any tag request, Q sends nothing and returns 0. The handshake completes at once and the
// line moves on to 'L'.
TEST_F(VamTest, QWithoutRequestCompletesAtOnce) {
  Sent();
  EXPECT_EQ(Vam_Send_Command(0, 'Q'), 0);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Image().handshake_status, BUS_STATUS_Q_DONE);
  EXPECT_EQ(Unitbus[0].last_command, BUS_CMD_FETCH);
  EXPECT_EQ(Unitbus[0].next_letter, 'L');
  EXPECT_EQ(Unitbus[0].awaiting_answer, 0);
}

TEST_F(VamTest, ReadsOfN) {
  struct Case {
    uint8_t code;
    const char* payload;
  } cases[] = {{TAG_READ_UID, "0BFF04"}, {TAG_READ_50, "0B3232"}, {TAG_READ_100, "0B643B"},
               {TAG_READ_159, "0B9F30"}, {1, "0B0000"}};
  Data().tag_hole[3] = 1;  // hole 11
  TAG_Lesestatus[0][5] = TAG_READ_UID;
  // The read code of hole 11 picks the N payload, and code 1 is not a read. The interval is 10000
  // in every case.
  for (const Case& c : cases) {
    TAG_Lesestatus[0][3] = c.code;
    EXPECT_EQ(Send('N'), Body(std::string("N") + c.payload)) << int(c.code);
    EXPECT_EQ(poll_interval[0], 10000);
  }
  memset(TAG_Lesestatus, 0, sizeof TAG_Lesestatus);
  TAG_Lesestatus[0][0] = TAG_NEW;
  // With no read pending on any hole, N falls back to the poll "A01" with a 1000 ms interval.
  EXPECT_EQ(Send('N'), Body("A01"));
  EXPECT_EQ(poll_interval[0], 1000);
}

TEST_F(VamTest, DownloadModeOfT) {
  for (uint8_t kind : {0, 1, 2, 3}) {
    vam_download[0].file_kind = kind;
    vam_download[0].rx_state = 2;
    poll_interval[0] = 600;
    std::string want = kind == 1 ? "T01" : kind == 2 ? "T02" : "T00";
    // File kinds 1 and 2 send their number and set 30000 ms. Any other kind sends "T00" and keeps
    // the interval. rx_state is cleared in every case.
    EXPECT_EQ(Send('T'), Body(want));
    EXPECT_EQ(poll_interval[0], kind == 1 || kind == 2 ? 30000 : 600);
    EXPECT_EQ(vam_download[0].rx_state, 0);
  }
}

// The poll engine picks by flags. U is chosen ahead of the bit 0x8 that means W, the LED flags are
// chosen ahead of U, and no flag at all gives the poll A.
TEST_F(VamTest, RequestChoiceOfThePollEngine) {
  struct Case {
    uint32_t flags;
    char letter;
  } cases[] = {{VAM_REQ_U | 0x8, 'U'}, {VAM_REQ_LED_ON | VAM_REQ_U, 'S'}, {VAM_REQ_LED_OFF, 'S'},
               {0x8, 'W'}, {0, 'A'}};
  for (const Case& c : cases) {
    // The line state is reset on each turn so that only the flags decide the letter.
    Unitbus[0].identified = 1;
    Unitbus[0].next_letter = 'A';
    Unitbus[0].awaiting_answer = 0;
    Unitbus[0].last_command = 0;
    Unitbus[0].QEL_Connect = 0;
    Request().flags = c.flags;
    Sent();
    Bus_Send_Step(0);
    std::string f = Sent();
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[1], c.letter) << std::hex << c.flags;
  }
}

TEST_F(VamTest, WriterBreaksAForeignHoldAfterFiveSeconds) {
  Data().busy_word = VAM_FLAG_READING | VAM_FLAG_WRITING;
  Vam_Take_Write(0);
  EXPECT_EQ(Data().busy_word, VAM_FLAG_WRITING);
  // Each pause advances the clock 20 ms, so 5 s is 250 pauses. The upper bound allows two more.
  EXPECT_GE(busy_pauses * 20, 5000);
  EXPECT_LE(busy_pauses * 20, 5040);
  Vam_Release_Write(0);
  EXPECT_EQ(Data().busy_word, 0u);
}

TEST_F(VamTest, ReaderBreaksOnlyTheWriterFlag) {
  Data().busy_word = VAM_FLAG_READING | VAM_FLAG_WRITING;
  Vam_Take_Read(0);
  // A reader clears only the writing flag, keeps the other reader's READING and adds its own
  // BUS_READING. Releasing drops only BUS_READING.
  EXPECT_EQ(Data().busy_word, VAM_FLAG_READING | VAM_FLAG_BUS_READING);
  Vam_Release_Read(0);
  EXPECT_EQ(Data().busy_word, VAM_FLAG_READING);
  // A reader of the pages does not hold the bus daemon's reads up.
  busy_pauses = 0;
  Vam_Take_Read(0);
  // With only READING set, the take returns without a single pause.
  EXPECT_EQ(busy_pauses, 0);
}

}  // namespace
