// NRV.CMB and the combination listings in a private board: defaults, the
// loader's status table with the old layout, a unit's reset, the download
// copy, golden listings and robustness against damaged files and records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/shm.h"
#include "daemon/records/combination_file.h"
#include "daemon/base/shared_copy.h"
#include "tests/test_files.h"

namespace {

// The record file that the loader reads and rewrites. SetUp removes it, the download copy and both
// listings before each case.
constexpr const char* FILE_PATH = "/home/hb2/NRV.CMB";
// A 16-byte header plus a 5040-byte record: 3200 bytes of combinations, 80 of logic entries and
// 1760 of shutdown servers.
constexpr size_t FILE_SIZE = 5056;

bool Exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

// Writes an optional header and then the body. A null header lets a case lay down a file too short
// to hold one.
void Write(const char* path, const RecordFileHeader* header, const std::vector<uint8_t>& body) {
  FILE* f = fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  if (header) {
    ASSERT_EQ(fwrite(header, 1, sizeof *header, f), sizeof *header);
  }
  if (!body.empty()) {
    ASSERT_EQ(fwrite(body.data(), 1, body.size(), f), body.size());
  }
  fclose(f);
}

// Copies the header out of a file image. A shorter image leaves the rest of the header zero
// instead of reading past its end.
RecordFileHeader Header_Of(const std::string& image) {
  RecordFileHeader h{};
  memcpy(&h, image.data(), std::min(image.size(), sizeof h));
  return h;
}

void Fill(void* p, size_t size, uint8_t value) { memset(p, value, size); }

class CombinationFile : public ::testing::Test {
 protected:
  // Every case, and every row of the table tests (which call SetUp again), starts with no files
  // and with all three tables zeroed.
  void SetUp() override {
    ASSERT_EQ(chdir("/home/hb2"), 0);
    Sem_Create();
    sm_serv1();
    for (const char* p : {FILE_PATH, COMBINATION_FILE_COPY, COMBINATION_LISTING_PATH, SHUTDOWN_LISTING_PATH})
      unlink(p);
    Fill(nrv_work.combinations, sizeof nrv_work.combinations, 0);
    Fill(nrv_work.combination_logic, sizeof nrv_work.combination_logic, 0);
    Fill(nrv_work.shutdown_servers, sizeof nrv_work.shutdown_servers, 0);
  }

  static std::string Load() {
    testing::internal::CaptureStdout();
    Load_Combinations();
    return testing::internal::GetCapturedStdout();
  }

