// NRV.CFG tests in a private board: the file lies in /home/hb2 and the
// daemon names it relative to its working directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/shm.h"
#include "daemon/records/config_file.h"
#include "daemon/records/record_saves.h"
#include "daemon/base/shared_copy.h"

namespace config_test {

constexpr char FILE_PATH[] = "/home/hb2/NRV.CFG";
constexpr size_t UNITS_SIZE = sizeof(UnitConfig) * UNIT_COUNT;
constexpr size_t BODY_SIZE = UNITS_SIZE + sizeof(GeneralSettings);
// The whole file is 33012 bytes: the header and the two regions.
static_assert(16 + BODY_SIZE == 33012);

using Bytes = std::vector<uint8_t>;

inline void Put_Word(Bytes& bytes, size_t at, uint32_t word) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  memcpy(bytes.data() + at, &word, 4);
}

inline Bytes Header(uint32_t date, uint32_t format, uint32_t magic = CONFIG_MAGIC,
                    uint32_t size = CONFIG_RECORD_SIZE_WORD) {
  Bytes h;
  Put_Word(h, 0, date);
  Put_Word(h, 4, format);
  Put_Word(h, 8, magic);
  Put_Word(h, 12, size);
  return h;
}

inline void Write_File(const Bytes& bytes) {
  FILE* f = fopen(FILE_PATH, "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) {
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  fclose(f);
}

inline Bytes Read_File() {
  Bytes bytes;
  FILE* f = fopen(FILE_PATH, "rb");
  if (!f) return bytes;
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return bytes;
}

inline Bytes Working_Body() {
  Bytes body(BODY_SIZE);
  memcpy(body.data(), nrv_work.unit_config, UNITS_SIZE);
  memcpy(body.data() + UNITS_SIZE, &nrv_work.general_settings, sizeof(GeneralSettings));
  return body;
}

inline ino_t File_Inode() {
  struct stat st;
  return stat(FILE_PATH, &st) == 0 ? st.st_ino : 0;
}

class ConfigBoard : public ::testing::Test {
 protected:
  // A save tells the pages through the segment which files it owes.
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    ASSERT_EQ(chdir("/home/hb2"), 0);
    unlink(FILE_PATH);
    memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
    memset(&nrv_work.general_settings, 0, sizeof nrv_work.general_settings);
    Find_Lost_Markers();
  }
  void TearDown() override { Shm_Remove(); }

  static std::string Load() {
    testing::internal::CaptureStdout();
    Load_Config();
    return testing::internal::GetCapturedStdout();
  }

  // The file as the loader leaves it after any status: the current header
  // and exactly the working copies.
  static void Expect_Current_File() {
    Bytes file = Read_File();
    ASSERT_EQ(file.size(), 16 + BODY_SIZE);
    Bytes header(file.begin(), file.begin() + 16);
    EXPECT_EQ(header, Header(0x20100302, 23, 0x43219877, 8696));
    EXPECT_TRUE(Bytes(file.begin() + 16, file.end()) == Working_Body()) << "body differs from the working copies";
  }
};

}  // namespace config_test
