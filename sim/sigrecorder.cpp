// sigrecorder PIDFILE: stands in for a program that the daemon signals
// (ttyguard, xinetd, pppd). Writes its pid to PIDFILE and appends one line
// "<name> <SIGNAL>" per signal to /board/log/signals, <name> being PIDFILE's
// base name without ".pid". SIGTERM is recorded too and ends it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char SIGNAL_LOG[] = "/board/log/signals";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: sigrecorder PIDFILE\n");
    return 2;
  }
  const char* base = strrchr(argv[1], '/');
  base = base ? base + 1 : argv[1];
  char name[64];
  snprintf(name, sizeof name, "%.*s", static_cast<int>(strcspn(base, ".")), base);

  // Blocked first: a signal sent as soon as the pid file is there is kept.
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  FILE* pid_file = fopen(argv[1], "w");
  if (!pid_file) {
    perror(argv[1]);
    return 1;
  }
  fprintf(pid_file, "%d\n", static_cast<int>(getpid()));
  fclose(pid_file);

  for (;;) {
    int sig = 0;
    if (sigwait(&all, &sig) != 0) continue;
    FILE* log = fopen(SIGNAL_LOG, "a");
    if (log) {
      fprintf(log, "%s %s\n", name, sigabbrev_np(sig) ? sigabbrev_np(sig) : "?");
      fclose(log);
    }
    if (sig == SIGTERM) return 0;
  }
}
