// The semaphore client and attach, run in a private board (own IPC keys).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/process_name.h"
#include "common/shm.h"
#include "common/shm_copy.h"
#include "sim/asan_build.h"

namespace {

int Sem_Value(int id) { return semctl(id, 0, GETVAL); }

// Each case starts on a board without segment or semaphore.
class Shm : public ::testing::Test {
 protected:
  void SetUp() override {
    int sem = semget(SEM_KEY, 1, 0);
    if (sem >= 0) semctl(sem, 0, IPC_RMID);
    int seg = shmget(SHM_KEY, 0, 0);
    if (seg >= 0) shmctl(seg, IPC_RMID, nullptr);
  }
};

TEST_F(Shm, FirstProgramCreatesBothFreeAndGroupOnly) {
  Sem_Create();
  sm_serv1();
  EXPECT_EQ(Sem_Value(sem_set_id), 1);

  struct shmid_ds ds;
  ASSERT_EQ(shmctl(shm_seg_id, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.shm_segsz, 407764u);
  EXPECT_EQ(ds.shm_perm.mode & 0777, 0660u);

  // A new segment is zero-filled; the working base is the attach result.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(shared_segment);
  EXPECT_EQ(static_cast<void*>(shared_segment), shm_attach_base);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[407763], 0);
  EXPECT_EQ(Shm_Remove(), 0);
  EXPECT_LT(semget(SEM_KEY, 1, 0), 0);
  EXPECT_LT(shmget(SHM_KEY, 0, 0), 0);
}

TEST_F(Shm, ProgramKilledWhileHoldingTheLockLeavesItFree) {
  Sem_Create();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    Sem_Lock(sem_set_id);
    char c = 'x';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(Sem_Value(sem_set_id), 0);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(Sem_Value(sem_set_id), 1);
}

TEST_F(Shm, SecondAttachLeavesAHeldSemaphoreAlone) {
  Sem_Create();
  Sem_Lock(sem_set_id);
  pid_t child = fork();
  if (child == 0) {
    Sem_Create();
    sm_serv1();
    _exit(Sem_Value(sem_set_id));
  }
  int status;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second program let itself in";
  EXPECT_EQ(Sem_Value(sem_set_id), 0);
  Sem_Unlock(sem_set_id);
  EXPECT_EQ(Sem_Value(sem_set_id), 1);
}

TEST_F(Shm, SetLeftUninitialisedByADeadCreatorIsTakenOver) {
  // The creator died between semget and its first operation.
  int id = semget(SEM_KEY, 1, IPC_CREAT | IPC_EXCL | 0660);
  ASSERT_GE(id, 0);
  testing::internal::CaptureStdout();
  Sem_Create();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sem_set_id, id);
  EXPECT_EQ(Sem_Value(id), 1);
  EXPECT_NE(out.find("never initialised"), std::string::npos) << out;
}

TEST_F(Shm, LockSurvivesTimerSignals) {
  Sem_Create();
  struct sigaction sa = {};
  sa.sa_handler = [](int) {};
  sigaction(SIGALRM, &sa, nullptr);
  Sem_Lock(sem_set_id);
  pid_t child = fork();
  if (child == 0) {
    // Interrupted by SIGALRM every 5 ms while it waits for the lock.
    struct itimerval tv = {{0, 5000}, {0, 5000}};
    setitimer(ITIMER_REAL, &tv, nullptr);
    int rc = Sem_Lock(sem_set_id);
    _exit(rc == 0 ? 0 : 1);
  }
  usleep(100000);
  Sem_Unlock(sem_set_id);
  int status;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Shm, LeftoverSegmentOfAnotherSizeIsReported) {
  int other = shmget(SHM_KEY, 4096, IPC_CREAT | 0660);
  ASSERT_GE(other, 0);
  Sem_Create();
  EXPECT_EXIT(sm_serv1(), testing::ExitedWithCode(1), "shmget: Invalid argument");
  shmctl(other, IPC_RMID, nullptr);
}

}  // namespace

namespace {

int publications;
void Count_Publication() { publications++; }

bool All_Bytes(const void* p, size_t n, uint8_t value) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; i++) {
    if (b[i] != value) return false;
  }
  return true;
}

}  // namespace

