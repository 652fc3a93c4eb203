// Outside programs in a private board: settings reach a program as one word
// of its argument vector and never through a shell; bad addresses are skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "daemon/base/run_command.h"
#include "tests/test_files.h"

namespace {

std::string Calls() { return Read_File("/board/log/calls"); }

void Wait_For(pid_t pid) {
  ASSERT_GT(pid, 0);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
}

class RunCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir("/home/hb2"), 0);
    FILE* f = fopen("/board/log/calls", "w");
    if (f) fclose(f);
  }
};

TEST(DottedQuad, OnlyFourDecimalGroupsPass) {
  const struct {
    const char* text;
    int valid;
  } cases[] = {
      {"10.0.0.1", 1},     {"0.0.0.0", 1},          {"255.255.255.255", 1}, {"1.2.3", 0},
      {"1.2.3.4.", 0},     {"1.2.3.256", 0},        {"1.2.3.4.5", 0},       {"", 0},
      {"1.2.3.4;reboot", 0}, {"$(reboot)", 0},      {" 1.2.3.4", 0},        {"1.2.3.4 -c 9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Is_Dotted_Quad(c.text), c.valid) << c.text;
}

TEST_F(RunCommand, PingScriptGetsTheAddressAsOneArgument) {
  ASSERT_EQ(Run_Ping_Script("10.0.0.1", nullptr), 0);
  for (int tries = 0; tries < 3000 && !Lane_Idle(LANE_MAINT); ++tries) {
    Reap_Children();
    usleep(10000);
  }
  EXPECT_EQ(Calls(), "ping.sh 10.0.0.1\n");
}

TEST_F(RunCommand, AddressThatIsNoDottedQuadIsSkipped) {
  for (const char* text : {"10.0.0.1;/sbin/reboot", "$(/sbin/reboot)", "`/sbin/reboot`", "10.0.0.1 && reboot"}) {
    EXPECT_EQ(Run_Ping_Script(text, nullptr), -1) << text;
  }
  EXPECT_EQ(Calls(), "");
}

TEST_F(RunCommand, ArgumentsWithShellCharactersStayWords) {
  const char* const argv[] = {"./snmpd", "-l", "a b;$(reboot)", nullptr};
  Wait_For(Run_Program(argv));
  EXPECT_EQ(Calls(), "snmpd -l a\\ b\\;\\$\\(reboot\\)\n");
}

TEST_F(RunCommand, EndedChildrenAreCollectedWithoutWaiting) {
  const char* const argv[] = {"/bin/sleep", "30", nullptr};
  pid_t slow = Run_Program(argv);
  ASSERT_GT(slow, 0);
  const char* const quick[] = {"./ping.sh", "1.2.3.4", nullptr};
  pid_t done = Run_Program(quick);
  ASSERT_GT(done, 0);
  // The quick one ends; collecting it must not wait for the slow one (the
  // limit only guards against a hang: the stand-in starts slowly on a busy machine).
  for (int i = 0; i < 200 * Hang_Factor() && kill(done, 0) == 0; i++) {
    Reap_Children();
    usleep(10000);
  }
  EXPECT_NE(kill(done, 0), 0) << "ended child not collected";
  EXPECT_EQ(kill(slow, 0), 0);
  kill(slow, SIGKILL);
  Wait_For(slow);
}

int chain_status = -2;
void Note_Status(int status) { chain_status = status; }

// The pass asks the kernel only while children are out; one waited for
// elsewhere must not stop the collection of later ones.
TEST_F(RunCommand, ChainMovesOnAfterAChildWasWaitedForElsewhere) {
  const char* const quick[] = {"./ping.sh", "1.2.3.4", nullptr};
  Wait_For(Run_Program(quick));
  Reap_Children();
  chain_status = -2;
  ASSERT_EQ(Queue_Program(LANE_MAINT, quick, Note_Status), 0);
  for (int i = 0; i < 500 * Hang_Factor() && chain_status == -2; i++) {
    Reap_Children();
    usleep(10000);
  }
  EXPECT_EQ(chain_status, 0) << "ended step not collected";
  EXPECT_TRUE(Lane_Idle(LANE_MAINT));
}

}  // namespace
