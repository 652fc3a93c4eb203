// Software and root file system updates: both paths end in a reboot with the
// logs saved and the markers gone; the start after an update tells its result.
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/clock/maintenance.h"
#include "daemon/main/reboot.h"
#include "tests/daemon/clock/maint_fixture.h"

namespace {

// The presence of these markers starts the update checks; with neither present, nothing runs.
constexpr char FIRMWARE_MARKER[] = "/home/nrv/upload/update";
constexpr char ROOTFS_MARKER[] = "/home/nrv/download/update_l";
constexpr char ROOTFS_SCRIPT[] = "/home/nrv/download/update_l.sh";

void Put_Recording_Rootfs_Script() {
  // The script only appends its name and arguments to the calls log, which is what the tests
  // compare against Calls().
  Write_Test_File(ROOTFS_SCRIPT, "#!/bin/sh\necho \"update_l.sh $*\" >> /board/log/calls\n");
  chmod(ROOTFS_SCRIPT, 0644);  // the daemon makes it executable
}

}  // namespace

TEST_F(MaintBoard, FirmwareUpdateAllowedNotesTheVersionAndReboots) {
  nrv_work.hardware_info.hw_version = 301;
  Put(nrv_work.system_state.daemon_version, "V3.10");
  // The version text holds quotes and a command substitution; it is expected back literally in
  // update.tmp and in the event, with only the one reboot recorded.
  Write_Test_File(FIRMWARE_MARKER, "V3.20 \"$(reboot)\"\n");
  Write_Test_File("/home/nrv/upload/update.sh", "#!/bin/sh\n");
  Check_Firmware_Update();
  Reboot_Step();
  Finish_Programs();
  EXPECT_FALSE(Exists(FIRMWARE_MARKER));
  // The script must end up executable for owner, group and others.
  EXPECT_EQ(Mode_Of("/home/nrv/upload/update.sh") & 0111, 0111u);
  EXPECT_EQ(Read_File("/home/nrv/upload/update.tmp"), "Software update from V3.10 to V3.20 \"$(reboot)\"\n");
  EXPECT_EQ(Last_Event(), "Software update from V3.10 to V3.20 \"$(reboot)\"");
  EXPECT_EQ(Calls(), "reboot ''\n");
  // The logs are saved before the reboot.
  EXPECT_TRUE(Exists("/home/hb2/EVENT.LOGS"));
  EXPECT_TRUE(Exists("/home/hb2/ALARM.HISTORY"));
}

// Version 302 is refused: the upload's .tgz and .sh files are removed, while a text file and a
// directory named like a script stay.
TEST_F(MaintBoard, FirmwareUpdateRefusedRemovesTheUploadAndReboots) {
  nrv_work.hardware_info.hw_version = 302;
  Write_Test_File(FIRMWARE_MARKER, "V3.20\n");
  Write_Test_File("/home/nrv/upload/image.tgz", "x");
  Write_Test_File("/home/nrv/upload/update.sh", "x");
  Write_Test_File("/home/nrv/upload/keep.txt", "x");
  ASSERT_EQ(mkdir("/home/nrv/upload/dir.sh", 0755), 0);
  Check_Firmware_Update();
  Reboot_Step();
  Finish_Programs();
  EXPECT_FALSE(Exists(FIRMWARE_MARKER));
  EXPECT_FALSE(Exists("/home/nrv/upload/image.tgz"));
  EXPECT_FALSE(Exists("/home/nrv/upload/update.sh"));
  EXPECT_TRUE(Exists("/home/nrv/upload/keep.txt"));
  EXPECT_TRUE(Exists("/home/nrv/upload/dir.sh"));
  // A refused update writes no update.tmp result.
  EXPECT_FALSE(Exists("/home/nrv/upload/update.tmp"));
  EXPECT_EQ(Last_Event(), Get_Text(TEXT_EV_UPDATE_REFUSED));
  EXPECT_EQ(Calls(), "reboot ''\n");
}

TEST_F(MaintBoard, NoMarkerNoUpdate) {
  Check_Firmware_Update();
  Check_Rootfs_Update();
  Finish_Programs();
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(Events().empty());
}

TEST_F(MaintBoard, RootfsUpdateRunsTheScriptWithTheHardwareVersionThenReboots) {
  // The hardware version is passed to the script as its argument, as the expected update_l.sh 420
  // line shows.
  nrv_work.hardware_info.hw_version = 420;
  Write_Test_File("/home/nrv/download/linux", "");
  Write_Test_File(ROOTFS_MARKER, "cramfs V5.31\n");
  Put_Recording_Rootfs_Script();
  Check_Rootfs_Update();
  Check_Rootfs_Update();  // the script still runs: not started twice
  Finish_Programs();
  Reboot_Step();  // asked when the script ended
  Finish_Programs();
  // One script run then one reboot: the second check did not start the script again.
  EXPECT_EQ(Calls(), "update_l.sh 420\nreboot ''\n");
  EXPECT_FALSE(Exists(ROOTFS_MARKER));
  EXPECT_FALSE(Exists(ROOTFS_SCRIPT));
  EXPECT_EQ(Last_Event(), "Image/Linux upgrade");
}

// When refused, the script is not run, and only the reboot is recorded.
TEST_F(MaintBoard, RootfsUpdateRefusedRemovesItsMarkerAndReboots) {
  nrv_work.hardware_info.hw_version = 302;
  Write_Test_File(ROOTFS_MARKER, "cramfs V5.31\n");
  Put_Recording_Rootfs_Script();
  Check_Rootfs_Update();
  Reboot_Step();
  Finish_Programs();
  EXPECT_EQ(Calls(), "reboot ''\n");
  EXPECT_FALSE(Exists(ROOTFS_MARKER));
  EXPECT_EQ(Last_Event(), Get_Text(TEXT_EV_UPDATE_REFUSED));
}

// Each line becomes an event with its \r\n or \n removed; the file is then deleted, so a second
// call adds nothing.
TEST_F(MaintBoard, UpdateResultLinesBecomeEvents) {
  Write_Test_File("/home/nrv/upload/update.tmp", "first line\r\nsecond line\n");
  Log_Update_Result();
  const std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "Update: first line");
  EXPECT_EQ(events[1], "Update: second line");
  EXPECT_FALSE(Exists("/home/nrv/upload/update.tmp"));
  Log_Update_Result();
  EXPECT_EQ(Events().size(), 2u);
}

// Generation 1 accepts the board's V2.45 without an event, while generation 2 expects V5.31 and
// reports the mismatch.
TEST_F(MaintBoard, RootfsVersionByGeneration) {
  // The board's /etc/cramfs.version holds "V2.45".
  nrv_work.system_state.hw_generation = 1;
  Check_Rootfs_Version();
  EXPECT_TRUE(Events().empty());
  nrv_work.system_state.hw_generation = 2;
  Check_Rootfs_Version();
  EXPECT_EQ(Last_Event(), "Root file system is not up to date (expected V5.31)");
}
