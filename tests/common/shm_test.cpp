// The semaphore client and attach, run in a private board (own IPC keys).
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_copy.h"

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
