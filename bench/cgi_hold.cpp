#include "bench/cgi_hold.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/shm.h"

namespace {

constexpr int ROUNDS = 300;
constexpr int MAX_HOLDS = 8;
constexpr int MAX_RUNS = 512;

int64_t Now_Ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t taken_ns;
int64_t holds[MAX_HOLDS];
int hold_count;

struct Run {
  uint32_t offset, length;
};

struct Round {
  int64_t holds[MAX_HOLDS];
  int hold_count;
  uint32_t written;  // bytes the request changed in the segment
  int run_count;     // in as many runs of changed bytes
  Run runs[MAX_RUNS];
};

// In a child: f fills r; the parent gets it through a pipe.
template <typename Fn>
bool In_Child(Fn f, Round* r) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Round mine{};
    f(&mine);
    ssize_t n = write(fds[1], &mine, sizeof mine);
    _exit(n == static_cast<ssize_t>(sizeof mine) ? 0 : 1);
  }
  close(fds[1]);
  ssize_t n = read(fds[0], r, sizeof *r);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n == static_cast<ssize_t>(sizeof *r) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void To_Null() {
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
}

// The request; holds as the wrapper took them, the bytes it changed.
void Serve_Round(const HoldCase& c, const SharedSegment& before, Round* r) {
  To_Null();
  Now_Ns();  // the clock's own first-use fault stays out of the holds
  if (c.form) {
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", c.form, 1);
  }
  char name[] = "page.cgi";
  char query[32];
  snprintf(query, sizeof query, "%s", c.query);
  char* argv[] = {name, query, nullptr};
  hold_count = 0;
  c.serve(2, argv);
  fflush(stdout);
  std::copy(holds, holds + hold_count, r->holds);
  r->hold_count = hold_count;
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&before);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(shared_segment);
  // The session's last access goes back under a lock of its own, the CGI
  // slot's marks in place.
  auto counted = [](uint32_t i) {
    for (RegionId id : {REGION_ADMIN_SESSION, REGION_SESSIONS, REGION_CLIENT_SLOTS}) {
      if (i >= shm_regions[id].offset && i < shm_regions[id].offset + shm_regions[id].size) return false;
    }
    return true;
  };
  for (uint32_t i = 0; i < sizeof(SharedSegment); i++) {
    if (a[i] == b[i] || !counted(i)) continue;
    r->written++;
    if (r->run_count > 0 && r->runs[r->run_count - 1].offset + r->runs[r->run_count - 1].length == i) {
      r->runs[r->run_count - 1].length++;
    } else if (r->run_count < MAX_RUNS) {
      r->runs[r->run_count++] = {i, 1};
    }
  }
}

// The same bytes by memcpy: the snapshot's regions from the segment into a
// fresh image, and the written bytes between two buffers, pages mapped first.
void Copy_Round(RegionSet snapshot, const Round& served, Round* r) {
  static SharedSegment image;
  static uint8_t from[sizeof(SharedSegment)], to[sizeof(SharedSegment)];
  Run regions[REGION_COUNT];
  int n = 0;
  for (int id = 0; id < REGION_COUNT; id++) {
    if (snapshot & Region_Bit(static_cast<RegionId>(id))) regions[n++] = {shm_regions[id].offset, shm_regions[id].size};
  }
  // Pages, caches and memcpy's code as the CGI has them when it locks: each
  // copy done once before it is timed.
  auto copy_regions = [&] {
    for (int i = 0; i < n; i++) {
      memcpy(reinterpret_cast<uint8_t*>(&image) + regions[i].offset,
             reinterpret_cast<const uint8_t*>(shared_segment) + regions[i].offset, regions[i].length);
    }
  };
  auto copy_runs = [&] {
    for (int i = 0; i < served.run_count; i++) {
      memcpy(to + served.runs[i].offset, from + served.runs[i].offset, served.runs[i].length);
    }
  };
  copy_regions();
  Now_Ns();
  int64_t start = Now_Ns();
  copy_regions();
  r->holds[0] = Now_Ns() - start;
  memcpy(to, from, served.written);
  start = Now_Ns();
  memcpy(to, from, served.written);
  r->holds[1] = Now_Ns() - start;
  copy_runs();
  start = Now_Ns();
  copy_runs();
  r->holds[2] = Now_Ns() - start;
  r->hold_count = 3;
  __asm__ volatile("" : : "r"(&image), "r"(to) : "memory");
}

