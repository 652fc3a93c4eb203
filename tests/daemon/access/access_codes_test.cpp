// The access checks in a private board: the start-up probe, entered codes
// against the code lists and the built-in codes, card keys, card users,
// the logs and the eight-eyes rounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>
#include <string>
#include <unistd.h>

#include <sys/stat.h>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/eight_eyes.h"
#include "daemon/base/time_base.h"
#include "daemon/units/panel_requests.h"
#include "daemon/records/access_files.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/base/shared_copy.h"
#include "tests/test_files.h"
#include "tests/test_regex.h"

namespace {

// The probe and the checks read this code list; cases create it or remove it to switch the list in
// and out.
constexpr const char* CODE_LIST = "/home/nrv/upload/access.nrv";

// Mode "w" truncates, so each call replaces the whole list. An ASSERT inside this void helper
// returns only from the helper, so the calling case goes on.
void Write_Text(const char* path, const char* text) {
  FILE* f = fopen(path, "w");
  ASSERT_NE(f, nullptr);
  fputs(text, f);
  fclose(f);
}

class AccessProbe : public ::testing::Test {
 protected:
  // Sem_Create comes before sm_serv1 so the segment is attached under the lock. The list and both
  // card logs are removed, and system_state, the 40-byte serline card key and state_dirty are
  // zeroed, so every case starts from the same state.
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    remove(CODE_LIST);
    remove("/home/nrv/upload/kaba.codes");
    remove("/home/nrv/upload/unknown.codes");
    memset(&nrv_work.system_state, 0, sizeof nrv_work.system_state);
    memset(shared_segment->client_slots[SLOT_SERLINE].card_key, 0, 40);
    state_dirty = 0;
  }
  // Points into the live segment, not the work copy; cases write keys there as the serial line
  // would.
  char* Card_Key() { return shared_segment->client_slots[SLOT_SERLINE].card_key; }
};

TEST_F(AccessProbe, RecordsWhetherTheListExistsAndMarksOnlyChanges) {
  // The unary plus turns each captureless lambda into a plain function pointer, so both probe
  // forms share one element type and run the same sequence.
  for (auto probe : {+[] { Check_Access_Code(0, 0, 1); }, +[] { Check_Access_Code_Ec(0, 0, 1); }}) {
    nrv_work.system_state.access_file_present = 0;
    remove(CODE_LIST);
    state_dirty = 0;
    probe();
    EXPECT_EQ(nrv_work.system_state.access_file_present, 0);
    // state_dirty is set only when access_file_present actually changes: absent to absent
    // publishes nothing, while 0 to 1 and 1 to 0 each mark it.
    EXPECT_EQ(state_dirty, 0) << "unchanged byte published";
    Write_Text(CODE_LIST, "1234,11=7\n");
    probe();
    EXPECT_EQ(nrv_work.system_state.access_file_present, 1);
    EXPECT_EQ(state_dirty, 1);
    state_dirty = 0;
    remove(CODE_LIST);
    probe();
    EXPECT_EQ(nrv_work.system_state.access_file_present, 0);
    EXPECT_EQ(state_dirty, 1);
  }
}

TEST_F(AccessProbe, ProbeWithoutListGivesNoMatch) {
  EXPECT_EQ(Check_Access_Code(0, 0, 1), ACCESS_NO_MATCH);
}

