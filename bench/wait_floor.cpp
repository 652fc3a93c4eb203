// The floor under the two daemons' idle CPU on this machine: what their waits
// alone cost, with no work between them. nrv_main waits twice per pass in a
// 500 us select(); unitbus sleeps in pause() until its 20 ms SIGALRM. Each
// wake-up costs the kernel (and, in a virtual machine, the host) some CPU that
// no change of the programs' own work can save.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr double RUN_SECONDS = 5;

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs wait until RUN_SECONDS passed; prints its rate and CPU.
template <typename Wait>
void Measure(const char* what, Wait wait) {
  const double wall0 = Seconds(CLOCK_MONOTONIC);
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  long waits = 0;
  double wall;
  do {
    wait();
    waits++;
    wall = Seconds(CLOCK_MONOTONIC) - wall0;
  } while (wall < RUN_SECONDS);
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  printf("%s, %.0f s: %.0f /s, %.1f us CPU each, %.2f %% of one CPU\n", what, wall, waits / wall,
         1e6 * cpu / waits, 100 * cpu / wall);
}

void On_Alarm(int) {}

}  // namespace

int main() {
  int fds[2];
  if (pipe(fds) != 0) return 1;
  Measure("empty 500 us select() (nrv_main waits twice per pass)", [&] {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fds[0], &readable);
    timeval t = {0, 500};
    select(fds[0] + 1, &readable, nullptr, nullptr, &t);
  });

  struct sigaction sa = {};
  sa.sa_handler = On_Alarm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  itimerval tick = {{0, 20000}, {0, 20000}};
  setitimer(ITIMER_REAL, &tick, nullptr);
  Measure("empty 20 ms tick, pause() until SIGALRM (unitbus)", [] { pause(); });
  return 0;
}
