#include "bench/cgi_hold.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/client_slot.h"
#include "common/loaded_mark.h"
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
  // By memcpy: the snapshot's regions, the written bytes in their runs and in one piece.
  int64_t snapshot_copy, runs_copy, written_copy;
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

// Times fn at its best of TIMED_RUNS runs, each after a system call as the
// copy under the lock follows the semop call, once two runs have mapped its
// pages and warmed its lines. In a fresh process the costs its first touches
// leave behind fall on one copy after them or another by the nanoseconds of
// code between them: timed once, the same copy took 10 us in one build and
// 0.8 us with two clock reads added before it.
constexpr int TIMED_RUNS = 8;
template <typename Fn>
int64_t Warm_Time(Fn fn) {
  fn();
  fn();
  int64_t best = INT64_MAX;
  for (int i = 0; i < TIMED_RUNS; i++) {
    syscall(SYS_getppid);
    const int64_t start = Now_Ns();
    fn();
    best = std::min(best, Now_Ns() - start);
  }
  return best;
}

// The runs of bytes the request changed in the segment, without the
// session's last access and the CGI slot's marks (stored in the same hold,
// but no part of what the page changed).
int Changed_Runs(const SharedSegment& before, Run* runs, uint32_t* written) {
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&before);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(shared_segment);
  auto counted = [](uint32_t i) {
    for (RegionId id : {REGION_ADMIN_SESSION, REGION_SESSIONS, REGION_CLIENT_SLOTS}) {
      if (i >= shm_regions[id].offset && i < shm_regions[id].offset + shm_regions[id].size) return false;
    }
    return true;
  };
  int n = 0;
  for (uint32_t i = 0; i < sizeof(SharedSegment); i++) {
    if (a[i] == b[i] || !counted(i)) continue;
    (*written)++;
    if (n > 0 && runs[n - 1].offset + runs[n - 1].length == i) {
      runs[n - 1].length++;
    } else if (n < MAX_RUNS) {
      runs[n++] = {i, 1};
    }
  }
  return n;
}

// The request, its holds as the wrapper took them and the bytes it changed.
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
  r->run_count = Changed_Runs(before, r->runs, &r->written);
}

// The same bytes by memcpy in another fresh process, at the CGI's own
// addresses: the snapshot's regions from the segment into its image, the
// written bytes from its image into the segment in their runs and in one
// piece (the parent puts the segment back before the next round).
void Copy_Round(RegionSet snapshot, const Round& served, Round* r) {
  Run regions[REGION_COUNT];
  int n = 0;
  for (int id = 0; id < REGION_COUNT; id++) {
    if (snapshot & Region_Bit(static_cast<RegionId>(id))) regions[n++] = {shm_regions[id].offset, shm_regions[id].size};
  }
  uint8_t* seg = reinterpret_cast<uint8_t*>(shared_segment);
  uint8_t* image = reinterpret_cast<uint8_t*>(&cgi_image);
  Now_Ns();
  r->snapshot_copy = Warm_Time([&] {
    for (int i = 0; i < n; i++) memcpy(image + regions[i].offset, seg + regions[i].offset, regions[i].length);
  });
  // The written bytes lie in regions the snapshot read: their pages are the
  // image's own, mapped and warm (a buffer never written reads the kernel's
  // one zero page wherever it is read).
  r->runs_copy = Warm_Time([&] {
    for (int i = 0; i < served.run_count; i++) {
      memcpy(seg + served.runs[i].offset, image + served.runs[i].offset, served.runs[i].length);
    }
  });
  const uint32_t first = served.run_count > 0 ? served.runs[0].offset : 0;
  r->written_copy = Warm_Time([&] { memcpy(seg + first, image + first, served.written); });
  __asm__ volatile("" : : "r"(image), "r"(seg) : "memory");
}

struct Spread {
  std::vector<double> us;
  void Add(int64_t ns) { us.push_back(static_cast<double>(ns) / 1e3); }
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

// A figure for bench/run's table: the hold against the memcpy of its bytes.
void Print_Figure(const char* name, const char* what, const Spread& hold, const Spread& copy) {
  char figure[96];
  snprintf(figure, sizeof figure, "%s %s", name, what);
  for (char* c = figure; *c; c++)
    if (*c == ' ' || *c == '/' || *c == ',') *c = '_';
  const double m = copy.At(0.5);
  printf("figure: %s_vs_memcpy %.2f x <=1.5\n", figure, m > 0 ? hold.At(0.5) / m : 0);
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
  // A page takes a post only while nrv_main runs and has loaded the records:
  // the bench stands in for it, or a post's write-back is never timed.
  prctl(PR_SET_NAME, "nrv_main");
  shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
  Put_Loaded_Mark(getpid());
}

void Bench_Holds(const HoldCase& c) {
  c.set_up();
  auto before = std::make_unique<SharedSegment>(*shared_segment);
  Spread snapshot, snapshot_copy, write_back, write_copy, write_runs, session, total, total_copy;
  uint32_t written = 0;
  int runs = 0;
  for (int round = 0; round < ROUNDS; round++) {
    *shared_segment = *before;
    Round r{}, copied{};
    if (!In_Child([&](Round* mine) { Serve_Round(c, *before, mine); }, &r) ||
        !In_Child([&](Round* mine) { Copy_Round(c.snapshot, r, mine); }, &copied)) {
      fprintf(stderr, "cgi hold bench: %s failed\n", c.name);
      exit(1);
    }
    r.snapshot_copy = copied.snapshot_copy;
    r.runs_copy = copied.runs_copy;
    r.written_copy = copied.written_copy;
    written = r.written;
    runs = r.run_count;
    // Holds in order: the snapshot, then the write-back: a post's changed
    // bytes with their marks and the session time in one hold, or the
    // session time alone.
    snapshot.Add(r.holds[0]);
    snapshot_copy.Add(r.snapshot_copy);
    if (r.hold_count >= 2 && r.written > 0) {
      write_back.Add(r.holds[1]);
      write_copy.Add(r.written_copy);
      write_runs.Add(r.runs_copy);
    } else if (r.hold_count >= 2) {
      session.Add(r.holds[1]);
    }
    int64_t all = 0;
    for (int i = 0; i < r.hold_count; i++) all += r.holds[i];
    total.Add(all);
    total_copy.Add(r.snapshot_copy + r.written_copy);
  }
  *shared_segment = *before;
  printf("%s (%d fresh processes)\n", c.name, ROUNDS);
  Print_Row("snapshot", Region_Set_Bytes(c.snapshot), snapshot, snapshot_copy);
  Print_Figure(c.name, "snapshot", snapshot, snapshot_copy);
  if (!write_back.us.empty()) {
    Print_Row("write-back", written, write_back, write_copy);
    char what[40];
    snprintf(what, sizeof what, "  against its %d runs", runs);
    Print_Row(what, written, write_back, write_runs);
  }
  if (!session.us.empty()) printf("  %-22s hold median %8.2f us\n", "session time", session.At(0.5));
  Print_Row("the request's holds", Region_Set_Bytes(c.snapshot) + written, total, total_copy);
}