// kaba_mpr sends the pending key to kaba.codes and feig_rfid sends it to unknown.codes. Either way
// the log line starts with the key and '0000', ends in CRLF, and the whole 40-byte key is zeroed
// afterwards.
TEST_F(AccessProbe, CardModeLogsAPendingKeyAndClearsIt) {
  const struct {
    uint8_t kaba_mpr, feig_rfid;
    const char* log;
  } cases[] = {
      {1, 0, "/home/nrv/upload/kaba.codes"},
      {0, 1, "/home/nrv/upload/unknown.codes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    nrv_work.system_state.kaba_mpr = c.kaba_mpr;
    nrv_work.system_state.feig_rfid = c.feig_rfid;
    Write_Text(CODE_LIST, "0A1B2C,11=7\n");
    memcpy(Card_Key(), "00FF00FF00FF", 12);
    Check_Access_Code(0, 0, 1);
    std::string log = Read_File(c.log);
    // rfind with position 0 can only find the prefix at the start, so a result of 0 means the log
    // begins with it.
    EXPECT_EQ(log.rfind("'00FF00FF00FF','0000' @ ", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    for (int i = 0; i < 40; i++) ASSERT_EQ(Card_Key()[i], 0) << i;
  }
}

TEST_F(AccessProbe, KeypadModeLeavesTheCardKeyAlone) {
  Write_Text(CODE_LIST, "1234,11=7\n");
  memcpy(Card_Key(), "00FF", 4);
  Check_Access_Code(0, 0, 1);
  EXPECT_STREQ(Card_Key(), "00FF");
  EXPECT_EQ(Read_File("/home/nrv/upload/kaba.codes"), "");
}

// serline may fill all 40 bytes without a NUL.
TEST_F(AccessProbe, CardKeyWithoutNulIsLoggedAtFortyCharacters) {
  nrv_work.system_state.kaba_mpr = 1;
  Write_Text(CODE_LIST, "0A,11=7\n");
  memset(Card_Key(), 'A', 40);
  Check_Access_Code(0, 0, 1);
  std::string log = Read_File("/home/nrv/upload/kaba.codes");
  EXPECT_EQ(log.rfind("'" + std::string(40, 'A') + "','0000' @ ", 0), 0u) << log;
}

TEST_F(AccessProbe, SecondFormatResetsTheEnteredCode) {
  nrv_work.unit_status[0].sensor_value[0] = 1234;
  // The second-format probe resets the entered code of unit 0's sensor 0 to 255.
  Check_Access_Code_Ec(0, 0, 1);
  EXPECT_EQ(nrv_work.unit_status[0].sensor_value[0], 255);
}

TEST(CodeText, MatchesByItsForm) {
  const struct {
    // The forms shown: "a-b" is an inclusive range in either order, and at most four digits are
    // read after the dash, so "100-12345" covers 100 to 1234. ';' and ',' separate single values
    // ("12,34" matches 34 but not 1234), and a bare number matches only itself.
    const char* text;  // 10 bytes are taken; shorter texts end in NUL
    int value;
    int match;
  } cases[] = {
      {"5806-5808", 5806, 1}, {"5806-5808", 5807, 1}, {"5806-5808", 5808, 1},
      {"5806-5808", 5805, 0}, {"5806-5808", 5809, 0}, {"5808-5806", 5807, 1},
      {"100-12345", 1234, 1}, {"100-12345", 1235, 0},  // four digits after the dash
      {"1234;4321", 4321, 1}, {"1234;4321", 1234, 1}, {"1234;4321", 2000, 0},
      {"12,34", 34, 1},       {"12,34", 1234, 0},     {"4711", 4711, 1},
      {"4711", 471, 0},       {"0", 0, 1},
      // Unset codes: no digit at all opens nothing, not even an empty reader.
      {"", 0, 0},             {"-", 0, 0},            {";", 0, 0},
      {" ", 0, 0},
  };
  for (const auto& c : cases) {
    // The field is zeroed and the text copied without its NUL, so short texts end in NUL padding
    // and a ten-character text fills the field.
    char field[10] = {};
    memcpy(field, c.text, strlen(c.text));
    EXPECT_EQ(Code_Text_Matches(field, sizeof field, c.value), c.match) << c.text << " " << c.value;
  }
}

// A field filled to its end has no NUL; nothing past its ten bytes is read.
TEST(CodeText, FullFieldIsReadWithinItsWidth) {
  char block[12];
  // Only 10 of the 12 bytes are passed: the leading zeros still read as 4711, and the trailing
  // "99" must never join to make 471199.
  memcpy(block, "0000004711" "99", 12);
  EXPECT_EQ(Code_Text_Matches(block, 10, 4711), 1);
  EXPECT_EQ(Code_Text_Matches(block, 10, 471199), 0);
}

// Whatever a page stored: no match is read from past the field (a heap
// field of its exact size, so the sanitizer build sees any overread).
TEST(CodeText, FuzzedFieldsStayInside) {
  // The fixed seed yields the same 20000 fields on every run. Three bytes in four come from the
  // alphabet, and the rest are random bytes.
  std::mt19937 rng(5806);
  // sizeof - 1 drops only the NUL the literal adds; the embedded \0 stays a choice, so fields can
  // hold NULs anywhere.
  const char alphabet[] = "0123456789-;, \0x";
  for (int round = 0; round < 20000; round++) {
    std::vector<char> field(10);
    for (char& c : field) c = rng() % 4 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
    int value = static_cast<int>(rng() % 10000);
    int match = Code_Text_Matches(field.data(), field.size(), value);
    ASSERT_TRUE(match == 0 || match == 1);
    // A field that starts with NUL is unset and must never match.
    if (field[0] == 0) {
      ASSERT_EQ(match, 0);
    }
  }
}

class DoorDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keep_Files runs once, at the first SetUp, through the static initialiser; Put_Back_Files
    // then restores the saved factory file before every case, because one case unlinks it.
    ASSERT_EQ(chdir("/home/hb2"), 0);
    // A case removes the factory file: each starts from the one the build laid.
    static const std::vector<KeptFile> factory_file = Keep_Files({FACTORY_DEFAULTS_PATH});
    Put_Back_Files(factory_file);
  }
  // A brute-force count, over every door's every code text, of how many of the values 0 to 9999
  // that text matches.
  static int Matching_Codes() {
    int n = 0;
    for (const auto& unit : nrv_work.access_table.door)
      for (const AccessDoorCodes& door : unit)
        for (const auto& text : door.code_range)
          for (int value = 0; value <= 9999; value++) n += Code_Text_Matches(text, sizeof text, value);
    return n;
  }
};

TEST_F(DoorDefaults, FactoryCodesOpenTheirRangeOnly) {
  Set_Access_Defaults();
  // The factory set matches 192 (64 * 3) values in all, and door[3][1]'s eighth text covers 5808.
  EXPECT_EQ(Matching_Codes(), 64 * 3);
  EXPECT_EQ(Code_Text_Matches(nrv_work.access_table.door[3][1].code_range[7], 10, 5808), 1);
}

TEST_F(DoorDefaults, WithoutFactoryFileNoCodeOpensADoor) {
  ASSERT_EQ(unlink(FACTORY_DEFAULTS_PATH), 0);
  // The output is captured only to keep the missing-file message off the test log; it is
  // discarded.
  testing::internal::CaptureStdout();
  Set_Access_Defaults();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Matching_Codes(), 0);
}


