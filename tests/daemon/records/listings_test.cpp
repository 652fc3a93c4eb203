// The combination listings: the 80-column line builder, golden listings with
// one condition of each kind, and lines that stay inside 80 columns whatever
// the records hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/language.h"
#include "daemon/records/listing_line.h"
#include "daemon/base/shared_copy.h"
#include "tests/test_files.h"

namespace {

// The creation time changes with every run: its value is masked.
std::string Mask_Time(std::string text) {
  const std::string head = "Created             : ";
  size_t at = text.find(head);
  if (at != std::string::npos) text.replace(at + head.size(), 20, "DD.MM.YYYY, HH:MM:SS");
  return text;
}

void Expect_Golden(const char* path, const char* golden) {
  const std::string got = Mask_Time(Read_File(path));
  const std::string expected = Read_File(std::string(NRV_GOLDEN_DIR) + "/" + golden);
  if (got != expected)
    ADD_FAILURE() << path << " differs from " << NRV_GOLDEN_DIR << "/" << golden << "; got:\n<<<" << got << ">>>";
}

TEST(ListingLine, TextsAreClippedToTheLineAndNeverStartBeforeColumnZero) {
  struct Case {
    int column;
    const char* text;
    size_t max;
    const char* line;  // the first columns and the last ones that matter
  } cases[] = {
      {0, "abc", SIZE_MAX, "abc"},
      {-5, "abc", SIZE_MAX, "abc"},
      {78, "abcdef", SIZE_MAX, nullptr},  // "ab" at 78, 79
      {80, "abc", SIZE_MAX, ""},
      {1000, "abc", SIZE_MAX, ""},
      {2, "abcdef", 3, "  abc"},          // a field without its NUL, bounded
      {1, "T\xC3\xBCr", SIZE_MAX, " T\xFCr"},  // a UTF-8 language text in Latin-1: one column a letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    ListingLine line;
    Line_Fill(&line, ' ');
    Line_Put(&line, c.column, c.text, c.max);
    ASSERT_EQ(strlen(line.text), 80u);
    if (c.line) {
      EXPECT_EQ(std::string(line.text).substr(0, strlen(c.line)), c.line);
      EXPECT_EQ(std::string(line.text).find_first_not_of(' ', strlen(c.line)), std::string::npos);
    } else {
      EXPECT_EQ(std::string(line.text).substr(76), "  ab");
    }
  }
}

TEST(ListingLine, CentredTitlesStayOnTheLine) {
  ListingLine line;
  Line_Fill(&line, '-');
  Line_Center(&line, " COMBINATIONS ");
  EXPECT_EQ(std::string(line.text), std::string(33, '-') + " COMBINATIONS " + std::string(33, '-'));
  // Longer than the line: starts at column 0 and is cut at column 80.
  std::string long_title(100, 'x');
  Line_Fill(&line, '-');
  Line_Center(&line, long_title.c_str());
  EXPECT_EQ(std::string(line.text), std::string(80, 'x'));
  Line_Fill(&line, '-');
  Line_Putf(&line, 75, "%s %u", "word", 12345u);
  EXPECT_EQ(std::string(line.text).substr(70), "-----word ");
}

class Listings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir("/home/hb2"), 0);
    Sem_Create();
    sm_serv1();
    nrv_work.general_settings.option_bits = 0;
    testing::internal::CaptureStdout();
    Load_Text_Table();  // English
    Set_Combination_Defaults(COMBINATION_GROUP_ALL);
    testing::internal::GetCapturedStdout();
    memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
    memset(nrv_work.unit_status, 0, sizeof nrv_work.unit_status);
    memset(&nrv_work.net_config, 0, sizeof nrv_work.net_config);
  }
};

