#include "common/shm.h"

#include "common/process_name.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

int sem_set_id = -1;
int shm_seg_id = -1;
void* shm_attach_base = nullptr;
SharedSegment* shared_segment = nullptr;
uint8_t shm_debug_mask = 0;
uint8_t shm_lock_report = 0;
uint8_t shm_lock_outside_queue = 0;
int64_t shm_lock_wait_limit_ms = 0;
void (*shm_busy_report)() = nullptr;
void (*shm_fail_report)(const char* call, int err) = nullptr;

// A creator that died between semget and its first semop leaves the set unusable;
// later programs give it this long before they initialise it themselves.
constexpr int SEM_INIT_WAIT_STEPS = 50;
constexpr useconds_t SEM_INIT_WAIT_STEP_US = 100000;
// A daemon's hold is a fraction of the first sleep; a longer wait is a
// stopped or busy holder, and the sleep grows to spare the CPU.
constexpr unsigned SEM_RETRY_FIRST_US = 200;
constexpr unsigned SEM_RETRY_LONGEST_US = 3200;

namespace {

// The segment removed alone is looked for once a second (Segment_Removed).
constexpr int64_t SEGMENT_CHECK_MS = 1000;
int64_t segment_check_due_ms;

// Read without a system call: cheap enough for every lock.
int64_t Coarse_Ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

[[noreturn]] static void Ipc_Fail(const char* call) {
  int err = errno;
  fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, call, strerror(err));
  if (shm_fail_report) shm_fail_report(call, err);
  exit(1);
}