// Units 1 and 2 are access units with a lock on each door.
class AccessCheck : public AccessProbe {
 protected:
  // Units 0 and 1 get unit type 3, outputs 0 and 3 of type 4, and idle readers on sensors 6 and 7.
  // now is fixed at 50000 so idle times are exact, and the segment's set_requests, where open
  // requests land, is zeroed.
  void SetUp() override {
    AccessProbe::SetUp();
    memset(nrv_work.unit_status, 0, sizeof nrv_work.unit_status);
    memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
    memset(&nrv_work.access_table, 0, sizeof nrv_work.access_table);
    memset(shared_segment->set_requests, 0, sizeof shared_segment->set_requests);
    remove("/home/nrv/upload/CcUsers");
    remove("/home/nrv/upload/CcUser.log");
    Reset_Access_State();
    code_beep = 0;
    now = 50000;
    for (int u = 0; u < 2; u++) {
      nrv_work.unit_config[u].unit_type = 3;
      nrv_work.unit_status[u].output_type[0] = 4;
      nrv_work.unit_status[u].output_type[3] = 4;
      nrv_work.unit_status[u].sensor_state[6] = nrv_work.unit_status[u].sensor_state[7] = READER_IDLE;
    }
  }
  UnitStatus& st(int u = 0) { return nrv_work.unit_status[u]; }
  // In these cases a value of 4 means an open request for that door; 0 means none.
  uint8_t Open_Request(int u, int door) { return shared_segment->set_requests[u][0].door_request[door]; }
  // A code entered at a reader of unit 0.
  void Enter(int slot, int32_t code) {
    st().sensor_value[slot] = code;
    Process_Access_Input(0, static_cast<uint8_t>(slot));
  }
};

