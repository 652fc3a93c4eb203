// The mgetty argument vector in each mode, from command lines with and
// without "-r" and with it in any place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ttyguard/mgetty_args.h"

namespace {

struct Case {
  std::vector<std::string> line;  // the supervisor's arguments after its name
  int start_mode;
  int r_index;
  const char* modem;   // built in TTY_MODEM (TTY_STOPPED builds the same)
  const char* direct;  // built in TTY_DIRECT
};

std::string Built(const std::vector<std::string>& line, int mode) {
  std::vector<char*> argv{const_cast<char*>("ttyguard")};
  for (const std::string& a : line) argv.push_back(const_cast<char*>(a.c_str()));
  int argc = static_cast<int>(argv.size());
  int r_index = 0;
  Start_Mode(argc, argv.data(), &r_index);
  // One spare entry beyond the promised argc + 2 must stay untouched.
  std::vector<const char*> args(static_cast<size_t>(argc) + 3, "unused");
  Build_Args(argc, argv.data(), r_index, mode, args.data());
  EXPECT_STREQ(args[static_cast<size_t>(argc) + 2], "unused");
  std::string text;
  for (size_t i = 0; args[i]; i++) text += (i ? " " : "") + std::string(args[i]);
  return text;
}

TEST(MgettyArgs, EachModeFromEachCommandLine) {
  const Case cases[] = {
      {{"-s", "38400", "ttyS1"}, TTY_MODEM, 0, "mgetty -s 38400 ttyS1", "mgetty -s 38400 -r ttyS1"},
      {{"-r", "ttyS1"}, TTY_DIRECT, 1, "mgetty ttyS1", "mgetty -r ttyS1"},
      {{"-s", "38400", "-r", "ttyS1"}, TTY_DIRECT, 3, "mgetty -s 38400 ttyS1", "mgetty -s 38400 -r ttyS1"},
      {{"ttyS1"}, TTY_MODEM, 0, "mgetty ttyS1", "mgetty -r ttyS1"},
      // Only the first "-r" counts; a later one is passed on.
      {{"-r", "-rx", "ttyS1"}, TTY_DIRECT, 1, "mgetty -rx ttyS1", "mgetty -r -rx ttyS1"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("ttyguard")};
    for (const std::string& a : c.line) argv.push_back(const_cast<char*>(a.c_str()));
    int r_index = -1;
    EXPECT_EQ(Start_Mode(static_cast<int>(argv.size()), argv.data(), &r_index), c.start_mode) << c.modem;
    EXPECT_EQ(r_index, c.r_index) << c.modem;
    EXPECT_EQ(Built(c.line, TTY_MODEM), c.modem);
    EXPECT_EQ(Built(c.line, TTY_STOPPED), c.modem);
    EXPECT_EQ(Built(c.line, TTY_DIRECT), c.direct);
  }
}

}  // namespace