// One condition of each kind: none (unit 0), a weekly schedule (10), units
// 1..4 with and without negation, and out-of-range unit and message numbers;
// names by message, by output (power module) and the liquid-cooling text;
// output wordings by output type. Combinations without a condition are absent.
TEST_F(Listings, CombinationListingGolden) {
  NetConfig& net = nrv_work.net_config;
  strcpy(net.unit_name, "Rack row 4");
  strcpy(net.location, "Server room B");
  strcpy(net.ip_address, "192.168.0.190");
  UnitConfig* config = nrv_work.unit_config;
  config[0].unit_type = 2;  // I/O unit
  strcpy(config[0].message_text[0], "Door front");
  memset(config[0].message_text[1], 'M', 21);  // 21 characters, no NUL
  config[1].unit_type = 9;  // power module: named by output
  strcpy(config[1].output_name[1], "Outlet PDU 2");
  strcpy(config[1].message_text[1], "not this one");
  config[2].unit_type = 7;  // liquid cooling
  config[3].unit_type = 4;
  strcpy(config[3].message_text[2], "Temperature");
  nrv_work.unit_status[0].output_type[0] = 7;   // fan
  nrv_work.unit_status[1].output_type[1] = 9;   // relay
  nrv_work.unit_status[3].output_type[39] = 2;  // other

  Combination& a = nrv_work.combinations[0];
  a.condition1 = {1, 1, 5};            // unit 1, message 1, alarm
  a.condition2 = {10, 3, 0x81};        // schedule 3, negated off
  a.operator_12 = 1;
  a.condition4 = {4, 3, 0x88};         // unit 4, message 3, not high
  a.output_action = 1;
  Combination& b = nrv_work.combinations[41];
  b.condition1 = {1, 2, 4};            // message text without its NUL
  b.condition2 = {7, 1, 5};            // no such unit
  b.condition3 = {2, 61, 6};           // no such message
  b.condition4 = {3, 0, 7};            // message 0
  b.operator_34 = 1;
  b.operator_pairs = 1;
  nrv_work.combinations[80].condition3 = {2, 2, 4};
  nrv_work.combinations[159].condition2 = {4, 3, 5};
  nrv_work.combinations[120].word = 300;  // no condition: not listed
  nrv_work.combinations[121].output_action = 1;

  Write_Combination_Listing();
  Expect_Golden(COMBINATION_LISTING_PATH, "combination.log");
}

TEST_F(Listings, ShutdownListingGolden) {
  strcpy(nrv_work.net_config.ip_address, "10.0.0.7");
  LogicEntry& logic = nrv_work.combination_logic[1];
  logic.condition1 = {1, 4, 5};
  logic.condition3 = {10, 1, 4};
  logic.operator_pairs = 1;
  nrv_work.combination_logic[2].output_action = 1;  // no condition: not listed
  ShutdownServer* group = nrv_work.shutdown_servers[1];
  group[0].enabled = 1;
  group[3] = {"", "192.168.10.200", 6003, 1, 0, 120};
  memset(group[3].name, 'N', sizeof group[3].name);        // no NUL
  memset(group[3].address, '9', sizeof group[3].address);  // no NUL
  group[4].enabled = 0;
  nrv_work.shutdown_servers[2][0].enabled = 1;  // its group has no logic

  Write_Shutdown_Listing();
  Expect_Golden(SHUTDOWN_LISTING_PATH, "sd_combination.log");
}

// Whatever the tables and the unit records hold, no listing line passes 80
// columns and the listings are written whole.
TEST_F(Listings, RandomRecordsKeepEveryLineInsideEightyColumns) {
  std::mt19937 rng(1234);
  auto fill = [&](void* p, size_t size) {
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < size; i++) b[i] = static_cast<uint8_t>(rng());
  };
  for (int round = 0; round < 20; round++) {
    fill(nrv_work.combinations, sizeof nrv_work.combinations);
    fill(nrv_work.combination_logic, sizeof nrv_work.combination_logic);
    fill(nrv_work.shutdown_servers, sizeof nrv_work.shutdown_servers);
    fill(nrv_work.unit_config, sizeof nrv_work.unit_config);
    fill(&nrv_work.net_config, sizeof nrv_work.net_config);
    for (auto& c : nrv_work.combinations) c.condition1.unit = static_cast<uint8_t>(c.condition1.unit % 12);
    Write_Combination_Listing();
    Write_Shutdown_Listing();
    for (const char* path : {COMBINATION_LISTING_PATH, SHUTDOWN_LISTING_PATH}) {
      std::istringstream in(Read_File(path));
      std::string line;
      int lines = 0;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ASSERT_LE(line.size(), 80u) << path << " line " << lines;
        lines++;
      }
      EXPECT_GT(lines, 6) << path;
    }
  }
}

}  // namespace