// The cases show that a line reads as code, then a digit for the own unit's doors and a digit for
// the other unit's doors (1 door 1, 2 door 2, 3 both), then an optional user number. "1234,11=77"
// therefore grants reader 6 and also opens door 1 of unit 1.
TEST_F(AccessCheck, KeypadCodesAgainstTheList) {
  const struct {
    const char* list;
    int slot;
    int32_t code;
    uint8_t state6, state7;
    int32_t user1, user2;  // door_user of unit 0
    uint8_t open_unit2;    // door 1 open request of the second unit
  } cases[] = {
      {"1234,11=77\n", 6, 1234, READER_GRANTED, READER_IDLE, 77, 0, 4},
      {"# x\n1234,21=77\n", 6, 1234, READER_IDLE, READER_GRANTED, 0, 77, 4},  // the other door
      {"1234,11=77\n", 6, 4321, READER_DENIED, READER_IDLE, DOOR_USER_CODE, 0, 0},
      {"12x34,10\n", 6, 1234, READER_GRANTED, READER_IDLE, DOOR_USER_CODE, 0, 0},  // no user number
      {"1234,11=77\n", 7, 1234, READER_GRANTED, READER_IDLE, 77, 0, 4},  // bit 0 from reader 2: door 1
      {"123456789012345678901234,11=7\n", 6, 1234, READER_DENIED, READER_IDLE, DOOR_USER_CODE, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // The fixture's SetUp ran once for the whole test, so it is called again to reset state
    // between table cases.
    SetUp();
    Write_Text(CODE_LIST, c.list);
    Enter(c.slot, c.code);
    EXPECT_EQ(st().sensor_state[6], c.state6);
    EXPECT_EQ(st().sensor_state[7], c.state7);
    EXPECT_EQ(door_user[0][0], c.user1);
    EXPECT_EQ(door_user[0][1], c.user2);
    EXPECT_EQ(Open_Request(1, 0), c.open_unit2);
    // Any check that opened the list also records that the list exists.
    EXPECT_EQ(nrv_work.system_state.access_file_present, 1);
  }
}

// A reader that gave nothing for 1000 ms goes back to idle; a grant it gave
// to the other door goes with it, while the other reader's own grant stays.
TEST_F(AccessCheck, ReadersFallIdleOneSecondAfterTheLastInput) {
  constexpr uint8_t G = READER_GRANTED, I = READER_IDLE, D = READER_DENIED;
  const struct {
    const char* list;
    int slot;  // where the code was entered
    int32_t code;
    uint8_t before6, before7;
    int idle_slot;  // the reader whose next report is idle
    uint32_t idle_ms;
    uint8_t after6, after7;
  } cases[] = {
      {"1234,33=7\n", 6, 1234, G, G, 6, 999, G, G},
      {"1234,33=7\n", 6, 1234, G, G, 6, 1000, I, I},  // door 2's grant came from reader 1
      {"1234,33=7\n", 7, 1234, G, G, 7, 1000, I, I},
      {"1234,22=7\n", 7, 1234, I, G, 6, 1000, I, G},  // reader 2's own grant stays
      {"1234,11=7\n", 6, 4321, D, I, 6, 1000, I, I},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list << " at " << c.slot << ", idle " << c.idle_ms);
    SetUp();
    Write_Text(CODE_LIST, c.list);
    Enter(c.slot, c.code);
    ASSERT_EQ(st().sensor_state[6], c.before6);
    ASSERT_EQ(st().sensor_state[7], c.before7);
    // The codes are cleared so the next report carries no input. Then, for example, 999 ms of
    // silence keeps both grants and 1000 ms drops them.
    st().sensor_value[6] = st().sensor_value[7] = 0;
    now += c.idle_ms;
    Process_Access_Input(0, static_cast<uint8_t>(c.idle_slot));
    EXPECT_EQ(st().sensor_state[6], c.after6);
    EXPECT_EQ(st().sensor_state[7], c.after7);
  }
}

