// The start-up probe of the code list in a private board.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>
#include <string>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/access/access_codes.h"
#include "daemon/core/access_files.h"
#include "daemon/core/factory_defaults.h"
#include "daemon/core/shared_copy.h"
#include "tests/test_files.h"

namespace {

constexpr const char* CODE_LIST = "/home/nrv/upload/access.nrv";

void Write_Text(const char* path, const char* text) {
  FILE* f = fopen(path, "w");
  ASSERT_NE(f, nullptr);
  fputs(text, f);
  fclose(f);
}

class AccessProbe : public ::testing::Test {
 protected:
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
  char* Card_Key() { return shared_segment->client_slots[SLOT_SERLINE].card_key; }
};

TEST_F(AccessProbe, RecordsWhetherTheListExistsAndMarksOnlyChanges) {
  for (auto probe : {+[] { Check_Access_Code(0, 0, 1); }, +[] { Check_Access_Code_Ec(0, 0, 1); }}) {
    nrv_work.system_state.access_file_present = 0;
    remove(CODE_LIST);
    state_dirty = 0;
    probe();
    EXPECT_EQ(nrv_work.system_state.access_file_present, 0);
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
  Check_Access_Code_Ec(0, 0, 1);
  EXPECT_EQ(nrv_work.unit_status[0].sensor_value[0], 255);
}

TEST(CodeText, MatchesByItsForm) {
  const struct {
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
    char field[10] = {};
    memcpy(field, c.text, strlen(c.text));
    EXPECT_EQ(Code_Text_Matches(field, sizeof field, c.value), c.match) << c.text << " " << c.value;
  }
}

// A field filled to its end has no NUL; nothing past its ten bytes is read.
TEST(CodeText, FullFieldIsReadWithinItsWidth) {
  char block[12];
  memcpy(block, "0000004711" "99", 12);
  EXPECT_EQ(Code_Text_Matches(block, 10, 4711), 1);
  EXPECT_EQ(Code_Text_Matches(block, 10, 471199), 0);
}

// Whatever a page stored: no match is read from past the field (a heap
// field of its exact size, so the sanitizer build sees any overread).
TEST(CodeText, FuzzedFieldsStayInside) {
  std::mt19937 rng(5806);
  const char alphabet[] = "0123456789-;, \0x";
  for (int round = 0; round < 20000; round++) {
    std::vector<char> field(10);
    for (char& c : field) c = rng() % 4 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
    int value = static_cast<int>(rng() % 10000);
    int match = Code_Text_Matches(field.data(), field.size(), value);
    ASSERT_TRUE(match == 0 || match == 1);
    if (field[0] == 0) {
      ASSERT_EQ(match, 0);
    }
  }
}

class DoorDefaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chdir("/home/hb2"), 0); }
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
  EXPECT_EQ(Matching_Codes(), 64 * 3);
  EXPECT_EQ(Code_Text_Matches(nrv_work.access_table.door[3][1].code_range[7], 10, 5808), 1);
}

TEST_F(DoorDefaults, WithoutFactoryFileNoCodeOpensADoor) {
  ASSERT_EQ(unlink(FACTORY_DEFAULTS_PATH), 0);
  testing::internal::CaptureStdout();
  Set_Access_Defaults();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Matching_Codes(), 0);
}

}  // namespace
