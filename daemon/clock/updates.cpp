// Software and root file system updates with the reboot that ends them, and
// the events of the start after an update.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/line_files.h"
#include "daemon/base/reboot_ask.h"
#include "daemon/records/log_files.h"
#include "daemon/clock/maintenance.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/event_log.h"

namespace {

constexpr char FIRMWARE_MARKER[] = "/home/nrv/upload/update";
constexpr char FIRMWARE_SCRIPT[] = "/home/nrv/upload/update.sh";
constexpr char FIRMWARE_RESULT[] = "/home/nrv/upload/update.tmp";
constexpr char UPLOAD_FOLDER[] = "/home/nrv/upload";
constexpr char ROOTFS_MARKER[] = "/home/nrv/download/update_l";
constexpr char ROOTFS_SCRIPT[] = "/home/nrv/download/update_l.sh";
constexpr char ANY_HARDWARE_MARKER[] = "/home/nrv/download/linux";
constexpr char ROOTFS_VERSION_PATH[] = "/etc/cramfs.version";
// Hardware versions up to 301 take any update. Higher versions take one only while the marker file
// in the download folder exists.
constexpr uint16_t LAST_OPEN_HARDWARE = 301;

// The update script of the root file system runs; the reboot follows it.
uint8_t rootfs_update_running;

int Update_Allowed() {
  return nrv_work.hardware_info.hw_version <= LAST_OPEN_HARDWARE || File_Exists(ANY_HARDWARE_MARKER);
}

void Add_Text_Event(uint16_t number) { Add_Event(Get_Text(number), 1); }

// Adds execute permission for owner, group and others and keeps the other mode bits. If stat
// fails, the file is left unchanged.
void Make_Executable(const char* path) {
  struct stat st;
  if (stat(path, &st) == 0) chmod(path, (st.st_mode & 07777) | 0111);
}

// Regular files of the upload folder whose names end in suffix.
void Remove_Uploads_Ending(const char* suffix) {
  DIR* dir = opendir(UPLOAD_FOLDER);
  if (!dir) return;
  const size_t suffix_length = strlen(suffix);
  // The suffix is compared at the end of the name. lstat is used so that directories and symbolic
  // links that match are left in place.
  while (struct dirent* entry = readdir(dir)) {
    const size_t n = strlen(entry->d_name);
    if (n < suffix_length || strcmp(entry->d_name + n - suffix_length, suffix) != 0) continue;
    char path[sizeof UPLOAD_FOLDER + 256];
    snprintf(path, sizeof path, "%s/%s", UPLOAD_FOLDER, entry->d_name);
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) Remove_File(path);
  }
  closedir(dir);
}

// Clearing the flag lets Check_Rootfs_Update look for a marker again. The reboot is asked only
// after the script has ended.
void Rootfs_Script_Ended(int) {
  rootfs_update_running = 0;
  Remove_File(ROOTFS_SCRIPT);
  Add_Event("Image/Linux upgrade", 1);
  Ask_Reboot();
}

}  // namespace

void Check_Firmware_Update() {
  FILE* marker = fopen(FIRMWARE_MARKER, "re");
  if (!marker) return;
  // A refused update also removes the uploaded .tgz and .sh files, so the refused firmware does
  // not stay in the upload folder.
  if (!Update_Allowed()) {
    fclose(marker);
    Add_Text_Event(TEXT_EV_UPDATE_REFUSED);
    Remove_File(FIRMWARE_MARKER);
    Remove_Uploads_Ending(".tgz");
    Remove_Uploads_Ending(".sh");
    Ask_Reboot();
    return;
  }
  char version[231];
  // The marker's first line is taken as the new version's name.
  Read_Line(marker, version, sizeof version);
  Make_Executable(FIRMWARE_SCRIPT);
  printf("\rUpdating firmware to %s, please wait...\n\r", version);
  fclose(marker);
  // The marker is removed before the reboot is asked, so the next pass and the next start do not
  // run the update again.
  Remove_File(FIRMWARE_MARKER);
  char running[sizeof nrv_work.system_state.daemon_version + 1];
  Copy_Field(running, sizeof running, nrv_work.system_state.daemon_version,
             sizeof nrv_work.system_state.daemon_version);
  char text[200];
  Format_Text(text, sizeof text, Get_Text(TEXT_EV_UPDATING), "ss", running, version);
  // Read back at the next start as the update's result.
  char line[sizeof text + 1];
  // The text holds at most 199 characters, so the text plus the newline always fits in the 201
  // bytes, and n is the full length written.
  const int n = snprintf(line, sizeof line, "%s\n", text);
  Write_Whole_File(FIRMWARE_RESULT, line, static_cast<size_t>(n), 0644);
  Add_Event(text, 1);
  Ask_Reboot();
}

void Check_Rootfs_Update() {
  // While the script runs, the marker is not read again.
  if (rootfs_update_running) return;
  FILE* marker = fopen(ROOTFS_MARKER, "re");
  if (!marker) return;
  if (!Update_Allowed()) {
    fclose(marker);
    Add_Text_Event(TEXT_EV_UPDATE_REFUSED);
    // Else every start would refuse it again.
    Remove_File(ROOTFS_MARKER);
    Ask_Reboot();
    return;
  }
  char line[41];
  Read_Line(marker, line, sizeof line);
  fclose(marker);
  // A marker whose first line lacks "cramfs" is kept and is read again on later passes.
  if (!strstr(line, "cramfs")) return;
  Make_Executable(ROOTFS_SCRIPT);
  printf("\rUpdating cramfs-image to %s, please wait...\n\r", line);
  Remove_File(ROOTFS_MARKER);
  char hardware[8];
  // The hardware version is passed to the script as decimal text; for example, 302 becomes "302".
  snprintf(hardware, sizeof hardware, "%u", static_cast<unsigned>(nrv_work.hardware_info.hw_version));
  const char* const argv[] = {ROOTFS_SCRIPT, hardware, nullptr};
  // The running flag is set only if the script was queued. The reboot then comes from
  // Rootfs_Script_Ended.
  if (Queue_Program(LANE_MAINT, argv, Rootfs_Script_Ended) == 0) rootfs_update_running = 1;
  fflush(stdout);
}

void Log_Update_Result() {
  FILE* file = fopen(FIRMWARE_RESULT, "re");
  if (!file) return;
  char line[101];
  // Each line of the result file, up to 100 characters, becomes its own event.
  while (Read_Line(file, line, sizeof line)) {
    char text[200];
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_UPDATE_RESULT), "s", line);
    Add_Event(text, 1);
  }
  Save_Event_Logs();
  fclose(file);
  // The file is removed after the events are saved, so the next start does not log them again.
  Remove_File(FIRMWARE_RESULT);
}

void Check_Rootfs_Version() {
  // Generation 2 expects one version text and every other generation expects the other.
  const char* expected = nrv_work.system_state.hw_generation == 2 ? "V5.31" : "V2.45";
  char line[51];
  // A missing version file raises the event just as a different version does.
  if (Read_First_Line(ROOTFS_VERSION_PATH, line, sizeof line) && strcmp(line, expected) == 0) return;
  char text[200];
  Format_Text(text, sizeof text, Get_Text(TEXT_EV_ROOTFS_OLD), "s", expected);
  printf("%s\n\r", text);
  Add_Event(text, 1);
  Save_Event_Logs();
}
