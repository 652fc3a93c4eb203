// Hardware information and the version registration in a private board.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/main/version_banner.h"
#include "tests/test_files.h"

namespace {

// Reads back the calls log that SetUp empties before each case, so a test sees only the commands
// that its own steps started.
std::string Calls() { return Read_File("/board/log/calls"); }

// Children run in the background: wait until they are all done.
void Wait_Children() {
  // wait returns -1 once no child is left, which ends the loop; TearDown runs it too, so no child
  // of a case is still running when the segment is removed.
  while (wait(nullptr) > 0) {
  }
}

class VersionBanner : public ::testing::Test {
 protected:
  // Each case starts as the daemon does: a new segment, an empty working
  // copy and the start-up's banner, after which the record is taken anew.
  void SetUp() override {
    // The semaphore and the segment are made before the banner, which writes into the daemon's
    // slot. The working copy is zeroed before the banner, so every case starts from the same empty
    // state.
    Sem_Create();
    sm_serv1();
    memset(&nrv_work, 0, sizeof nrv_work);
    // The banner's console text is captured and dropped, so it does not mix with the output that
    // later cases capture and compare.
    testing::internal::CaptureStdout();
    Publish_Daemon_Version();
    testing::internal::GetCapturedStdout();
    // Cleared after the banner, so a case's check of state_dirty sees only what Read_Hardware_Info
    // set.
    state_dirty = 0;
    // Opening with "w" truncates the calls log; the handle is closed at once because only the
    // emptying is wanted.
    FILE* f = fopen("/board/log/calls", "w");
    if (f) fclose(f);
    HardwareInfo& hw = shared_segment->hardware_info;
    // These are the values that the first case expects to see as "04711" and "V3.01".
    hw.serial = 4711;
    hw.hw_version = 301;
    hw.manufacture_date = 1213;  // December 2013
    // A nonzero MAC gives the boot-loader case an address to pass; RecordWithoutMacSetsNothing
    // zeroes it.
    const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    memcpy(hw.mac, mac, 6);
  }
  void TearDown() override {
    Wait_Children();
    Shm_Remove();
  }
  // Until this flag is set, Read_Hardware_Info takes nothing from the record, as the first read in
  // the next case shows.
  void Ready() { shared_segment->client_slots[SLOT_HWINFO].hwinfo_ready = 1; }
};

TEST_F(VersionBanner, HardwareTextsAreTakenOnceTheRecordIsReady) {
  Read_Hardware_Info();
  EXPECT_STREQ(nrv_work.system_state.hw_version, "") << "taken before slot 6 was ready";
  Ready();
  Read_Hardware_Info();
  EXPECT_STREQ(nrv_work.system_state.hw_version, "V3.01");
  EXPECT_STREQ(nrv_work.system_state.manufacture_date, "12/2013");
  EXPECT_STREQ(nrv_work.system_state.serial, "04711");
  EXPECT_EQ(state_dirty, 1);
  // Once taken, a later change of the record is not read again.
  shared_segment->hardware_info.hw_version = 402;
  Read_Hardware_Info();
  EXPECT_STREQ(nrv_work.system_state.hw_version, "V3.01");
}

TEST_F(VersionBanner, LargeSerialStaysInsideItsField) {
  // 4294967295 is the largest uint32, with ten digits. The text is cut to six of them, and
  // configured_units, set to 3 just below, must keep its value.
  shared_segment->hardware_info.serial = 4294967295u;
  nrv_work.system_state.configured_units = 3;
  Ready();
  Read_Hardware_Info();
  EXPECT_STREQ(nrv_work.system_state.serial, "429496");
  EXPECT_EQ(nrv_work.system_state.configured_units, 3) << "serial text ran into the next field";
}

TEST_F(VersionBanner, MacOfTheRecordGoesToTheBootLoaderAsOneArgument) {
  ASSERT_EQ(chdir("/home/hb2"), 0);
  // An empty boot_mac is what leads the read to hand the record's MAC to fw_setenv, as
  // colon-separated hex in one argument.
  nrv_work.net_config.boot_mac[0] = 0;
  Ready();
  Read_Hardware_Info();
  // The call runs in a child, so the log is read only after every child has ended.
  Wait_Children();
  EXPECT_EQ(Calls(), "fw_setenv ethaddr 00:1a:2b:3c:4d:5e\n");
}

TEST_F(VersionBanner, FullBootLoaderMacIsLeftAlone) {
  // With a full MAC already in boot_mac, no fw_setenv call is expected.
  strcpy(nrv_work.net_config.boot_mac, "00:1a:2b:3c:4d:5e");
  Ready();
  Read_Hardware_Info();
  Wait_Children();
  EXPECT_EQ(Calls(), "");
}

TEST_F(VersionBanner, RecordWithoutMacSetsNothing) {
  memset(shared_segment->hardware_info.mac, 0, 6);
  Ready();
  testing::internal::CaptureStdout();
  Read_Hardware_Info();
  // An all-zero MAC gives only this console text and no call.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fehler MAC\n\r");
  Wait_Children();
  EXPECT_EQ(Calls(), "");
}

TEST_F(VersionBanner, VersionAndBuildTimeAreRegisteredInSlotZero) {
  // The version text follows hw_generation: 2 gives V5.95.00 and 1 gives V2.95.00, in both the
  // working copy and slot 0.
  for (uint8_t generation : {1, 2}) {
    nrv_work.system_state.hw_generation = generation;
    testing::internal::CaptureStdout();
    Publish_Daemon_Version();
    std::string banner = testing::internal::GetCapturedStdout();
    const char* want = generation == 2 ? "V5.95.00" : "V2.95.00";
    EXPECT_STREQ(nrv_work.system_state.daemon_version, want);
    EXPECT_STREQ(shared_segment->client_slots[SLOT_DAEMON].version, want);
    EXPECT_EQ(shared_segment->client_slots[SLOT_DAEMON].build_time, 0x530DE492u);
    EXPECT_NE(nrv_work.system_state.kernel_release[0], 0);
    // A zero at byte 19 means the kernel text ends at or before it.
    EXPECT_EQ(nrv_work.system_state.kernel_release[19], 0);
    EXPECT_NE(banner.find(std::string("nrv_main, Version: ") + want + ", Build Date: Wed Feb 26 "), std::string::npos)
        << banner;
  }
}

}  // namespace
