// The common record-file reader and writer: status words, the header checks,
// and saves that never leave a half-written file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "daemon/records/record_file.h"

namespace {

// The reader's own header values: a file with a later date or another format is FS_INCOMPATIBLE,
// another magic FS_INVALID, and an earlier date still loads.
constexpr uint32_t OWN_DATE = 0x20070222;
constexpr uint32_t OWN_FORMAT = 2;
constexpr uint32_t MAGIC = 0x12345678;
// 300 is 0x012c, the last header word in the little-endian bytes checked after a save.
constexpr size_t BODY = 300;

// Each case works in its own mkdtemp folder, removed whole in TearDown, so no file and no stale
// .tmp carries over to the next case.
class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char tmpl[] = "/tmp/record_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder = tmpl;
    path = folder + "/EVENT.LOGS";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  void Put(const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector still leaves a zero-length file, the "empty" case of the table.
    if (!bytes.empty()) {
      ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    fclose(f);
  }
  std::vector<uint8_t> Get(const std::string& name) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(name.c_str(), "rb");
    // A missing file gives an empty vector, the same as an empty file; the .tmp checks pair it
    // with stat for that reason.
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return bytes;
  }
  // The header always states BODY whatever body follows, so a body of BODY - 1 gives 16 + 299
  // bytes under a header that promises 300.
  static std::vector<uint8_t> Image(uint32_t date, uint32_t format, uint32_t magic,
                                    size_t body, uint8_t fill) {
    RecordFileHeader h{date, format, magic, BODY};
    std::vector<uint8_t> bytes(sizeof h + body, fill);
    memcpy(bytes.data(), &h, sizeof h);
    return bytes;
  }
  FileStatus Save(uint8_t fill) {
    std::vector<uint8_t> body(BODY, fill);
    RecordBlock block{body.data(), body.size()};
    return Write_Record_File(path.c_str(), "EVENT.LOGS", {OWN_DATE, OWN_FORMAT, MAGIC, BODY},
                             &block, 1, RECORD_MODE_SHARED);
  }
  // The buffer is zeroed first, so bytes the reader leaves out stay 0 and fail the comparison with
  // fill 7.
  FileStatus Load(std::vector<uint8_t>* body) {
    body->assign(BODY, 0);
    RecordBlock block{body->data(), body->size()};
    return Read_Record_File(path.c_str(), OWN_DATE, OWN_FORMAT, MAGIC, &block, 1);
  }

  std::string folder, path;
};

TEST(FileStatusWords, AreTheConsoleTexts) {
  EXPECT_STREQ(File_Status_Word(FS_OK), "");
  EXPECT_STREQ(File_Status_Word(FS_CREATION_FAILED), "creation failed");
  EXPECT_STREQ(File_Status_Word(FS_WRITE_FAILED), "write failed");
  EXPECT_STREQ(File_Status_Word(FS_MISSING), "Missing");
  EXPECT_STREQ(File_Status_Word(FS_READ_FAILED), "read failed");
  EXPECT_STREQ(File_Status_Word(FS_INVALID), "Invalid");
  EXPECT_STREQ(File_Status_Word(FS_INCOMPATIBLE), "Incompatible");
  EXPECT_STREQ(File_Status_Word(FS_UPDATED), "Updated");
  testing::internal::CaptureStdout();
  Print_File_Status("ALARM.HISTORY", FS_MISSING);
  Print_File_Status("ALARM.HISTORY", FS_OK);
  // Only the non-OK status prints; the line is the quoted name, a space, the word and "\n\r".
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "'ALARM.HISTORY' Missing\n\r");
}

// The magic is checked before date and format, a file longer than the body loads its first BODY
// bytes, and any short header or body is FS_READ_FAILED rather than a partial load.
TEST_F(RecordFile, LoadStatusTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    FileStatus status;
  };
  const Case cases[] = {
      {"as written", Image(OWN_DATE, OWN_FORMAT, MAGIC, BODY, 7), FS_OK},
      {"older date", Image(0x20010101, OWN_FORMAT, MAGIC, BODY, 7), FS_OK},
      {"longer than the body", Image(OWN_DATE, OWN_FORMAT, MAGIC, BODY + 5, 7), FS_OK},
      {"newer date", Image(OWN_DATE + 1, OWN_FORMAT, MAGIC, BODY, 7), FS_INCOMPATIBLE},
      {"other format", Image(OWN_DATE, OWN_FORMAT + 1, MAGIC, BODY, 7), FS_INCOMPATIBLE},
      {"foreign magic", Image(OWN_DATE, OWN_FORMAT, 0x12348765, BODY, 7), FS_INVALID},
      {"foreign magic wins over date", Image(OWN_DATE + 1, 9, 1, BODY, 7), FS_INVALID},
      {"short body", Image(OWN_DATE, OWN_FORMAT, MAGIC, BODY - 1, 7), FS_READ_FAILED},
      {"header only", Image(OWN_DATE, OWN_FORMAT, MAGIC, 0, 7), FS_READ_FAILED},
      {"short header", std::vector<uint8_t>(15, 0x12), FS_READ_FAILED},
      {"empty", {}, FS_READ_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.image);
    std::vector<uint8_t> body;
    EXPECT_EQ(Load(&body), c.status);
    if (c.status == FS_OK) {
      EXPECT_EQ(body, std::vector<uint8_t>(BODY, 7));
    }
  }
  unlink(path.c_str());
  std::vector<uint8_t> body;
  EXPECT_EQ(Load(&body), FS_MISSING);
}

