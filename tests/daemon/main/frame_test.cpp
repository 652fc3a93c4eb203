// The daemon frame's logic that needs no devices: the command line, the
// version texts, the slow-task rotation and the quit conditions.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "daemon/main/daemon.h"
#include "daemon/base/shared_copy.h"
#include "daemon/main/version_banner.h"

namespace {

TEST(Frame, CommandLineChoosesGenerationAndVersion) {
  const struct {
    std::vector<const char*> args;
    uint8_t generation;
    const char* version;
  } cases[] = {
      {{"nrv_main", "2"}, 2, "V5.95.00"},
      {{"nrv_main", "2x"}, 2, "V5.95.00"},
      {{"nrv_main"}, 1, "V2.95.00"},
      {{"nrv_main", "1"}, 1, "V2.95.00"},
      {{"nrv_main", "2", "3"}, 1, "V2.95.00"},
      {{"nrv_main", ""}, 1, "V2.95.00"},
      {{"nrv_main", "x2"}, 1, "V2.95.00"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = c.args;
    argv.push_back(nullptr);
    uint8_t generation = Hardware_Generation(static_cast<int>(c.args.size()), argv.data());
    EXPECT_EQ(generation, c.generation) << c.args.size() << " arguments";
    EXPECT_STREQ(Daemon_Version_Text(generation), c.version);
  }
}

TEST(Frame, ImportTaskRunsOnTheSixthPassAndThenEveryFifteenth) {
  slow_task_index = 0;
  std::vector<int> passes_with_task_5;
  for (int pass = 1; pass <= 50; pass++) {
    uint8_t index = Next_Periodic_Task();
    ASSERT_LT(index, 15);
    if (index == 5) passes_with_task_5.push_back(pass);
  }
  EXPECT_EQ(passes_with_task_5, (std::vector<int>{6, 21, 36}));
}

TEST(Frame, EveryTaskOnceInFifteenPasses) {
  slow_task_index = 0;
  int seen[15] = {};
  for (int pass = 0; pass < 15 * 4; pass++) seen[Next_Periodic_Task()]++;
  for (int i = 0; i < 15; i++) EXPECT_EQ(seen[i], 4) << i;
}

// A stop signal ends the loop like the quit byte; neither lives in a byte that
// the next copy could overwrite.
TEST(Frame, QuitByteAndStopSignalsEndTheLoop) {
  Install_Stop_Handlers();
  nrv_work.system_state.quit_request = 0;
  EXPECT_EQ(Quit_Requested(), 0);
  nrv_work.system_state.quit_request = 1;
  EXPECT_NE(Quit_Requested(), 0);
  nrv_work.system_state.quit_request = 0;
  raise(SIGTERM);
  EXPECT_NE(Quit_Requested(), 0);
}

}  // namespace
