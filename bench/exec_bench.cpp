// exec_bench: the cost of one program start to exit, as the web server pays it
// per request. Runs PROGRAM ARGS... COUNT times (fork, exec, wait) in the
// current folder and prints the mean wall time, the mean CPU time and the
// largest peak RSS of the children.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exec_once.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: exec_bench COUNT PROGRAM [ARGS...]\n");
    return 2;
  }
  int count = atoi(argv[1]);
  if (count < 1) count = 1;
  timespec start{}, end{};
  double cpu = 0;
  long peak_kb = 0;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (int i = 0; i < count; i++) {
    rusage use{};
    if (!Exec_Once(argv + 2, &use)) {
      fprintf(stderr, "exec_bench: %s did not run\n", argv[2]);
      return 1;
    }
    cpu += use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    if (use.ru_maxrss > peak_kb) peak_kb = use.ru_maxrss;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double wall = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  printf("%-12s %8.1f us wall %8.1f us CPU %6ld kB peak RSS (mean of %d)\n", argv[2] + 0, 1e6 * wall / count,
         1e6 * cpu / count, peak_kb, count);
  return 0;
}