// nrv_main's end, an operator's ipcrm of either: the next copy finds it, is
// dropped, and the re-attach takes (or makes) the objects under the keys.
TEST_F(Shm, RemovedSegmentOrSemaphoreIsNeverWrittenAndIsAttachedAgain) {
  const struct {
    const char* name;
    bool segment, semaphore;
  } cases[] = {{"both", true, true}, {"semaphore", false, true}, {"segment", true, false}};
  static SharedSegment work;
  const RegionId region = REGION_BUS_STATUS;
  const ShmCopy out[] = {{region, COPY_WHOLE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Sem_Create();
    sm_serv1();
    memset(&work, 0x11, sizeof work);
    ASSERT_EQ(Shm_Copy_Out(&work, nullptr, out, 1), 0);
    const int old_sem = sem_set_id;
    const int old_seg = shm_seg_id;
    SharedSegment* orphan = shared_segment;
    if (c.segment) {
      ASSERT_EQ(shmctl(shm_seg_id, IPC_RMID, nullptr), 0);
    }
    if (c.semaphore) {
      ASSERT_EQ(semctl(sem_set_id, 0, IPC_RMID), 0);
    }

    // The segment removed alone is looked for once a second, not at every lock.
    if (!c.semaphore) usleep(1100000);
    memset(&work, 0x55, sizeof work);
    EXPECT_EQ(Shm_Copy_Out(&work, nullptr, out, 1), -1);
    EXPECT_EQ(Shm_Removed(), 1);
    EXPECT_EQ(Shm_Copy_In(&work, nullptr, &region, 1), -1);
    EXPECT_TRUE(All_Bytes(&work.bus_status, sizeof work.bus_status, 0x55)) << "copy-in of a removed segment";
    EXPECT_TRUE(All_Bytes(&orphan->bus_status, sizeof orphan->bus_status, 0x11)) << "written after the removal";

    publications = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Shm_Reattach_If_Removed(Count_Publication), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("attached again"), std::string::npos);
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(Shm_Removed(), 0);
    EXPECT_EQ(sem_set_id, semget(SEM_KEY, 1, 0));
    EXPECT_EQ(shm_seg_id, shmget(SHM_KEY, 0, 0));
    EXPECT_EQ(sem_set_id != old_sem, c.semaphore);
    EXPECT_EQ(shm_seg_id != old_seg, c.segment);
    EXPECT_EQ(Sem_Value(sem_set_id), 1);
    // A new segment starts empty; a kept one still holds what was written.
    EXPECT_TRUE(All_Bytes(&shared_segment->bus_status, sizeof work.bus_status, c.segment ? 0 : 0x11));
    EXPECT_EQ(Shm_Copy_Out(&work, nullptr, out, 1), 0);
    EXPECT_TRUE(All_Bytes(&shared_segment->bus_status, sizeof work.bus_status, 0x55));
    EXPECT_EQ(Shm_Reattach_If_Removed(Count_Publication), 0);
    EXPECT_EQ(publications, 1);
  }
}

// Removed while a copy was under way: its unlock finds it; the new segment
// gets nothing of that copy.
TEST_F(Shm, RemovalDuringACopyDropsIt) {
  Sem_Create();
  sm_serv1();
  ASSERT_EQ(Shm_Lock(), 0);
  ASSERT_EQ(shmctl(shm_seg_id, IPC_RMID, nullptr), 0);
  ASSERT_EQ(semctl(sem_set_id, 0, IPC_RMID), 0);
  memset(&shared_segment->bus_status, 0x55, sizeof shared_segment->bus_status);
  EXPECT_EQ(Shm_Unlock(), -1);
  EXPECT_EQ(Shm_Removed(), 1);
  EXPECT_EQ(Shm_Reattach_If_Removed(nullptr), 1);
  EXPECT_TRUE(All_Bytes(&shared_segment->bus_status, sizeof shared_segment->bus_status, 0));
}

// A program that has no semaphore works on a private image: no semop, and no
// semaphore or segment is made for it.
TEST_F(Shm, ProgramWithoutSemaphoreCopiesWithoutLocking) {
  static SharedSegment image, work;
  shared_segment = &image;
  const int saved = sem_set_id;
  sem_set_id = -1;
  memset(&work, 0x33, sizeof work);
  const ShmCopy out[] = {{REGION_UNIT_VALUES, COPY_WHOLE}};
  EXPECT_EQ(Shm_Copy_Out(&work, nullptr, out, 1), 0);
  EXPECT_TRUE(All_Bytes(&image.unit_values, sizeof image.unit_values, 0x33));
  EXPECT_EQ(Shm_Removed(), 0);
  EXPECT_LT(semget(SEM_KEY, 1, 0), 0);
  EXPECT_LT(shmget(SHM_KEY, 0, 0), 0);
  sem_set_id = saved;
  shared_segment = nullptr;
}

namespace {

// One line of what a program printed into fd, within seconds; "" when none came.
std::string Line_From(int fd, int seconds) {
  std::string line;
  char c;
  while (line.empty() || line.back() != '\n') {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) <= 0 || read(fd, &c, 1) != 1) return "";
    line += c;
  }
  return line;
}

}  // namespace

