// One tick against the real segment in a private board: the daemon's command
// comes in, the bus image goes out, and nothing else is written back.
#include "bus_fixture.h"
#include "busd/runtime.h"
#include "busd/wl_config.h"
#include "common/shm.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>

class TickTest : public BusLineTest {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    SharedSegment* real = shared_segment;
    BusLineTest::SetUp();
    shared_segment = real;
  }
  void TearDown() override {
    SharedSegment* real = shared_segment;
    BusLineTest::TearDown();
    shared_segment = real;
  }
};

TEST_F(TickTest, CommandInImageOut) {
  shared_segment->bus_command[0].handshake_command = 1;
  shared_segment->bus_command[1].handshake_command = 2;
  shared_segment->unit_values[2].slot_id[0] = 77;  // unitbus owns this region: its copy wins
  Run_Tick();
  EXPECT_EQ(shared_segment->bus_status[0].handshake_status, BUS_STATUS_IDLE);
  EXPECT_EQ(bus_work.bus_command[1].handshake_command, 2);
  EXPECT_EQ(Sent(1).empty(), true);  // a fresh line first chooses its module letter
  Run_Tick();
  EXPECT_EQ(Sent(1), Frame("I01"));
  EXPECT_EQ(shared_segment->unit_values[2].slot_id[0], 0);
}

TEST_F(TickTest, LostRuleChangesOnlyThePrivateCommand) {
  shared_segment->bus_command[0].handshake_command = 1;
  ms_counter = 30000;
  Run_Tick();
  EXPECT_EQ(bus_work.bus_command[0].handshake_command, 2);
  EXPECT_EQ(shared_segment->bus_command[0].handshake_command, 1);
  EXPECT_EQ(shared_segment->bus_status[0].handshake_status, BUS_STATUS_LOST);
}

TEST_F(TickTest, NewSegmentAfterARemovalIsTakenWithTheLinesAsTheyWere) {
  shared_segment->bus_command[0].handshake_command = 1;
  shared_segment->bus_command[1].handshake_command = 2;
  Run_Tick();
  EXPECT_EQ(Sent(1).empty(), true);
  // nrv_main ends (both removed under unitbus) and a new one makes new ones.
  ASSERT_EQ(shmctl(shm_seg_id, IPC_RMID, nullptr), 0);
  ASSERT_EQ(semctl(sem_set_id, 0, IPC_RMID), 0);
  pid_t child = fork();
  if (child == 0) {
    Sem_Create();
    sm_serv1();
    shared_segment->bus_command[0].handshake_command = 1;
    shared_segment->bus_command[1].handshake_command = 2;
    _exit(0);
  }
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  testing::internal::CaptureStdout();
  Run_Tick();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("attached again"), std::string::npos);
  EXPECT_EQ(shm_seg_id, shmget(SHM_KEY, 0, 0));
  EXPECT_EQ(sem_set_id, semget(SEM_KEY, 1, 0));
  EXPECT_EQ(shared_segment->client_slots[SLOT_BUS].pid, getpid());
  EXPECT_STREQ(shared_segment->client_slots[SLOT_BUS].version, "V2.93.01");
  EXPECT_EQ(shared_segment->bus_status[0].handshake_status, BUS_STATUS_IDLE);
  // The line's poll machine went on: its next request, not a fresh start.
  EXPECT_EQ(Sent(1), Frame("I01"));
}

// unitbus reads its wireless file at its own path on its own tick.
TEST_F(TickTest, WirelessFileIsReadOnTheTick) {
  FILE* f = fopen(WL_CONFIG_PATH, "w");
  ASSERT_NE(f, nullptr);
  fputs("[Unit3]\nMeasCycle3 = 12\nLiveCheck 4=-1\nSensorType2=NC\n", f);
  fclose(f);
  wl_config_countdown = 1;
  Run_Tick();
  EXPECT_EQ(Unitbus[2].meas_cycle[2], 0) << "read when the countdown has run out";
  Run_Tick();
  remove(WL_CONFIG_PATH);
  EXPECT_EQ(Unitbus[2].meas_cycle[2], 12);
  EXPECT_EQ(Unitbus[2].live_check[3], 255);
  EXPECT_EQ(Unitbus[2].contact_type[1], 'i');
  EXPECT_EQ(wl_config_countdown, 1500);
}
