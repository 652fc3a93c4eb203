// ttyguard: keeps one mgetty running on the modem line. SIGUSR2 runs it as a
// modem getty, SIGUSR1 on a direct line ("-r"), SIGINT frees the line until
// the next mode change; SIGTERM stops it and ends the supervisor.
//
// The handlers only record what arrived. The main loop runs with the signals
// blocked and waits with them unblocked (ppoll), so a signal that comes
// between a fork and the wait is never missed.
//
// With the standard streams closed, syslog carries what it did: each mgetty's
// start and end with its life and the restart delay chosen, each stop and
// each mode taken, at the times of the monotonic clock that it judges by.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include "ttyguard/mgetty_args.h"

namespace {

const char run_dir[] = "/var/run";
const char program_dir[] = "/sbin";

// A mgetty that ignores SIGTERM is killed after this long.
constexpr int64_t STOP_WAIT_MS = 5000;
// A child that ended sooner than this after its exec is restarted after a
// delay that doubles from 1 s up to 30 s, so a failing mgetty or execv never
// spins.
constexpr int64_t SHORT_LIFE_MS = 1000;
constexpr int64_t FIRST_DELAY_MS = 1000;
constexpr int64_t MAX_DELAY_MS = 30000;

pid_t child_pid = -1;
volatile sig_atomic_t mode = TTY_MODEM;
int r_index = 0;
const char** args = nullptr;
char path[64];

volatile sig_atomic_t mode_changed = 0;
volatile sig_atomic_t child_ended = 0;
volatile sig_atomic_t term_requested = 0;

void On_Sigusr1(int) {
  mode = TTY_DIRECT;
  mode_changed = 1;
}

void On_Sigusr2(int) {
  mode = TTY_MODEM;
  mode_changed = 1;
}

void On_Sigint(int) {
  mode = TTY_STOPPED;
  mode_changed = 1;
}

void On_Sigchld(int) { child_ended = 1; }

void On_Sigterm(int) { term_requested = 1; }

const int handled_signals[] = {SIGUSR1, SIGUSR2, SIGINT, SIGTERM, SIGCHLD};

void Install_Handlers(sigset_t* blocked) {
  static void (*const handlers[])(int) = {On_Sigusr1, On_Sigusr2, On_Sigint, On_Sigterm, On_Sigchld};
  sigemptyset(blocked);
  for (int s : handled_signals) sigaddset(blocked, s);
  for (size_t i = 0; i < sizeof handled_signals / sizeof handled_signals[0]; i++) {
    struct sigaction sa = {};
    sa.sa_handler = handlers[i];
    sa.sa_mask = *blocked;
    sa.sa_flags = handled_signals[i] == SIGCHLD ? SA_NOCLDSTOP : 0;
    sigaction(handled_signals[i], &sa, nullptr);
  }
}

void Write_Pid_File() {
  snprintf(path, sizeof path, "%s/ttyguard.pid", run_dir);
  FILE* f = fopen(path, "w");
  if (!f) {
    perror("fopen");
  } else {
    fprintf(f, "%d\n", static_cast<int>(getpid()));
    fclose(f);
  }
  if (chmod(path, 0644) < 0) perror("chmod");
}

int64_t Now_Ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t Next_Delay(int64_t delay) {
  if (delay == 0) return FIRST_DELAY_MS;
  return delay * 2 > MAX_DELAY_MS ? MAX_DELAY_MS : delay * 2;
}

// "12.345 s": a moment of the monotonic clock in the syslog lines.
struct Stamp {
  char text[32];
};
Stamp Stamp_Of(int64_t ms) {
  Stamp s;
  snprintf(s.text, sizeof s.text, "%lld.%03lld s", static_cast<long long>(ms / 1000),
           static_cast<long long>(ms % 1000));
  return s;
}

struct timespec Ms_To_Timespec(int64_t ms) {
  struct timespec t;
  t.tv_sec = static_cast<time_t>(ms / 1000);
  t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  return t;
}

// Waits for the running mgetty to end after SIGTERM, at most STOP_WAIT_MS,
// then kills it. SIGCHLD is blocked here, so sigtimedwait takes it.
void Stop_Child() {
  if (child_pid == -1) return;
  kill(child_pid, SIGTERM);
  sigset_t chld;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  int64_t deadline = Now_Ms() + STOP_WAIT_MS;
  const char* how = "stopped";
  while (waitpid(child_pid, nullptr, WNOHANG) == 0) {
    int64_t left = deadline - Now_Ms();
    if (left <= 0) {
      kill(child_pid, SIGKILL);
      waitpid(child_pid, nullptr, 0);
      how = "killed";
      break;
    }
    // Ends on SIGCHLD or at the deadline; the loop looks at the child again.
    struct timespec t = Ms_To_Timespec(left);
    sigtimedwait(&chld, nullptr, &t);
  }
  syslog(LOG_INFO, "mgetty %d %s at %s", static_cast<int>(child_pid), how, Stamp_Of(Now_Ms()).text);
  child_pid = -1;
}

// Returns once the child has executed mgetty or failed to: a pipe that
// closes on exec tells. The child's life counts from there, so a slow fork
// and exec on a loaded board is not taken for an mgetty that ran a while.
void Start_Child(const sigset_t* old_mask, int argc, char** argv) {
  snprintf(path, sizeof path, "%s/mgetty", program_dir);
  Build_Args(argc, argv, r_index, mode, args);
  int exec_pipe[2];
  const bool piped = pipe2(exec_pipe, O_CLOEXEC) == 0;
  pid_t pid = fork();
  if (pid == 0) {
    // A stop signal that came since the fork must reach mgetty, not our
    // handlers: back to the defaults before the signals are let in.
    for (int s : handled_signals) signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, old_mask, nullptr);
    execv(path, const_cast<char* const*>(args));
    _exit(127);
  }
  if (piped) {
    close(exec_pipe[1]);
    // End of file: exec done, or the child ended. Our signals are blocked here.
    char byte;
    while (pid > 0 && read(exec_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(exec_pipe[0]);
  }
  child_pid = pid < 0 ? -1 : pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: ttyguard [MGETTY-OPTION...] LINE\n");
    return 2;
  }
  sigset_t blocked, old_mask;
  Install_Handlers(&blocked);
  sigprocmask(SIG_BLOCK, &blocked, &old_mask);
  Write_Pid_File();
  args = static_cast<const char**>(calloc(static_cast<size_t>(argc) + 2, sizeof *args));
  if (!args) {
    perror("calloc");
    return 1;
  }
  mode = Start_Mode(argc, argv, &r_index);
  close(0);
  close(1);
  close(2);
  openlog("ttyguard", LOG_PID, LOG_DAEMON);

  sigset_t wait_mask = old_mask;
  for (int s : handled_signals) sigdelset(&wait_mask, s);
  bool held = false;
  int64_t started = 0, restart_at = 0, delay = 0;
  for (;;) {
    if (term_requested) {
      Stop_Child();
      snprintf(path, sizeof path, "%s/ttyguard.pid", run_dir);
      unlink(path);
      return 0;
    }
    if (child_ended) {
      child_ended = 0;
      // Only our own mgetty: a delay grows while it keeps ending at once.
      if (child_pid != -1 && waitpid(child_pid, nullptr, WNOHANG) == child_pid) {
        const int64_t ended = Now_Ms();
        const int64_t life = ended - started;
        delay = life < SHORT_LIFE_MS ? Next_Delay(delay) : 0;
        restart_at = ended + delay;
        syslog(LOG_INFO, "mgetty %d ended at %s after %lld ms, restart in %lld ms", static_cast<int>(child_pid),
               Stamp_Of(ended).text, static_cast<long long>(life), static_cast<long long>(delay));
        child_pid = -1;
      }
    }
    if (mode_changed) {
      mode_changed = 0;
      syslog(LOG_INFO, "mode %d at %s", static_cast<int>(mode), Stamp_Of(Now_Ms()).text);
      Stop_Child();
      // A repeated SIGINT keeps the line free: only a mode that runs
      // mgetty ends the hold.
      held = mode == TTY_STOPPED;
      restart_at = 0;
    }
    if (child_pid == -1 && !held && Now_Ms() >= restart_at) {
      Start_Child(&old_mask, argc, argv);
      started = Now_Ms();
      // A failed fork is tried again like a mgetty that ended at once.
      if (child_pid == -1) {
        delay = Next_Delay(delay);
        restart_at = started + delay;
        syslog(LOG_ERR, "fork failed at %s, restart in %lld ms", Stamp_Of(started).text, static_cast<long long>(delay));
      } else {
        syslog(LOG_INFO, "mgetty %d started at %s", static_cast<int>(child_pid), Stamp_Of(started).text);
      }
    }
    // Wait for a signal; while a restart is due, no longer than its delay.
    bool timed = child_pid == -1 && !held;
    struct timespec left = Ms_To_Timespec(timed && restart_at > Now_Ms() ? restart_at - Now_Ms() : 0);
    ppoll(nullptr, 0, timed ? &left : nullptr, &wait_mask);
  }
}
