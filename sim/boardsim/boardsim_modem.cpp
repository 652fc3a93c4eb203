/*
 * Simulates the board's modem on a pseudo-terminal. Modem_Start makes the pseudo-terminal, links
 * /dev/ttyS1 to its slave, creates the request FIFO and the log, and forks a child that runs Serve
 * for as long as the calling process lives. Serve gathers the bytes from the line into lines, logs
 * each and answers "OK" to AT commands, and passes bytes from the FIFO, written by Modem_Command,
 * onto the line. Modem_Remove deletes the link and the FIFO; Modem_Print_Log copies the log to
 * stdout.
 */
#include "sim/boardsim/boardsim_modem.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Requests of `boardsim modem` for the modem process, sent on as they are.
constexpr char MODEM_FIFO[] = "/board/boardsim/modem";

// Must run right after the failing call, since it prints errno's text.
int Modem_Fail(const char* what) {
  fprintf(stderr, "boardsim: modem: %s: %s\n", what, strerror(errno));
  return -1;
}

void Write_All(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, text, n);
    // EINTR is retried and short writes continue; any other error drops the rest of the text.
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += w;
    n -= static_cast<size_t>(w);
  }
}

// A whole line from the line's side: logged, and answered when it is a
// command ("+++" before it is the escape of a modem init string).
void Take_Line(int master, int log, const char* line, size_t n) {
  // CR LF gives an empty line between the two characters; those are neither logged nor answered.
  if (n == 0) return;
  Write_All(log, line, n);
  Write_All(log, "\n", 1);
  size_t at = 0;
  while (at < n && line[at] == '+') at++;
  // Case-insensitive: "+++ATZ" and "at" get "OK", while "+++" alone does not.
  if (n - at >= 2 && strncasecmp(line + at, "AT", 2) == 0) Write_All(master, "\r\nOK\r\n", 6);
}

[[noreturn]] void Serve(int master, int fifo, int log) {
  char line[512];
  // used lasts across reads, so a line that arrives in pieces is joined.
  size_t used = 0;
  struct pollfd fds[2] = {{master, POLLIN, 0}, {fifo, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    // An error on either descriptor ends the child.
    if ((fds[0].revents | fds[1].revents) & (POLLERR | POLLNVAL)) _exit(1);
    char buf[256];
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(master, buf, sizeof buf);
      for (ssize_t i = 0; i < n; i++) {
        if (buf[i] == '\r' || buf[i] == '\n') {
          Take_Line(master, log, line, used);
          used = 0;
        } else if (used < sizeof line) {
          line[used++] = buf[i];
        }
      }
    }
    if (fds[1].revents & POLLIN) {
      ssize_t n = read(fifo, buf, sizeof buf);
      if (n > 0) Write_All(master, buf, static_cast<size_t>(n));
    }
  }
}

}  // namespace

int Modem_Start() {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0) return Modem_Fail("pseudo-terminal");
  const char* pts = ptsname(master);
  // Held open for the life of the modem, so the master never reads a hang-up
  // while mgetty is away; raw until mgetty sets the line up itself.
  int slave = pts ? open(pts, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) return Modem_Fail("pseudo-terminal slave");
  struct termios t;
  if (tcgetattr(slave, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  struct stat st;
  // Only an old link is replaced; a real file or device at /dev/ttyS1 is left alone and start
  // fails.
  if (lstat(MODEM_LINE, &st) == 0 && !S_ISLNK(st.st_mode)) {
    errno = EEXIST;
    return Modem_Fail(MODEM_LINE);
  }
  unlink(MODEM_LINE);
  if (symlink(pts, MODEM_LINE) < 0) return Modem_Fail(MODEM_LINE);
  unlink(MODEM_FIFO);
  if (mkfifo(MODEM_FIFO, 0666) < 0) return Modem_Fail(MODEM_FIFO);
  // O_RDWR keeps a writer on the FIFO, so the open does not block and poll does not see a hang-up
  // after each Modem_Command.
  int fifo = open(MODEM_FIFO, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  int log = open(MODEM_LOG, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fifo < 0 || log < 0) return Modem_Fail(fifo < 0 ? MODEM_FIFO : MODEM_LOG);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return Modem_Fail("fork");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Covers a parent that died before prctl took effect.
    if (getppid() != parent) _exit(0);
    Serve(master, fifo, log);
  }
  // The child keeps its inherited copies, including the slave; the parent needs none of them.
  close(master);
  close(slave);
  close(fifo);
  close(log);
  return 0;
}

void Modem_Remove() {
  unlink(MODEM_LINE);
  unlink(MODEM_FIFO);
}

int Modem_Command(int argc, char** argv) {
  if (argc != 1 || strcmp(argv[0], "ring") != 0) {
    fputs("usage: boardsim modem ring\n", stderr);
    return 2;
  }
  // With no modem process holding the FIFO, the non-blocking open fails and the command returns 1.
  int fd = open(MODEM_FIFO, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Modem_Fail(MODEM_FIFO), 1;
  static const char ring[] = "\r\nRING\r\n";
  Write_All(fd, ring, sizeof ring - 1);
  close(fd);
  return 0;
}

int Modem_Print_Log() {
  int fd = open(MODEM_LOG, O_RDONLY | O_CLOEXEC);
  // No log yet means nothing was received: nothing is printed and the result is 0.
  if (fd < 0) return 0;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) Write_All(1, buf, static_cast<size_t>(n));
  close(fd);
  return 0;
}