  // Every combination, logic entry and server as the defaults leave them.
  static void Expect_Defaults(int first = 0, int count = 160) {
    // The defaults give each of the four conditions unit 0, number 0 and state 4, with operators,
    // output action and word all zero.
    for (int i = first; i < first + count; i++) {
      const Combination& c = nrv_work.combinations[i];
      for (const CombinationCondition* cond : {&c.condition1, &c.condition2, &c.condition3, &c.condition4}) {
        EXPECT_EQ(cond->unit, 0) << i;
        EXPECT_EQ(cond->number, 0) << i;
        EXPECT_EQ(cond->state, 4) << i;
      }
      EXPECT_EQ(c.operator_12 | c.operator_34 | c.operator_pairs | c.output_action, 0) << i;
      EXPECT_EQ(c.word, 0) << i;
    }
  }
  static void Expect_Server_Defaults() {
    std::vector<uint8_t> zero(sizeof nrv_work.combination_logic, 0);
    EXPECT_EQ(memcmp(nrv_work.combination_logic, zero.data(), zero.size()), 0);
    for (int g = 0; g < 4; g++) {
      for (int n = 0; n < 10; n++) {
        const ShutdownServer& s = nrv_work.shutdown_servers[g][n];
        char name[21];
        ASSERT_LT(snprintf(name, sizeof name, "Server %.2d:%.2d", g + 1, n + 1), static_cast<int>(sizeof name));
        EXPECT_STREQ(s.name, name);
        EXPECT_STREQ(s.address, "0.0.0.0");
        EXPECT_EQ(s.port, 6003);
        EXPECT_EQ(s.enabled | s.byte_41 | s.delay, 0);
      }
    }
  }
  // The file on disk is the current layout holding the working copies.
  static void Expect_Current_File() {
    // In the image, combinations start at offset 16, logic entries at 3216 and servers at 3296.
    // Each part is compared with its working table.
    std::string image = Read_File(FILE_PATH);
    ASSERT_EQ(image.size(), FILE_SIZE);
    RecordFileHeader h = Header_Of(image);
    EXPECT_EQ(h.Date_Code, 0x20080508u);
    EXPECT_EQ(h.format, 608u);
    EXPECT_EQ(h.magic, 0x12348765u);
    EXPECT_EQ(h.record_size, 5040u);
    EXPECT_EQ(memcmp(image.data() + 16, nrv_work.combinations, 3200), 0);
    EXPECT_EQ(memcmp(image.data() + 3216, nrv_work.combination_logic, 80), 0);
    EXPECT_EQ(memcmp(image.data() + 3296, nrv_work.shutdown_servers, 1760), 0);
  }
};

TEST_F(CombinationFile, MissingFileGivesDefaultsTheFileTheCopyAndBothListings) {
  // Bytes 18 and 19 are none of the defaults' business.
  reinterpret_cast<uint8_t*>(&nrv_work.combinations[7])[18] = 0xAB;
  EXPECT_EQ(Load(), "'NRV.CMB' Missing\n\r");
  Expect_Defaults();
  Expect_Server_Defaults();
  // The defaulter leaves the reserved bytes as it found them.
  EXPECT_EQ(nrv_work.combinations[7].reserved_18[0], 0xAB);
  Expect_Current_File();
  EXPECT_EQ(Read_File(COMBINATION_FILE_COPY), Read_File(FILE_PATH));
  // No temporary download copy remains once the copy is in place.
  EXPECT_FALSE(Exists("/home/nrv/download/nrv.cmb.tmp"));
  EXPECT_TRUE(Exists(COMBINATION_LISTING_PATH));
  EXPECT_TRUE(Exists(SHUTDOWN_LISTING_PATH));
}

TEST_F(CombinationFile, SavedTablesLoadBackWithoutAWord) {
  // The byte patterns i*7 and i*3 give neighbouring bytes different values, so a shifted or
  // partial load shows.
  for (size_t i = 0; i < sizeof nrv_work.combinations; i++)
    reinterpret_cast<uint8_t*>(nrv_work.combinations)[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < sizeof nrv_work.combination_logic; i++)
    reinterpret_cast<uint8_t*>(nrv_work.combination_logic)[i] = static_cast<uint8_t>(i * 3);
  // Group 10 resets the logic entries and servers, so every server text ends inside its field
  // before one is set.
  Set_Combination_Defaults(COMBINATION_GROUP_SERVERS);
  nrv_work.shutdown_servers[3][9] = {"db-main", "10.1.2.3", 7000, 1, 0, 45};
  testing::internal::CaptureStdout();
  Save_Combinations();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  Expect_Current_File();

  Combination combinations[160];
  LogicEntry logic[4];
  ShutdownServer servers[4][10];
  memcpy(combinations, nrv_work.combinations, sizeof combinations);
  memcpy(logic, nrv_work.combination_logic, sizeof logic);
  memcpy(servers, nrv_work.shutdown_servers, sizeof servers);
  // The listing is removed so that its reappearance would show a write by the load.
  unlink(COMBINATION_LISTING_PATH);
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(memcmp(combinations, nrv_work.combinations, sizeof combinations), 0);
  EXPECT_EQ(memcmp(logic, nrv_work.combination_logic, sizeof logic), 0);
  EXPECT_EQ(memcmp(servers, nrv_work.shutdown_servers, sizeof servers), 0);
  // A clean load writes nothing.
  EXPECT_FALSE(Exists(COMBINATION_LISTING_PATH));
}

// Every header the loader meets, with what it prints and what it keeps.
TEST_F(CombinationFile, LoaderStatusTable) {
  enum Keeps { DEFAULTS, BODY };
  struct Case {
    const char* what;
    bool header;          // a 16-byte header at all (else 9 bytes of it)
    uint32_t date, format, magic;
    size_t body;          // bytes of 0x41 behind the header
    const char* console;
    Keeps keeps;
  } cases[] = {
      {"current", true, 0x20080508, 608, 0x12348765, 5040, "", BODY},
      {"cut header", false, 0, 0, 0, 0, "'NRV.CMB' read failed\n\r", DEFAULTS},
      {"foreign magic", true, 0x20080508, 608, 0x12345678, 5040, "'NRV.CMB' Invalid\n\r", DEFAULTS},
      {"newer date", true, 0x20110101, 608, 0x12348765, 5040,
       "NRV.CMB act. Version, Date:20110101\n\r'NRV.CMB' Incompatible\n\r", DEFAULTS},
      {"other format", true, 0x20080508, 607, 0x12348765, 5040,
       "NRV.CMB act. Version, Date:20080508\n\r'NRV.CMB' Incompatible\n\r", DEFAULTS},
      // Not the known old date: refused, never read as if it were current.
      {"unknown older date", true, 0x20050101, 608, 0x12348765, 5040,
       "NRV.CMB act. Version, Date:20050101\n\r'NRV.CMB' Incompatible\n\r", DEFAULTS},
      {"cut in the servers", true, 0x20080508, 608, 0x12348765, 5000, "'NRV.CMB' read failed\n\r", DEFAULTS},
      {"cut in the combinations", true, 0x20080508, 608, 0x12348765, 100, "'NRV.CMB' read failed\n\r", DEFAULTS},
      {"old layout cut", true, 0x20010507, 1, 0x12348765, 100,
       "NRV.CMB act. Version, Date:20010507\n\rNRV.CMB(1) size:100, in file:1280\n\r'NRV.CMB' read failed\n\r",
       DEFAULTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs again for each row so that files and tables do not carry over between rows.
    SetUp();
    // The record size is always 5040; only the date, format, magic word and body length vary
    // between rows.
    RecordFileHeader h{c.date, c.format, c.magic, 5040};
    if (c.header) {
      Write(FILE_PATH, &h, std::vector<uint8_t>(c.body, 0x41));
    } else {
      Write(FILE_PATH, nullptr, std::vector<uint8_t>(9, 0x41));
    }
    EXPECT_EQ(Load(), c.console);
    if (c.keeps == DEFAULTS) {
      Expect_Defaults();
      Expect_Server_Defaults();
      Expect_Current_File();
    } else {
      // A body of 0x41 bytes is taken as stored. Text fields filled without a NUL are ended inside
      // their room: 20 characters for a name, 16 for an address.
      EXPECT_EQ(nrv_work.combinations[0].condition1.unit, 0x41);
      // Server texts end inside their room even when the file's do not.
      EXPECT_EQ(strlen(nrv_work.shutdown_servers[0][0].name), 20u);
      EXPECT_EQ(strlen(nrv_work.shutdown_servers[3][9].address), 16u);
      EXPECT_EQ(nrv_work.shutdown_servers[3][9].port, 0x4141);
    }
  }
}

// The 0x20010507 layout, whatever its format word: conditions 1 and 2, their
// operator and the output action land in place; the rest is defaults.
TEST_F(CombinationFile, OldLayoutIsConverted) {
  for (uint32_t format : {1u, 608u}) {
    SCOPED_TRACE(format);
    SetUp();
    // The old layout holds 8 bytes per combination, so 1280 bytes for 160 of them.
    std::vector<uint8_t> old(1280);
    for (int i = 0; i < 160; i++)
      for (int b = 0; b < 8; b++) old[8 * i + b] = static_cast<uint8_t>(i + 10 * b + 1);
    RecordFileHeader h{0x20010507, format, 0x12348765, 8};
    Write(FILE_PATH, &h, old);
    EXPECT_EQ(Load(), "NRV.CMB act. Version, Date:20010507\n\rUpdate NRV.CMB(1)\n\r'NRV.CMB' Updated\n\r");
    for (int i = 0; i < 160; i++) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&nrv_work.combinations[i]);
      // The first seven old bytes land in place, and the eighth becomes the output action.
      for (int b = 0; b < 7; b++) EXPECT_EQ(bytes[b], old[8 * i + b]) << i << "/" << b;
      EXPECT_EQ(nrv_work.combinations[i].output_action, old[8 * i + 7]) << i;
      for (const CombinationCondition* cond : {&nrv_work.combinations[i].condition3, &nrv_work.combinations[i].condition4}) {
        EXPECT_EQ(cond->unit, 0);
        EXPECT_EQ(cond->state, 4);
      }
      EXPECT_EQ(nrv_work.combinations[i].operator_34 | nrv_work.combinations[i].operator_pairs, 0);
      EXPECT_EQ(nrv_work.combinations[i].word, 0);
    }
    Expect_Server_Defaults();
    Expect_Current_File();
  }
}