static int Sem_Op(int set_id, short delta, short flags) {
  struct sembuf op = {0, delta, flags};
  int rc;
  // semop is never restarted after a signal; the 100 ms and 20 ms timers would
  // otherwise make a lock or unlock silently fail.
  do {
    rc = semop(set_id, &op, 1);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

namespace {

// A lock waited for longer than this is told on the console, with its holder.
constexpr time_t LOCK_REPORT_S = 5;

struct LockWatch {
  uint8_t told;      // this wait was told; the lock's return is told after the unlock
  time_t waited_s;
};
LockWatch lock_watch;

timespec Monotonic_Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

// The lock's last taker, by the semaphore's own record, and its command.
void Tell_Lock_Holder(int set_id) {
  const int pid = semctl(set_id, 0, GETPID);
  char name[32];
  if (!Process_Name(pid, name, sizeof name)) snprintf(name, sizeof name, "%s", "ended");
  printf("%s: waiting for the lock for more than %d s, held by pid %d (%s)\n", program_invocation_short_name,
         static_cast<int>(LOCK_REPORT_S), pid, name);
  fflush(stdout);
}

// The wait of a lock that was not free: in time-limited steps, so that a
// holder that never gives it back (a stopped program) is told once. It keeps
// waiting: taking the lock from a holder would tear the segment.
int Sem_Wait_Lock(int set_id) {
  struct sembuf op = {0, -1, SEM_UNDO};
  const timespec start = Monotonic_Now();
  for (;;) {
    timespec left = {0, 0};
    if (!lock_watch.told) {
      const timespec t = Monotonic_Now();
      const int64_t left_ns = (start.tv_sec + LOCK_REPORT_S - t.tv_sec) * 1000000000LL + (start.tv_nsec - t.tv_nsec);
      left = {static_cast<time_t>(left_ns > 0 ? left_ns / 1000000000 : 0), static_cast<long>(left_ns > 0 ? left_ns % 1000000000 : 0)};
    }
    const int rc = semtimedop(set_id, &op, 1, lock_watch.told ? nullptr : &left);
    if (rc == 0) {
      if (lock_watch.told) lock_watch.waited_s = Monotonic_Now().tv_sec - start.tv_sec;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN || lock_watch.told) {
      lock_watch.told = 0;
      return rc;
    }
    if (shm_lock_report) Tell_Lock_Holder(set_id);
    lock_watch.told = 1;
  }
}

// The wait outside the queue: tries with growing sleeps between, until the
// limit if there is one.
int Sem_Try_Lock(int set_id) {
  const timespec start = Monotonic_Now();
  int rc;
  for (unsigned tries = 1; (rc = Sem_Op(set_id, -1, SEM_UNDO | IPC_NOWAIT)) < 0 && errno == EAGAIN; tries++) {
    if (shm_lock_wait_limit_ms > 0) {
      const timespec t = Monotonic_Now();
      const int64_t waited_ms = (t.tv_sec - start.tv_sec) * 1000 + (t.tv_nsec - start.tv_nsec) / 1000000;
      if (waited_ms >= shm_lock_wait_limit_ms) {
        if (shm_busy_report) shm_busy_report();
        errno = EBUSY;
        return -1;
      }
    }
    usleep(Shm_Lock_Retry_Us(tries));
  }
  return rc;
}

}  // namespace

unsigned Shm_Lock_Retry_Us(unsigned tries) {
  unsigned us = SEM_RETRY_FIRST_US;
  for (unsigned i = 1; i < tries && us < SEM_RETRY_LONGEST_US; i++) us *= 2;
  return us < SEM_RETRY_LONGEST_US ? us : SEM_RETRY_LONGEST_US;
}

static time_t Sem_Last_Op_Time(int set_id) {
  struct semid_ds ds;
  union semun_arg {
    int val;
    struct semid_ds* buf;
  } arg;
  arg.buf = &ds;
  // A set this program may not read is refused now, not after the wait.
  if (semctl(set_id, 0, IPC_STAT, arg) < 0) Ipc_Fail("semctl");
  return ds.sem_otime;
}

const char* Sem_Create() {
  int id = semget(SEM_KEY, 1, IPC_CREAT | IPC_EXCL | SHM_MODE);
  if (id >= 0) {
    sem_set_id = id;
    // Without SEM_UNDO the value stays when the creator ends, and sem_otime
    // tells later programs that the set is ready.
    if (Sem_Op(id, +1, 0) < 0) Ipc_Fail("semop");
    return nullptr;
  }
  if (errno != EEXIST) Ipc_Fail("semget");
  id = semget(SEM_KEY, 1, 0);
  if (id < 0) Ipc_Fail("semget");
  sem_set_id = id;
  for (int i = 0; i < SEM_INIT_WAIT_STEPS; i++) {
    if (Sem_Last_Op_Time(id) != 0) return nullptr;
    usleep(SEM_INIT_WAIT_STEP_US);
  }
  printf("Semaphore %d was never initialised, set to 1\n\r", id);
  if (Sem_Set_Value(id, 1) < 0) Ipc_Fail("semctl");
  // A lock and unlock stamp sem_otime, so the next program need not wait.
  if (Sem_Lock(id) < 0 || Sem_Unlock(id) < 0) Ipc_Fail("semop");
  return nullptr;
}

int Sem_Set_Value(int set_id, int value) {
  union semun_arg {
    int val;
    struct semid_ds* buf;
  } arg;
  arg.val = value;
  return semctl(set_id, 0, SETVAL, arg);
}

const char* sm_serv1() {
  int id = shmget(SHM_KEY, SHM_SIZE, IPC_CREAT | SHM_MODE);
  if (id == -1) Ipc_Fail("shmget");
  void* base = shmat(id, nullptr, 0);
  if (base == reinterpret_cast<void*>(-1)) Ipc_Fail("shmat");
  shm_seg_id = id;
  shm_attach_base = base;
  segment_check_due_ms = Coarse_Ms() + SEGMENT_CHECK_MS;
  shared_segment = static_cast<SharedSegment*>(base);
  if (shm_debug_mask & 2) {
    printf("\rnrv_main, memory attached at %X (%d Bytes)\n\r",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(base)), static_cast<int>(SHM_SIZE));
    printf("Semaphore ID %d\n\r", sem_set_id);
  }
  return nullptr;
}

int Sem_Lock(int set_id) {
  // The lock is nearly always free: one call, and no clock read.
  int rc = Sem_Op(set_id, -1, SEM_UNDO | IPC_NOWAIT);
  if (rc == 0 || errno != EAGAIN) return rc;
  if (!shm_lock_outside_queue) return Sem_Wait_Lock(set_id);
  return Sem_Try_Lock(set_id);
}

int Sem_Unlock(int set_id) {
  const int rc = Sem_Op(set_id, +1, SEM_UNDO);
  // Told after the unlock: nothing prints while it holds the lock.
  if (lock_watch.told) {
    lock_watch.told = 0;
    if (shm_lock_report) {
      printf("%s: lock taken again after %ld s\n", program_invocation_short_name, static_cast<long>(lock_watch.waited_s));
      fflush(stdout);
    }
  }
  return rc;
}

namespace {

uint8_t ipc_removed;

// nrv_main removes both at its end; the kernel keeps a removed segment mapped
// in every program still attached, so only the destroy mark shows it. A
// removed semaphore shows in the lock itself; the segment removed alone (an
// operator's ipcrm) is looked for once a second, not at every lock.
bool Segment_Removed() {
  if (shm_seg_id < 0) return false;
  const int64_t t = Coarse_Ms();
  if (t < segment_check_due_ms) return false;
  segment_check_due_ms = t + SEGMENT_CHECK_MS;
  struct shmid_ds ds;
  if (shmctl(shm_seg_id, IPC_STAT, &ds) < 0) return errno == EIDRM || errno == EINVAL;
  return (ds.shm_perm.mode & SHM_DEST) != 0;
}

bool Removed_Error(int rc) { return rc < 0 && (errno == EIDRM || errno == EINVAL); }

}  // namespace

int Shm_Lock() {
  if (sem_set_id < 0) return 0;
  if (ipc_removed) return -1;
  // Removed alone (ipcrm, or between nrv_main's two removals) the semaphore
  // still works, so only the segment's own state tells.
  if (Segment_Removed()) {
    ipc_removed = 1;
    return -1;
  }
  int rc = Sem_Lock(sem_set_id);
  if (Removed_Error(rc)) ipc_removed = 1;
  return rc < 0 ? -1 : 0;
}

int Shm_Unlock() {
  if (sem_set_id < 0) return 0;
  int rc = Sem_Unlock(sem_set_id);
  if (Removed_Error(rc)) ipc_removed = 1;
  return rc;
}

int Shm_Removed() { return ipc_removed; }

int Shm_Reattach_If_Removed(void (*publish)()) {
  if (!ipc_removed) return 0;
  if (shm_attach_base) shmdt(shm_attach_base);
  shm_attach_base = nullptr;
  shared_segment = nullptr;
  sem_set_id = -1;
  shm_seg_id = -1;
  Sem_Create();
  sm_serv1();
  ipc_removed = 0;
  printf("%s: shared memory was removed, attached again (segment %d, semaphore %d)\n", program_invocation_short_name,
         shm_seg_id, sem_set_id);
  if (publish) publish();
  return 1;
}

int Shm_Remove() {
  int failed = 0;
  if (shmdt(shm_attach_base) < 0) {
    printf("shmdt failed, %d\n", errno);
    failed = 1;
  }
  if (shmctl(shm_seg_id, IPC_RMID, nullptr) < 0) {
    printf("shmctl failed, %d\n", errno);
    failed = 1;
  }
  if (semctl(sem_set_id, 1, IPC_RMID) < 0) {
    printf("semctl failed, %d\n", errno);
    failed = 1;
  }
  shm_attach_base = nullptr;
  shared_segment = nullptr;
  return failed;
}
