// The pid-file reader: only a decimal number above 1 is a process to signal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "daemon/base/pid_file.h"

namespace {

class PidFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp replaces the six X's in place, so the name must be a writable array, and the file it
    // creates exists but is empty.
    char name[] = "/tmp/pid_file_test.XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // Only the path is kept; Put reopens the file for each write.
    close(fd);
    path = name;
  }
  // The missing-file case has already removed the file, so this unlink then simply fails and its
  // result is ignored.
  void TearDown() override { unlink(path.c_str()); }
  void Put(const std::string& bytes) {
    // "wb" truncates, so each case fully replaces the bytes of the one before.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string path;
};

TEST_F(PidFile, TakesOnlyADecimalNumberAboveOne) {
  const struct {
    const char* content;
    int pid;
  } cases[] = {
      {"1234\n", 1234},     {"1234", 1234},         {"77 \r\n", 77},     {"2\n", 2},
      {"999999999\n", 999999999},
      {"", 0},              {"\n", 0},              {"0\n", 0},          {"1\n", 0},
      {"-1\n", 0},          {" 12\n", 0},           {"12abc\n", 0},      {"0x1F\n", 0},
      {"+5\n", 0},          {"1234567890\n", 0},    {"99999999999999999999\n", 0},
      {"12 34\n", 0},       {"abc\n", 0},
  };
  for (const auto& c : cases) {
    Put(c.content);
    // On failure the content is shown in quotes so that blanks and line ends are visible.
    EXPECT_EQ(Read_Pid_File(path.c_str()), c.pid) << '"' << c.content << '"';
  }
}

TEST_F(PidFile, MissingFileIsNoProcess) {
  unlink(path.c_str());
  EXPECT_EQ(Read_Pid_File(path.c_str()), 0);
}

// Whatever the file holds, the answer is 0 or a pid above 1.
TEST_F(PidFile, RandomContentNeverGivesZeroOneOrNegative) {
  // A fixed seed makes all 2000 rounds repeatable.
  std::mt19937 rng(6);
  // The explicit \0 is a real choice: sizeof minus one drops only the literal's terminator,
  // leaving 18 characters including a NUL byte.
  const char alphabet[] = "0123456789 -+\n\r\tx\0";
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 15, so empty files are drawn too.
    std::string s(rng() % 16, '\0');
    for (char& c : s) c = alphabet[rng() % (sizeof alphabet - 1)];
    Put(s);
    int pid = Read_Pid_File(path.c_str());
    EXPECT_TRUE(pid == 0 || pid > 1) << pid;
  }
}

}  // namespace
