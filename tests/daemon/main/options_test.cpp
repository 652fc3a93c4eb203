// The option file: keys, values, limits, comments and the missing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "daemon/main/options.h"
#include "daemon/base/shared_copy.h"

namespace {

// The file Read_Option_File reads; each case overwrites it, and the last test deletes it to reach
// the missing-file path.
const char* const OPTION_PATH = "/home/nrv/upload/options.nrv";

// Writes the text as the whole option file, then reads it with stdout captured. It expects a
// return of 1, meaning the file was found, and returns what was printed to the console. If the
// file cannot be opened, it returns "" after a failed expectation.
std::string Read_With(const std::string& text) {
  FILE* f = fopen(OPTION_PATH, "w");
  EXPECT_NE(f, nullptr);
  if (!f) return "";
  fputs(text.c_str(), f);
  fclose(f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read_Option_File(), 1);
  return testing::internal::GetCapturedStdout();
}

// Reads one byte of system_state by offset, so each table row can name its option field with
// offsetof.
uint8_t Byte(size_t offset) { return reinterpret_cast<const uint8_t*>(&nrv_work.system_state)[offset]; }

TEST(Options, KeysValuesAndLimits) {
  // The value keeps only the low byte first and is then limited: 300 becomes 44 (300 − 256), which
  // stays under the eight-eyes limit, while 200 and 121 are capped to 120.
  const struct {
    const char* text;
    size_t offset;
    uint8_t value;
    const char* line;  // the console line, "" for none
  } cases[] = {
      {"access_eight_eyes = 200\n", offsetof(SystemState, access_eight_eyes), 120, "Opt 1 [access_eight_eyes = 120]\n"},
      {"eight_eyes_se=121\n", offsetof(SystemState, eight_eyes_se), 120, "Opt 4 [eight_eyes_se = 120]\n"},
      {"kaba_mpr = 300\n", offsetof(SystemState, kaba_mpr), 44, "Opt 2 [kaba_mpr = 44]\n"},
      {"access_eight_eyes = 300\n", offsetof(SystemState, access_eight_eyes), 44, "Opt 1 [access_eight_eyes = 44]\n"},
      // 20 nines: the low byte of the number, without overflowing 64 bits.
      {"code_all_traps = 99999999999999999999\n", offsetof(SystemState, code_all_traps), 255, "Opt 3 [code_all_traps = 255]\n"},
      {"display_no_ip = 1\n", offsetof(SystemState, display_no_ip), 1, ""},
      {"access_ec = \n", offsetof(SystemState, access_ec), 0, "Opt 7 [access_ec = 0]\n"},
      // Blanks and signs are skipped, digits anywhere after "=" count...
      {"  qel_ravid\t= 7 ; 8\n", offsetof(SystemState, qel_ravid), 78, "Opt 9 [qel_ravid = 78]\n"},
      // ...and letters after the value belong to the key.
      {"access_ec = 1 on\n", offsetof(SystemState, access_ec), 0, ""},
      {"# access_vud = 1\n", offsetof(SystemState, access_vud), 0, ""},
      {"; access_vud = 1\n", offsetof(SystemState, access_vud), 0, ""},
      {"access_vud = 1\r\n", offsetof(SystemState, access_vud), 1, "Opt 6 [access_vud = 1]\n"},
      {"unknown_key = 1\n", offsetof(SystemState, access_vud), 0, ""},
      // A key of 51 characters ends the line's scan at 50: no key matches.
      {"zu_zizadore_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa = 1\n", offsetof(SystemState, zu_zizadore), 0, ""},
  };
  for (const auto& c : cases) {
    // The 9 is never expected back: rows that do not set access_vud expect 0, so every read must
    // clear the options before it parses.
    nrv_work.system_state.access_vud = 9;
    EXPECT_EQ(Read_With(c.text), c.line) << c.text;
    EXPECT_EQ(Byte(c.offset), c.value) << c.text;
  }
}

TEST(Options, FeigSetsBothReaderBytesAndEveryReadStartsClear) {
  // Only feig_rfid is set among the reader keys, yet kaba_mpr must read 1 as well.
  Read_With("alarmrelay_no_warning=1\nfeig_rfid = 1\naccess_vud=1\nzu_zizadore=1\n");
  const SystemState& s = nrv_work.system_state;
  EXPECT_EQ(s.feig_rfid, 1);
  EXPECT_EQ(s.kaba_mpr, 1);
  EXPECT_EQ(s.alarmrelay_no_warning, 1);
  EXPECT_EQ(s.access_vud, 1);
  EXPECT_EQ(s.zu_zizadore, 1);
  // The 7s must be gone after the next read, so the clearing covers the reserved bytes too.
  memset(nrv_work.system_state.options_reserved, 7, sizeof nrv_work.system_state.options_reserved);
  Read_With("access_ec=1\n");
  EXPECT_EQ(s.feig_rfid, 0);
  EXPECT_EQ(s.kaba_mpr, 0);
  EXPECT_EQ(s.access_ec, 1);
  for (uint8_t b : s.options_reserved) EXPECT_EQ(b, 0);
}

TEST(Options, AMissingFileLeavesEveryOptionOff) {
  Read_With("access_ec=1\nkaba_mpr=2\n");
  // The previous read left access_ec and kaba_mpr set; with the file gone, the read returns 0 and
  // must still clear them.
  unlink(OPTION_PATH);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read_Option_File(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\rNo Options..\n");
  for (size_t i = offsetof(SystemState, display_no_ip); i < offsetof(SystemState, display_no_ip) + 20; i++)
    EXPECT_EQ(Byte(i), 0) << i;
}

}  // namespace
