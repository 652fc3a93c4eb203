// exec_spread: the spread of one program start to exit, as the web server pays
// it per request. Runs PROGRAM ARGS... COUNT times (fork, exec, wait) in the
// current folder with standard output to /dev/null and prints the median and
// the 95th percentile of the wall times and the largest peak RSS of the runs.
// With -i FILE each run reads FILE as standard input (a form the web server
// posts).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#include "exec_once.h"

int main(int argc, char** argv) {
  const char* input = nullptr;
  if (argc >= 3 && strcmp(argv[1], "-i") == 0) {
    input = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: exec_spread [-i FILE] COUNT PROGRAM [ARGS...]\n");
    return 2;
  }
  int count = atoi(argv[1]);
  if (count < 1) count = 1;
  std::vector<double> wall;
  wall.reserve(static_cast<size_t>(count));
  long peak_kb = 0;
  for (int i = 0; i < count; i++) {
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    rusage use{};
    if (!Exec_Once(argv + 2, &use, input)) {
      fprintf(stderr, "exec_spread: %s did not run\n", argv[2]);
      return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    wall.push_back(1e6 * static_cast<double>(end.tv_sec - start.tv_sec) +
                   static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e3);
    if (use.ru_maxrss > peak_kb) peak_kb = use.ru_maxrss;
  }
  std::sort(wall.begin(), wall.end());
  size_t n = wall.size();
  double median = n % 2 ? wall[n / 2] : (wall[n / 2 - 1] + wall[n / 2]) / 2;
  double p95 = wall[std::min(n - 1, (n * 95 + 99) / 100 - 1)];
  printf("%.1f %.1f %ld\n", median, p95, peak_kb);
  return 0;
}