// Group 0..3: one unit's 40 combinations and nothing else; 10: logic and
// servers only.
TEST_F(CombinationFile, DefaultsOfAGroupTouchOnlyThatGroup) {
  for (uint8_t group : {0, 1, 2, 3, 10}) {
    SCOPED_TRACE(static_cast<int>(group));
    Fill(nrv_work.combinations, sizeof nrv_work.combinations, 0x5A);
    Fill(nrv_work.combination_logic, sizeof nrv_work.combination_logic, 0x5A);
    Fill(nrv_work.shutdown_servers, sizeof nrv_work.shutdown_servers, 0x5A);
    Set_Combination_Defaults(group);
    // Groups 0..3 cover combinations 40*group to 40*group+39 (group 2 is 80..119); group 10 covers
    // none.
    const int first = group < 4 ? 40 * group : 0, count = group < 4 ? 40 : 0;
    Expect_Defaults(first, count);
    for (int i = 0; i < 160; i++) {
      if (i >= first && i < first + count) continue;
      EXPECT_EQ(nrv_work.combinations[i].condition1.unit, 0x5A) << i;
      EXPECT_EQ(nrv_work.combinations[i].word, 0x5A5A) << i;
    }
    if (group == 10) {
      Expect_Server_Defaults();
    } else {
      EXPECT_EQ(nrv_work.combination_logic[3].output_action, 0x5A);
      EXPECT_EQ(nrv_work.shutdown_servers[2][4].port, 0x5A5A);
    }
  }
}

