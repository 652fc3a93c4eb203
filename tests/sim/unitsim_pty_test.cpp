// unitsim as unitbus meets it: the ports of the board, answers over the
// pseudo-terminals, `unitsim set` while it runs and the request log.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "sim/unitsim/sim_frame.h"
#include "tests/test_files.h"

// The environment handed to each spawned unitsim.
extern char** environ;

namespace {

// Unit 1 answers at /dev/ttyS5 and unit 2 at /dev/ttyS6. Serials 300 and 301 appear in answers as
// 012C and 012D, and sensor values 215 and 40 as +00D7 and +0028.
const char* const scenario_text =
    "unit 1\nname Pty-1\nserial 300\npace instant\nsensor 0x11 + 215\noutput 0xC1 D 0\n"
    "unit 2\nserial 301\nsensor 0x13 + 40\n";

// Starts args[0] by path, since posix_spawn does no PATH search. Without waiting it returns the
// pid; with waiting it returns the exit status, or -1 when the spawn fails or the child did not
// exit normally.
int Spawn(const std::vector<std::string>& args, bool wait_for_it) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (!wait_for_it) return pid;
  int status;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `unitsim set` with the words and returns its exit status: 0 when the change was taken, 1
// when it was refused, as the tests below expect.
int Set(const std::vector<std::string>& words) {
  std::vector<std::string> args = {UNITSIM_BIN, "set"};
  args.insert(args.end(), words.begin(), words.end());
  return Spawn(args, true);
}

class UnitsimPty : public ::testing::Test {
 protected:
  // Each test starts its own unitsim on a freshly written scenario and waits for
  // /var/run/unitsim.ctl before opening unit 1's port.
  void SetUp() override {
    std::ofstream("/tmp/pty.scn") << scenario_text;
    sim_ = Spawn({UNITSIM_BIN, "/tmp/pty.scn"}, false);
    ASSERT_GT(sim_, 0);
    struct stat st;
    // Polls every 10 ms, 5 s in all, scaled by Hang_Factor().
    for (int i = 0; i < 500 * Hang_Factor() && stat("/var/run/unitsim.ctl", &st) != 0; i++) usleep(10000);
    ASSERT_EQ(stat("/var/run/unitsim.ctl", &st), 0) << "unitsim did not start";
    fd_ = Open_Port("/dev/ttyS5");
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    // sim_ is -1 once a test has reaped the process itself, so it is not signalled twice.
    if (sim_ > 0) {
      kill(sim_, SIGTERM);
      waitpid(sim_, nullptr, 0);
    }
  }

  // Opened and set up the way unitbus does.
  static int Open_Port(const char* path) {
    // Non-blocking so that Exchange's inner read loop stops once the line is drained. O_NOCTTY
    // keeps the pseudo-terminal from becoming the test's controlling terminal.
    int fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    cfmakeraw(&t);
    t.c_iflag = IGNPAR;
    t.c_oflag = 0;
    t.c_cflag = B19200 | CS8 | CREAD | CLOCAL;
    // Raw 19200 baud, 8 bits, no parity, one stop bit; VMIN 1 with VTIME 0 returns any single
    // byte.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // Drops bytes left from an earlier test on this port before the new settings apply.
    tcflush(fd, TCIFLUSH);
    tcflush(fd, TCOFLUSH);
    if (tcsetattr(fd, TCSANOW, &t) < 0) return -1;
    return fd;
  }