// A holder stopped inside the lock: a daemon waiting for it tells after 5 s
// who holds it, keeps waiting, and tells when it got the lock.
TEST_F(Shm, LongWaitNamesTheHolderAndGoesOnWaiting) {
  Sem_Create();
  pid_t holder = fork();
  if (holder == 0) {
    Sem_Lock(sem_set_id);
    raise(SIGSTOP);
    Sem_Unlock(sem_set_id);
    _exit(0);
  }
  int stopped;
  ASSERT_EQ(waitpid(holder, &stopped, WUNTRACED), holder);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  char holder_name[32];
  ASSERT_TRUE(Process_Name(holder, holder_name, sizeof holder_name));

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t waiter = fork();
  if (waiter == 0) {
    dup2(out[1], 1);
    shm_lock_report = 1;
    if (Sem_Lock(sem_set_id) != 0) _exit(2);
    Sem_Unlock(sem_set_id);
    _exit(0);
  }
  close(out[1]);
  const std::string told = Line_From(out[0], 20);
  EXPECT_NE(told.find("held by pid " + std::to_string(holder) + " (" + holder_name + ")"), std::string::npos)
      << told;
  EXPECT_EQ(waitpid(waiter, nullptr, WNOHANG), 0) << "the waiter gave up";
  kill(holder, SIGCONT);
  EXPECT_NE(Line_From(out[0], 20).find("lock taken again"), std::string::npos);
  int status;
  ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  waitpid(holder, nullptr, 0);
  close(out[0]);
}

// The page programs' wait outside the queue: its sleeps double from 200 us
// to 3.2 ms; with a limit, a holder that never gives the lock back ends the
// wait in the busy report, and a holder that gives it back in time is
// waited for.
TEST_F(Shm, PageWaitBacksOffAndEndsAtItsLimit) {
  const unsigned sleeps[] = {200, 400, 800, 1600, 3200, 3200, 3200};
  for (unsigned tries = 1; tries <= 7; tries++) EXPECT_EQ(Shm_Lock_Retry_Us(tries), sleeps[tries - 1]) << tries;
  EXPECT_EQ(Shm_Lock_Retry_Us(100000), 3200u);

  Sem_Create();
  pid_t holder = fork();
  if (holder == 0) {
    Sem_Lock(sem_set_id);
    raise(SIGSTOP);
    Sem_Unlock(sem_set_id);
    _exit(0);
  }
  int stopped;
  ASSERT_EQ(waitpid(holder, &stopped, WUNTRACED), holder);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  // limit, what the waiter's lock call ended in: 3 the busy report, 0 the lock
  struct Case {
    int64_t limit_ms;
    int status;
  };
  for (const Case c : {Case{300, 3}, Case{600000, 0}}) {
    SCOPED_TRACE(c.limit_ms);
    pid_t waiter = fork();
    if (waiter == 0) {
      shm_lock_outside_queue = 1;
      shm_lock_wait_limit_ms = c.limit_ms;
      shm_busy_report = [] { _exit(3); };
      if (Sem_Lock(sem_set_id) != 0) _exit(2);
      Sem_Unlock(sem_set_id);
      _exit(0);
    }
    // The long limit: the holder goes on and gives the lock back.
    if (c.status == 0) kill(holder, SIGCONT);
    int status;
    ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
    if (c.status == 3) {
      EXPECT_EQ(Sem_Value(sem_set_id), 0) << "the lock is still the holder's";
    }
  }
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(Sem_Value(sem_set_id), 1);
}

namespace {

volatile sig_atomic_t segment_looks;
void Count_Segment_Look(int) { segment_looks = segment_looks + 1; }

}  // namespace

// A lock costs the semaphore operation alone: the segment's state is not
// asked for every time (each shmctl here is counted and refused).
TEST_F(Shm, LockDoesNotAskForTheSegmentEachTime) {
  Sem_Create();
  sm_serv1();
  pid_t child = fork();
  if (child == 0) {
    struct sigaction sa = {};
    sa.sa_handler = Count_Segment_Look;
    sigaction(SIGSYS, &sa, nullptr);
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_shmctl, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      _exit(255);
    for (int i = 0; i < 1000; i++) {
      if (Shm_Lock() != 0) _exit(254);
      Shm_Unlock();
    }
    _exit(segment_looks < 250 ? segment_looks : 250);
  }
  int status;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 254) << "no seccomp filter here";
  // Once a second at most; a thousand locks take far less on any machine.
  EXPECT_LE(WEXITSTATUS(status), 2);
}