TEST_F(AccessCheck, AnIdleReaderIsNoInput) {
  Write_Text(CODE_LIST, "0,11=1\n");
  // Even though the list holds code 0, the values 0, -5 and 0xFFFF count as no input: the reader
  // stays idle and no access event is flagged.
  for (int32_t idle : {0, -5, 0xFFFF}) {
    Enter(6, idle);
    EXPECT_EQ(st().sensor_state[6], READER_IDLE) << idle;
    EXPECT_EQ(st().dispatch_flag_a, 0) << idle;
  }
}

TEST_F(AccessCheck, TheTwoHundredthLineIsNeverRead) {
  std::string list;
  for (int i = 0; i < 199; i++) list += "# comment\n";
  Write_Text(CODE_LIST, (list + "1234,11=1\n").c_str());
  Enter(6, 1234);
  EXPECT_EQ(st().sensor_state[6], READER_DENIED);
}

// The own-unit digit 0 leaves the own door closed and the reader not granted, yet the event flag
// is set and unit 1's door 1 is still requested open.
TEST_F(AccessCheck, ARefusedOwnDigitIsAnEventWithoutOpening) {
  Write_Text(CODE_LIST, "1234,01=5\n");
  Enter(6, 1234);
  EXPECT_NE(st().sensor_state[6], READER_GRANTED);
  EXPECT_EQ(st().dispatch_flag_a, 1);
  EXPECT_EQ(Open_Request(0, 0), 0);
  EXPECT_EQ(Open_Request(1, 0), 4);
}

// A direct call with last argument 0 returns 0 on a grant. With code_all_traps set, "13" opens the
// own door 1 and both doors of unit 1, gives user 88 to unit 1's door 2, and sets page byte 3 of
// set_requests[1][5] and [1][7].
TEST_F(AccessCheck, AllTrapsActsOnTheOwnUnitAsOnTheOthers) {
  nrv_work.system_state.code_all_traps = 1;
  Write_Text(CODE_LIST, "1234,13=88\n");
  st().sensor_value[6] = 1234;
  EXPECT_EQ(Check_Access_Code(0, 6, 0), 0);
  EXPECT_EQ(Open_Request(0, 0), 4);
  EXPECT_EQ(Open_Request(1, 0), 4);
  EXPECT_EQ(Open_Request(1, 1), 4);
  EXPECT_EQ(door_user[1][1], 88);
  EXPECT_EQ(shared_segment->set_requests[1][5].page_bytes[3], 1);
  EXPECT_EQ(shared_segment->set_requests[1][7].page_bytes[3], 1);
}

TEST_F(AccessCheck, UserNumbersSaturateAndTwentyDigitsAreRefused) {
  Write_Text(CODE_LIST, "1234,1=99999999999\n");
  Enter(6, 1234);
  EXPECT_EQ(door_user[0][0], INT32_MAX);
  SetUp();
  Write_Text(CODE_LIST, "1234,1=123456789012345678901\n");
  testing::internal::CaptureStdout();
  Enter(6, 1234);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "User?\?!\n");
}

