// unitbus's start in a private board: a line that cannot be opened ends the
// daemon with status 1 after its messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string out;
};

// unitbus of the same build: bin/ beside this program's tests/.
std::string Unitbus_Path() {
  char self[4096];
  // readlink does not terminate its text. The returned length builds the string, and one byte of
  // the buffer is kept free.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // A bare name is the fallback when the link cannot be read.
  if (n <= 0) return "unitbus";
  std::string path(self, static_cast<size_t>(n));
  // Drops the file name and goes one directory up from the test binary's folder.
  return path.substr(0, path.rfind('/')) + "/../bin/unitbus";
}

Outcome Run_Unitbus() {
  std::string bin = Unitbus_Path();
  int pipefd[2];
  // A failed pipe gives status -1 and no output.
  if (pipe(pipefd) != 0) return Outcome{-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    // In the child, stdout goes into the pipe and TZ=UTC fixes the banner's date. _exit(127) runs
    // only if execl returns.
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    setenv("TZ", "UTC", 1);
    execl(bin.c_str(), "unitbus", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its write end, so read sees end of file once the child has exited.
  close(pipefd[1]);
  Outcome r{0, ""};
  char buf[512];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  // waitpid fills status for the WIFEXITED and WEXITSTATUS checks.
  waitpid(pid, &r.status, 0);
  return r;
}

const char* BANNER = "\runitbus, Version: V2.93.01, Build Date: Thu Mar 15 15:19:39 2012\r\n";

}  // namespace

TEST(UnitbusStart, NoLinesAtAll) {
  Outcome r = Run_Unitbus();
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  // Each of the four ports is reported in the daemon's order, then the final message follows, and
  // the daemon exits with 1.
  EXPECT_EQ(r.out, std::string(BANNER) +
                       "Error in 'open' [ttyS5]\n"
                       "Error in 'open' [ttyS6]\n"
                       "Error in 'open' [ttyS2]\n"
                       "Error in 'open' [ttyS3]\n"
                       "opening 'tty' failed [0]\n");
}

TEST(UnitbusStart, OneLineMissing) {
  int keep[3][2];
  const char* ports[3] = {"/dev/ttyS5", "/dev/ttyS2", "/dev/ttyS3"};
  for (int i = 0; i < 3; i++) {
    char name[64];
    ASSERT_EQ(openpty(&keep[i][0], &keep[i][1], name, nullptr, nullptr), 0);
    // Any leftover link is removed first, so that symlink cannot fail on an existing name.
    unlink(ports[i]);
    ASSERT_EQ(symlink(name, ports[i]), 0) << ports[i];
  }
  Outcome r = Run_Unitbus();
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  // Only ttyS6 has no pty behind it, so its open is the only one reported, yet the daemon still
  // ends with status 1.
  EXPECT_EQ(r.out, std::string(BANNER) + "Error in 'open' [ttyS6]\nopening 'tty' failed [13]\n");
  // The pty ends stay open until the daemon has ended.
  for (auto& k : keep) close(k[0]), close(k[1]);
}