  // Sends a request and returns the first frame body that comes back within
  // wait_ms; "" when none does.
  static std::string Exchange(int fd, const std::string& body, int wait_ms = 2000) {
    std::string frame = Sim_Frame(body);
    if (write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return "!write";
    SimRx rx;
    pollfd p{fd, POLLIN, 0};
    // Each poll waits up to wait_ms afresh, so a line that keeps sending can stretch the wait. The
    // first complete frame wins, and any other receiver result returns "!bad" at once.
    while (poll(&p, 1, wait_ms) > 0) {
      char c;
      while (read(fd, &c, 1) == 1) {
        std::string got;
        SimRxResult r = Sim_Rx_Byte(&rx, c, &got);
        if (r == SIM_RX_FRAME) return got;
        if (r != SIM_RX_NONE) return "!bad";
      }
    }
    return "";
  }

  // The pid of the running unitsim, or -1 when there is none.
  pid_t sim_ = -1;
  int fd_ = -1;
};

TEST_F(UnitsimPty, AnswersAtTheBoardPorts) {
  for (const char* port : {"/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS2", "/dev/ttyS3"}) {
    char target[64] = {};
    // readlink does not terminate the target; the zeroed buffer and the size minus one keep it a C
    // string.
    ASSERT_GT(readlink(port, target, sizeof target - 1), 0) << port;
    // rfind at position 0 is a prefix test: each board port must be a link into /dev/pts.
    EXPECT_EQ(std::string(target).rfind("/dev/pts/", 0), 0u) << port;
  }
  // Unit 1 is no power unit, so a module request gets the plain "d".
  EXPECT_EQ(Exchange(fd_, "I01"), "d");
  EXPECT_EQ(Exchange(fd_, "L"), "lA10Pty-1     012C010101");
  EXPECT_EQ(Exchange(fd_, "V"), "v012C010111+00D7");
  EXPECT_EQ(Exchange(fd_, "P"), "p012C0101C1D00000000");

  int other = Open_Port("/dev/ttyS6");
  ASSERT_GE(other, 0);
  EXPECT_EQ(Exchange(other, "V"), "v012D010113+0028");
  close(other);
  // No unit on the line of unit 3.
  int empty = Open_Port("/dev/ttyS2");
  ASSERT_GE(empty, 0);
  // /dev/ttyS2 exists although no unit 3 is declared; 300 ms is enough to show silence.
  EXPECT_EQ(Exchange(empty, "L", 300), "");
  close(empty);
}

// The request log, one entry a line: "SECONDS UNIT DIR REST".
struct LogLine {
  // rest keeps the space that follows DIR, so it reads like " V56".
  double t;
  int unit;
  std::string dir, rest;
};
// Reads the whole log as unitsim has written it so far. A line without three leading fields fails
// the test but is still kept.
std::vector<LogLine> Log_Lines() {
  std::istringstream text(Read_File("/board/log/unitsim"));
  std::vector<LogLine> lines;
  std::string line;
  while (std::getline(text, line)) {
    std::istringstream in(line);
    LogLine l;
    EXPECT_TRUE(in >> l.t >> l.unit >> l.dir) << line;
    std::getline(in, l.rest);
    lines.push_back(l);
  }
  return lines;
}

// Uses the same clock as the log's stamps, so before and after bracket every entry.
double Monotonic_Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST_F(UnitsimPty, SetChangesTheRunningUnit) {
  double before = Monotonic_Seconds();
  // Settings after a comma apply to the same unit in one call. 450 shows as +01C2 and state 3 as
  // 03.
  EXPECT_EQ(Set({"1", "value", "1", "450", ",", "state", "3"}), 0);
  EXPECT_EQ(Exchange(fd_, "V"), "v012C030111+01C2");
  // A silent unit takes requests but answers none.
  EXPECT_EQ(Set({"1", "silent", "on"}), 0);
  EXPECT_EQ(Exchange(fd_, "V", 300), "");
  EXPECT_EQ(Set({"1", "silent", "off", ",", "type", "4", ",", "serial", "0x1234"}), 0);
  // Type 4 changes the type letter of "L" to C.
  EXPECT_EQ(Exchange(fd_, "L").substr(0, 2), "lC");
  EXPECT_EQ(Exchange(fd_, "V").substr(1, 4), "1234");
  // A bad setting changes nothing, not even the good ones before it.
  EXPECT_EQ(Set({"1", "serial", "7", ",", "colour", "blue"}), 1);
  // There is no unit 9, so the call is refused.
  EXPECT_EQ(Set({"9", "serial", "7"}), 1);
  EXPECT_EQ(Exchange(fd_, "V").substr(1, 4), "1234");
  // bad_checksum 1 spoils only the next answer, which the receiver reports as !bad; the answer
  // after it is whole again.
  EXPECT_EQ(Set({"1", "bad_checksum", "1"}), 0);
  EXPECT_EQ(Exchange(fd_, "V"), "!bad");
  EXPECT_EQ(Exchange(fd_, "V").substr(0, 1), "v");
  // Each change taken is logged as given, on the clock the other programs'
  // stage times use; refused ones are not.
  double after = Monotonic_Seconds();
  std::vector<std::string> sets;
  for (const LogLine& l : Log_Lines()) {
    EXPECT_GE(l.t, before) << l.dir << l.rest;
    EXPECT_LE(l.t, after) << l.dir << l.rest;
    if (l.dir == "set") sets.push_back(std::to_string(l.unit) + l.rest);
  }
  EXPECT_EQ(sets, (std::vector<std::string>{"1 value 1 450 , state 3", "1 silent on",
                                            "1 silent off , type 4 , serial 0x1234", "1 bad_checksum 1"}));
}

TEST_F(UnitsimPty, LogsEveryFrameReceived) {
  Exchange(fd_, "V");
  // The checksum of "V" is 56, so 57 is wrong. The frame is logged but gets no answer.
  std::string bad = "\x02V57\x03";
  ASSERT_EQ(write(fd_, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
  Exchange(fd_, "S3");
  std::vector<std::string> rx;
  for (const LogLine& l : Log_Lines()) {
    EXPECT_EQ(l.unit, 1) << l.dir << l.rest;
    if (l.dir == "rx") rx.push_back(l.rest);
  }
  // Each received frame is logged with its checksum digits, and a bad one is marked !checksum.
  EXPECT_EQ(rx, (std::vector<std::string>{" V56", " V57 !checksum", " S360"}));
}

TEST_F(UnitsimPty, EndsCleanly) {
  kill(sim_, SIGTERM);
  int status;
  ASSERT_EQ(waitpid(sim_, &status, 0), sim_);
  // The process is already reaped here, so TearDown must not kill or wait again.
  sim_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct stat st;
  // On exit unitsim removes the port links and its control file, after which `set` has nothing to
  // reach.
  EXPECT_NE(lstat("/dev/ttyS5", &st), 0);
  EXPECT_NE(lstat("/var/run/unitsim.ctl", &st), 0);
  EXPECT_EQ(Set({"1", "serial", "7"}), 1);
}

}  // namespace