// A write-back of many changed runs grows its list to write them in one hold
// of the lock; without memory for that it writes nothing at all, rather than
// part of the change in one hold and the rest in another.
TEST_F(Shm, WriteBackWithoutMemoryForItsListWritesNothing) {
#ifdef NRV_ASAN_BUILD
  GTEST_SKIP() << "the sanitizer's allocator does not run out under a data limit";
#endif
  static SharedSegment image, work, shadow;
  shared_segment = &image;
  const int saved = sem_set_id;
  sem_set_id = -1;
  memset(&image.unit_values, 0x11, sizeof image.unit_values);
  memset(&shadow.unit_values, 0x11, sizeof shadow.unit_values);
  memcpy(&work.unit_values, &shadow.unit_values, sizeof work.unit_values);
  // Every other byte changed: some four thousand runs.
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&work.unit_values);
  for (size_t i = 0; i < sizeof work.unit_values; i += 2) bytes[i] = 0x22;
  const ShmCopy out[] = {{REGION_UNIT_VALUES, COPY_CHANGED}};

  // The child runs out of memory first: its write-back is refused whole.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit data = {0, 0};
    setrlimit(RLIMIT_DATA, &data);
    for (long i = 0; i < 10000000 && malloc(256); i++) {
    }
    const int rc = Shm_Copy_Out(&work, &shadow, out, 1);
    _exit(rc == -1 && All_Bytes(&image.unit_values, sizeof image.unit_values, 0x11) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write-back without memory wrote something";

  // With memory, the same write-back lands whole.
  EXPECT_EQ(Shm_Copy_Out(&work, &shadow, out, 1), 0);
  EXPECT_EQ(memcmp(&image.unit_values, &work.unit_values, sizeof work.unit_values), 0);
  sem_set_id = saved;
  shared_segment = nullptr;
}

namespace {

int held_calls;
void Count_Held() { held_calls++; }

}  // namespace

// A write-back judged on what its program read: under its hold, before
// anything is written, the segment must still hold as the shadow does each
// byte it would write and each range it was judged on; else nothing is
// written, its marks neither. Another program's change elsewhere stands
// beside a write-back that is taken.
TEST_F(Shm, WriteBackHeldToWhatItWasJudgedOn) {
  constexpr int NONE = -1;
  const struct {
    const char* name;
    int mine;       // the byte the write-back changed (in its unit configuration)
    int other;      // the byte another program changed meanwhile, or NONE
    ShmRange judged;  // in the region; length 0: no range
    ShmCopyResult result;
  } cases[] = {
      {"a byte it writes, changed meanwhile", 100, 100, {0, 0}, COPY_STALE},
      {"a field it was judged on, changed meanwhile", 100, 200, {200, 4}, COPY_STALE},
      // Its low byte by the write-back, its high byte by another: written,
      // the value would be one nobody wrote.
      {"a value torn across two bytes", 300, 301, {300, 2}, COPY_STALE},
      {"another field changed meanwhile", 100, 200, {100, 4}, COPY_WRITTEN},
      {"nothing changed meanwhile", 100, NONE, {100, 4}, COPY_WRITTEN},
  };
  static SharedSegment work, shadow;
  const RegionId region = REGION_UNIT_CONFIG;
  const uint32_t base = shm_regions[region].offset;
  const ShmCopy out[] = {{region, COPY_CHANGED}};
  Sem_Create();
  sm_serv1();
  uint8_t* segment = reinterpret_cast<uint8_t*>(&shared_segment->unit_config);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    memset(segment, 0x11, sizeof shared_segment->unit_config);
    ASSERT_EQ(Shm_Copy_In(&work, &shadow, &region, 1), 0);
    reinterpret_cast<uint8_t*>(&work.unit_config)[c.mine] = 0x22;
    if (c.other != NONE) segment[c.other] = 0x33;
    const ShmRange range = {base + c.judged.offset, c.judged.length};
    const ShmJudge judge = {&range, c.judged.length ? 1 : 0};
    ShmCopyOutcome outcome;
    held_calls = 0;
    const int rc = Shm_Copy_Out(&work, &shadow, out, 1, Count_Held, &outcome, &judge);
    const bool written = c.result == COPY_WRITTEN;
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(rc, written ? 0 : -1);
    EXPECT_EQ(held_calls, written ? 1 : 0) << "the marks go with the change or not at all";
    EXPECT_EQ(segment[c.mine], written ? 0x22 : c.mine == c.other ? 0x33 : 0x11);
    if (c.other != NONE && c.other != c.mine) {
      EXPECT_EQ(segment[c.other], 0x33) << "another's change";
    }
  }
  EXPECT_EQ(Shm_Remove(), 0);
}