struct Spread {
  std::vector<double> us;
  double At(double q) const {
    std::vector<double> s = us;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))];
  }
};

void Print_Row(const char* what, unsigned bytes, const Spread& hold, const Spread& copy) {
  const double h = hold.At(0.5), m = copy.At(0.5);
  printf("  %-22s %7u bytes  hold median %8.2f us p95 %8.2f  memcpy median %8.2f us p95 %8.2f  %5.2fx\n", what,
         bytes, h, hold.At(0.95), m, copy.At(0.95), m > 0 ? h / m : 0);
}

}  // namespace

extern "C" int __real_semop(int id, struct sembuf* ops, size_t n);

extern "C" int __wrap_semop(int id, struct sembuf* ops, size_t n) {
  if (n == 1 && ops[0].sem_op > 0 && hold_count < MAX_HOLDS) holds[hold_count++] = Now_Ns() - taken_ns;
  int rc = __real_semop(id, ops, n);
  if (rc == 0 && n == 1 && ops[0].sem_op < 0) taken_ns = Now_Ns();
  return rc;
}

void Bench_Attach() {
  Sem_Create();
  sm_serv1();
  shared_segment->admin_session = {1, {}, -1, 10, "admin", 0};
  shared_segment->general_settings.web_mode = 1;
}

void Bench_Holds(const HoldCase& c) {
  c.set_up();
  auto before = std::make_unique<SharedSegment>(*shared_segment);
  Spread snapshot, snapshot_copy, write_back, write_copy, write_runs, session, total, total_copy;
  unsigned written = 0;
  int runs = 0;
  for (int round = 0; round < ROUNDS; round++) {
    *shared_segment = *before;
    Round served{}, copied{};
    if (!In_Child([&](Round* r) { Serve_Round(c, *before, r); }, &served)) {
      fprintf(stderr, "cgi hold bench: %s failed\n", c.name);
      exit(1);
    }
    written = served.written;
    runs = served.run_count;
    if (!In_Child([&](Round* r) { Copy_Round(c.snapshot, served, r); }, &copied)) exit(1);
    // Holds in order: the snapshot, the changed bytes (a post), the session time.
    snapshot.us.push_back(static_cast<double>(served.holds[0]) / 1e3);
    snapshot_copy.us.push_back(static_cast<double>(copied.holds[0]) / 1e3);
    if (served.hold_count == 3) {
      write_back.us.push_back(static_cast<double>(served.holds[1]) / 1e3);
      write_copy.us.push_back(static_cast<double>(copied.holds[1]) / 1e3);
      write_runs.us.push_back(static_cast<double>(copied.holds[2]) / 1e3);
    }
    if (served.hold_count >= 2) session.us.push_back(static_cast<double>(served.holds[served.hold_count - 1]) / 1e3);
    int64_t all = 0;
    for (int i = 0; i < served.hold_count; i++) all += served.holds[i];
    total.us.push_back(static_cast<double>(all) / 1e3);
    total_copy.us.push_back(static_cast<double>(copied.holds[0] + copied.holds[1]) / 1e3);
  }
  *shared_segment = *before;
  printf("%s (%d fresh processes)\n", c.name, ROUNDS);
  Print_Row("snapshot", Region_Set_Bytes(c.snapshot), snapshot, snapshot_copy);
  if (!write_back.us.empty()) {
    Print_Row("write-back", written, write_back, write_copy);
    char what[40];
    snprintf(what, sizeof what, "  against its %d runs", runs);
    Print_Row(what, written, write_back, write_runs);
  }
  if (!session.us.empty()) printf("  %-22s hold median %8.2f us\n", "session time", session.At(0.5));
  Print_Row("the request's holds", Region_Set_Bytes(c.snapshot) + written, total, total_copy);
}