TEST_F(CombinationFile, ListingThatCannotBeCreatedIsReportedAndSkipped) {
  // Without the download directory, neither listing can be created. The directory is made again at
  // the end for later cases.
  ASSERT_EQ(system("rm -rf /home/nrv/download"), 0);
  testing::internal::CaptureStdout();
  Write_Combination_Listing();
  Write_Shutdown_Listing();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\rcombination.log Missing\n\n\rsd_combination.log Missing\n");
  ASSERT_EQ(mkdir("/home/nrv/download", 0777), 0);
}

TEST_F(CombinationFile, DownloadCopyFollowsTheRecordFile) {
  testing::internal::CaptureStdout();
  Load_Combinations();
  testing::internal::GetCapturedStdout();
  nrv_work.combinations[5].condition1.unit = 2;
  testing::internal::CaptureStdout();
  Save_Combinations();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Read_File(COMBINATION_FILE_COPY), Read_File(FILE_PATH));
  // A record file that is gone leaves the last copy as it was.
  std::string copy = Read_File(COMBINATION_FILE_COPY);
  unlink(FILE_PATH);
  // With the record file gone, the copy step returns false and leaves the old copy untouched.
  EXPECT_FALSE(Copy_Combination_File());
  EXPECT_EQ(Read_File(COMBINATION_FILE_COPY), copy);
}

// Damaged and foreign files of every length: the loader never reads past its
// tables, always ends with a current file or the one it took, and leaves
// server texts that end inside their room.
TEST_F(CombinationFile, RandomFilesLoadSafely) {
  // The fixed seed makes the 200 rounds the same on every run.
  std::mt19937 rng(20080508);
  const uint32_t dates[] = {0x20080508, 0x20010507, 0x20110101};
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    // The date is one of three known codes, the format is 608 half the time, and the magic word is
    // the expected one seven times in eight. The record size is random.
    RecordFileHeader h{dates[rng() % 3], rng() % 2 ? 608u : static_cast<uint32_t>(rng()),
                       rng() % 8 ? 0x12348765u : static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng())};
    std::vector<uint8_t> body(rng() % 5200);
    for (uint8_t& b : body) b = static_cast<uint8_t>(rng());
    // One round in four writes fewer than 16 bytes and no header at all.
    if (rng() % 4 == 0) {
      body.resize(rng() % 16);
      Write(FILE_PATH, nullptr, body);
    } else {
      Write(FILE_PATH, &h, body);
    }
    const std::string before = Read_File(FILE_PATH);
    Load();
    const std::string after = Read_File(FILE_PATH);
    // A file that changed must be a whole current one; otherwise the loader took it unchanged.
    if (after != before) Expect_Current_File();
    EXPECT_TRUE(after == before || after.size() == FILE_SIZE);
    for (auto& group : nrv_work.shutdown_servers) {
      for (const ShutdownServer& s : group) {
        ASSERT_NE(memchr(s.name, 0, sizeof s.name), nullptr);
        ASSERT_NE(memchr(s.address, 0, sizeof s.address), nullptr);
      }
    }
  }
}

}  // namespace