TEST_F(AccessCheck, BuiltinCodesOrTheirPermissions) {
  AccessDoorCodes& door = nrv_work.access_table.door[0][0];
  strcpy(door.code_range[0], "5806-5808");
  door.mode[0] = 1;
  strcpy(door.code_range[3], "5807;9");
  door.mode[3] = 2;
  strcpy(door.code_range[5], "4711");
  door.mode[5] = 2;
  const struct {
    int32_t code;
    uint8_t result;
  } cases[] = {{5806, 1}, {5807, 3}, {9, 2}, {4711, 2}, {4712, 255}, {0, 255}};
  for (const auto& c : cases) {
    st().sensor_value[6] = c.code;
    EXPECT_EQ(Check_Builtin_Codes(0, 6), c.result) << c.code;
  }
  // A single code registers for the four-person check, with the key beep.
  nrv_work.system_state.eight_eyes_se = 10;
  st().sensor_value[6] = 4711;
  Check_Builtin_Codes(0, 6);
  EXPECT_EQ(code_beep, 1);
}

// A hyphen in a list key is ignored ("0A-1B" matches "0A1B"), a lowercase digit does not match,
// and a line without a comma holds no entry. The key is cleared either way; only an unmatched key
// is logged, and its reader shows denied.
TEST_F(AccessCheck, CardKeysMatchTheirHexDigitsOnly) {
  nrv_work.system_state.kaba_mpr = 1;
  const struct {
    const char* line;
    bool match;
  } cases[] = {{"0A-1B,1000=42\n", true}, {"0a1B,1000=42\n", false}, {"0A1B\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    nrv_work.system_state.kaba_mpr = 1;
    Write_Text(CODE_LIST, c.line);
    // Five bytes copy the key with its NUL.
    memcpy(Card_Key(), "0A1B", 5);
    Check_Access_Code_Default(0, 0);
    EXPECT_EQ(Open_Request(0, 0), c.match ? 4 : 0);
    EXPECT_EQ(door_user[0][0], c.match ? 42 : 0);
    EXPECT_EQ(Read_File("/home/nrv/upload/kaba.codes").empty(), c.match);
    EXPECT_EQ(Card_Key()[0], 0) << "key cleared";
    EXPECT_EQ(st().sensor_state[6], c.match ? READER_IDLE : READER_DENIED);
  }
}

TEST_F(AccessCheck, SecondFormatFitsTheReaderToItsDigit) {
  // In the second format, "1300=12345" lets reader 6 open unit 0's door 1 with user 12345 and
  // resets its code to 255; the same code at reader 7 is denied.
  nrv_work.system_state.access_ec = 1;
  Write_Text(CODE_LIST, "1234,1300=12345\n");
  Enter(6, 1234);
  EXPECT_EQ(Open_Request(0, 0), 4);
  EXPECT_EQ(door_user[0][0], 12345);
  EXPECT_EQ(st().sensor_value[6], 255);
  Enter(7, 1234);
  EXPECT_EQ(Open_Request(0, 1), 0);
  EXPECT_EQ(st().sensor_state[7], READER_DENIED);
}

TEST_F(AccessCheck, CardUsersGrantEveryDoorAndLogEachCheck) {
  // Lines read last name, first name, number, key, and "#" lines are skipped. The card key is
  // compared from its ninth character on, so "12345678ABCDEFGHIJKLM" matches the Doe line and
  // opens every door of both units as user 42.
  Write_Text("/home/nrv/upload/CcUsers", "# users\nDoe,John,42,ABCDEFGHIJKLM\nNo,Key,7,\n");
  memcpy(Card_Key(), "12345678ABCDEFGHIJKLM", 22);
  EXPECT_EQ(Check_Card_User(), 0);
  for (int u = 0; u < 2; u++) {
    for (int d = 0; d < 2; d++) {
      EXPECT_EQ(Open_Request(u, d), 4);
      EXPECT_EQ(door_user[u][d], 42);
    }
  }
  EXPECT_EQ(Card_Key()[0], 0);
  // Short keys compare as empty and match no line, not even one without a key.
  memcpy(Card_Key(), "1234", 5);
  EXPECT_EQ(Check_Card_User(), ACCESS_NO_MATCH);
  // In the log, the newline and the \x01 show as '?'; entries end in "\n\r", and the log file is
  // created with mode 0600.
  memcpy(Card_Key(), "12345678XY\nZ\x01", 14);
  EXPECT_EQ(Check_Card_User(), ACCESS_NO_MATCH);
  const std::string log = Read_File("/home/nrv/upload/CcUser.log");
  const std::string t = R"(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d)";
  EXPECT_TRUE(std::regex_match(log, std::regex(t + " Access granted for John Doe \\(42\\)\n\r" + t +
                                               " Access denied for card key ''\n\r" + t +
                                               " Access denied for card key 'XY\\?Z\\?'\n\r")))
      << log;
  struct stat info;
  ASSERT_EQ(stat("/home/nrv/upload/CcUser.log", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AccessCheck, LogsAreNotWrittenThroughALink) {
  Write_Text("/tmp/elsewhere", "");
  // With the log path a symbolic link, nothing reaches the link's target; the link is removed so
  // later cases start without it.
  ASSERT_EQ(symlink("/tmp/elsewhere", "/home/nrv/upload/kaba.codes"), 0);
  nrv_work.system_state.kaba_mpr = 1;
  Write_Text(CODE_LIST, "FF,1=1\n");
  memcpy(Card_Key(), "0A", 3);
  Check_Access_Code_Default(0, 0);
  EXPECT_EQ(Read_File("/tmp/elsewhere"), "");
  remove("/home/nrv/upload/kaba.codes");
}

TEST_F(AccessCheck, EightEyesOpenOnlyWhenAllFourReadersGaveACode) {
  // The round window is 30 s. Each call passes a unit and flags for its readers 1 and 2; the check
  // returns 0 until all four readers of both units have given a code, and 1 once they have. No
  // line names these codes, so their doors show DOOR_USER_CODE.
  nrv_work.system_state.access_eight_eyes = 30;
  st(0).sensor_value[6] = 11;
  EXPECT_EQ(Eight_Eyes_Check(0, 1, 0), 0);
  EXPECT_EQ(code_beep, 1);
  st(0).sensor_value[7] = 12;
  EXPECT_EQ(Eight_Eyes_Check(0, 0, 1), 0);
  st(1).sensor_value[6] = 21;
  st(1).sensor_value[7] = 22;
  now += 5000;
  EXPECT_EQ(Eight_Eyes_Check(1, 1, 1), 1);
  EXPECT_EQ(door_user[1][0], DOOR_USER_CODE);  // no line gave these codes a user number
  EXPECT_EQ(Eight_Eyes_Check(0, 0, 0), 1);
  EXPECT_EQ(door_user[0][1], DOOR_USER_CODE);
  // After the window the round is over and starts from nothing.
  now += 31000;
  EXPECT_EQ(Eight_Eyes_Check(0, 0, 0), 0);
  st(0).sensor_value[6] = 11;
  EXPECT_EQ(Eight_Eyes_Check(0, 1, 0), 0);
  // An invalid code ends the round at once.
  EXPECT_EQ(Eight_Eyes_Check(0, 3, 0), 0);
  st(1).sensor_value[6] = 21;
  EXPECT_EQ(Eight_Eyes_Check(1, 1, 0), 0);
}

// Whatever checked it, a code never becomes the door user that the history,
// its exports, syslog and the traps show: the user number of its line where
// the line gives one, else DOOR_USER_CODE ("code").
TEST_F(AccessCheck, NoCodeIsKeptAsTheDoorUser) {
  // user1 and user2 of 0 mean the door's user was never set, so its event flag must stay 0 as
  // well.
  constexpr int32_t C = DOOR_USER_CODE;
  const struct {
    const char* list;  // null: no code list, the door's built-in code "5806-5808"
    uint8_t access_ec, code_all_traps;
    int slot;
    int32_t code;
    int32_t user1, user2;  // door_user of unit 0; 0: not set
  } cases[] = {
      {"5807,1\n", 0, 0, 6, 5807, C, 0},
      {"5807,1=77\n", 0, 0, 6, 5807, 77, 0},
      {"5807,3\n", 0, 0, 6, 5807, C, C},  // door 2 opened from reader 1
      {"5807,3=78\n", 0, 0, 6, 5807, 78, 78},
      {"5807,2\n", 0, 0, 7, 5807, 0, C},
      {"1234,1=7\n", 0, 0, 6, 5807, C, 0},  // refused
      {nullptr, 0, 0, 6, 5807, C, 0},
      {"5807,1000,00\n", 1, 0, 6, 5807, C, 0},
      {"5807,1000=79\n", 1, 0, 6, 5807, 79, 0},
      {"5807,1\n", 0, 1, 6, 5807, C, 0},
      {"5807,1=80\n", 0, 1, 6, 5807, 80, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.list ? c.list : "built-in") << " ec " << int(c.access_ec) << " all "
                                    << int(c.code_all_traps));
    SetUp();
    nrv_work.system_state.access_ec = c.access_ec;
    nrv_work.system_state.code_all_traps = c.code_all_traps;
    if (c.list) {
      Write_Text(CODE_LIST, c.list);
    } else {
      strcpy(nrv_work.access_table.door[0][0].code_range[0], "5806-5808");
      nrv_work.access_table.door[0][0].mode[0] = 1;
    }
    Enter(c.slot, c.code);
    EXPECT_EQ(door_user[0][0], c.user1);
    EXPECT_EQ(door_user[0][1], c.user2);
    EXPECT_EQ(st().dispatch_flag_a, c.user1 ? 1 : 0) << "the access message of door 1 tells it";
    EXPECT_EQ(st().dispatch_flag_b, c.user2 ? 1 : 0);
  }
}

// Four readers, some of whose codes have a user number: each door opened by
// the round shows its own code's user number, or "code".
TEST_F(AccessCheck, EightEyesShowTheUserNumbersOfTheirCodes) {
  nrv_work.system_state.access_eight_eyes = 30;
  // "12,20" gives no user number, so door 2 of unit 0 shows DOOR_USER_CODE, while the other three
  // doors show 501, 503 and 504 from their own lines.
  Write_Text(CODE_LIST, "11,10=501\n12,20\n21,01=503\n22,02=504\n");
  const struct {
    int unit, slot;
    int32_t code;
  } entered[] = {{0, 6, 11}, {0, 7, 12}, {1, 6, 21}, {1, 7, 22}};
  for (const auto& e : entered) {
    st(e.unit).sensor_value[e.slot] = e.code;
    Process_Access_Input(static_cast<uint8_t>(e.unit), static_cast<uint8_t>(e.slot));
    ASSERT_EQ(st(e.unit).sensor_state[e.slot], READER_GRANTED) << e.code;
    Eight_Eyes_Check(static_cast<uint8_t>(e.unit), e.slot == 6, e.slot == 7);
  }
  // The call with no reader flags only evaluates the round, which all four earlier entries have
  // already completed.
  EXPECT_EQ(Eight_Eyes_Check(0, 0, 0), 1);
  EXPECT_EQ(door_user[0][0], 501);
  EXPECT_EQ(door_user[0][1], DOOR_USER_CODE);
  EXPECT_EQ(door_user[1][0], 503);
  EXPECT_EQ(door_user[1][1], 504);
}

}  // namespace