TEST_F(RecordFile, SaveWritesHeaderAndBodyAndNoTemporaryFile) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Save(0x5a), FS_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Get(path), Image(OWN_DATE, OWN_FORMAT, MAGIC, BODY, 0x5a));
  // The 16 header bytes in little-endian order: date, format 2, magic, body length 300.
  const uint8_t le[16] = {0x22, 0x02, 0x07, 0x20, 2, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x2c, 0x01, 0, 0};
  EXPECT_EQ(memcmp(Get(path).data(), le, sizeof le), 0);
  EXPECT_TRUE(Get(path + ".tmp").empty());
  struct stat st;
  // An empty Get alone could mean an empty .tmp; stat shows there is no such file at all.
  EXPECT_NE(stat((path + ".tmp").c_str(), &st), 0);
  std::vector<uint8_t> body;
  EXPECT_EQ(Load(&body), FS_OK);
  EXPECT_EQ(body, std::vector<uint8_t>(BODY, 0x5a));
}

TEST_F(RecordFile, SaveInterruptedBeforeRenameKeepsOldFile) {
  ASSERT_EQ(Save(1), FS_OK);
  std::vector<uint8_t> body(BODY, 2);
  RecordBlock block{body.data(), body.size()};
  // Writes only the temporary file, leaving the saved file as it was.
  ASSERT_EQ(Write_Record_Temp(path.c_str(), {OWN_DATE, OWN_FORMAT, MAGIC, BODY}, &block, 1, RECORD_MODE_SHARED), FS_OK);
  // Power lost here: the old file is whole and loads.
  std::vector<uint8_t> loaded;
  EXPECT_EQ(Load(&loaded), FS_OK);
  EXPECT_EQ(loaded, std::vector<uint8_t>(BODY, 1));
  // The next save replaces the stale temporary file.
  ASSERT_EQ(Save(3), FS_OK);
  EXPECT_EQ(Load(&loaded), FS_OK);
  EXPECT_EQ(loaded, std::vector<uint8_t>(BODY, 3));
}

TEST_F(RecordFile, FailedWriteLeavesOldFileWhole) {
  ASSERT_EQ(Save(1), FS_OK);
  // A full flash: the child may write only 100 bytes.
  fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // child, so Save can report it.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit skips the child's exit handlers and destructors; the exit code alone carries whether
    // Save returned FS_WRITE_FAILED.
    _exit(Save(2) == FS_WRITE_FAILED ? 0 : 1);
  }
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<uint8_t> loaded;
  EXPECT_EQ(Load(&loaded), FS_OK);
  EXPECT_EQ(loaded, std::vector<uint8_t>(BODY, 1));
  struct stat st;
  // The failed save leaves no temporary file behind.
  EXPECT_NE(stat((path + ".tmp").c_str(), &st), 0);
}

TEST_F(RecordFile, SaveIntoMissingFolderIsCreationFailed) {
  path = folder + "/gone/EVENT.LOGS";
  testing::internal::CaptureStdout();
  EXPECT_EQ(Save(1), FS_CREATION_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "'EVENT.LOGS' creation failed\n\r");
}

TEST_F(RecordFile, ArbitraryFilesNeverOverrunTheBody) {
  srand(6);
  for (int round = 0; round < 300; ++round) {
    // Sizes 0 to 399 of random bytes; odd rounds of 16 bytes or more get a header that passes
    // every check but names a random length, so only the length check stands between the file and
    // the block.
    std::vector<uint8_t> bytes(static_cast<size_t>(rand() % 400));
    for (auto& b : bytes) b = static_cast<uint8_t>(rand());
    if (round % 2 && bytes.size() >= 16) {
      RecordFileHeader h{OWN_DATE, OWN_FORMAT, MAGIC, static_cast<uint32_t>(rand())};
      memcpy(bytes.data(), &h, sizeof h);
    }
    Put(bytes);
    // The block is BODY long, with 8 guard bytes of 0xee behind it that no load may touch.
    std::vector<uint8_t> body(BODY + 8, 0xee);
    RecordBlock block{body.data(), BODY};
    FileStatus s = Read_Record_File(path.c_str(), OWN_DATE, OWN_FORMAT, MAGIC, &block, 1);
    // The file exists in every round, so whatever else the reader reports, it is never FS_MISSING.
    EXPECT_NE(s, FS_MISSING);
    for (size_t i = BODY; i < body.size(); ++i) ASSERT_EQ(body[i], 0xee);
  }
}

}  // namespace
