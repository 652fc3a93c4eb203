/*
 * Keeps the working copies of the alarm combinations, the shut-down logic and the shut-down
 * servers in step with the record file NRV.CMB. Load_Combinations sets every default first and
 * then reads the file over them as three blocks, in the order that the shared blocks array gives
 * both reading and writing. A file with the old date is converted entry by entry, and any other
 * foreign header is refused. A read that is not fully OK always ends in a rewrite, and the
 * defaults are applied again first only when bytes may have been half taken. Copy_Combination_File
 * publishes the record file for download through a temporary file and a rename.
 */
#include "daemon/records/combination_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "daemon/base/shared_copy.h"
#include "daemon/records/transfer_files.h"
#include "daemon/records/record_saves.h"

#include "common/output_file.h"

namespace {

constexpr int COMBINATIONS_PER_GROUP = 40;
constexpr int COMBINATION_COUNT = 160;
constexpr uint8_t DEFAULT_STATE = 4;  // a condition on "ok"
constexpr uint16_t DEFAULT_SERVER_PORT = 6003;
constexpr int OLD_ENTRY_SIZE = 8;
constexpr size_t OLD_BODY_SIZE = COMBINATION_COUNT * OLD_ENTRY_SIZE;  // 1280
constexpr size_t BODY_SIZE = sizeof(SharedSegment::combinations) +
                             sizeof(SharedSegment::combination_logic) +
                             sizeof(SharedSegment::shutdown_servers);
// Save writes this sum as the header's record size, so the assert ties the file's body to the
// three struct arrays and stops the build if their sizes change.
static_assert(BODY_SIZE == 5040);
// The conversion puts an old entry's eighth byte into output_action, so this offset is fixed by
// the old layout.
static_assert(offsetof(Combination, output_action) == 15);

void Default_Combination(Combination& c) {
  // Bytes 18 and 19 are not the defaults' business.
  for (CombinationCondition* cond : {&c.condition1, &c.condition2, &c.condition3, &c.condition4})
    *cond = {0, 0, DEFAULT_STATE};
  c.operator_12 = c.operator_34 = c.operator_pairs = 0;
  c.output_action = 0;
  c.word = 0;
}

void Default_Servers() {
  memset(nrv_work.combination_logic, 0, sizeof nrv_work.combination_logic);
  memset(nrv_work.shutdown_servers, 0, sizeof nrv_work.shutdown_servers);
  // Names count from 1, so group index 2 and server index 4 give "Server 03:05".
  for (int g = 0; g < SHUTDOWN_GROUPS; g++) {
    for (int n = 0; n < SHUTDOWN_SERVERS_PER_GROUP; n++) {
      ShutdownServer& s = nrv_work.shutdown_servers[g][n];
      // Two digits each: the byte casts tell the compiler the numbers are small.
      snprintf(s.name, sizeof s.name, "Server %.2d:%.2d", static_cast<uint8_t>(g + 1), static_cast<uint8_t>(n + 1));
      snprintf(s.address, sizeof s.address, "0.0.0.0");
      s.port = DEFAULT_SERVER_PORT;
    }
  }
}

// Both reading and writing use this one table, which points straight at nrv_work. The file order
// and the working copies therefore always agree.
RecordBlock blocks[] = {
    {nrv_work.combinations, sizeof nrv_work.combinations},
    {nrv_work.combination_logic, sizeof nrv_work.combination_logic},
    {nrv_work.shutdown_servers, sizeof nrv_work.shutdown_servers},
};
constexpr size_t BLOCK_COUNT = sizeof blocks / sizeof blocks[0];

// The one older layout: conditions 1 and 2 with their operator, then the
// output action, per entry.
FileStatus Convert_Old_Layout(FILE* file, bool* defaults) {
  uint8_t old[OLD_BODY_SIZE];
  size_t got = fread(old, 1, sizeof old, file);
  if (got != sizeof old) {
    printf("NRV.CMB(1) size:%d, in file:%d\n\r", static_cast<int>(got), static_cast<int>(sizeof old));
    *defaults = true;
    return FS_READ_FAILED;
  }
  printf("Update NRV.CMB(1)\n\r");
  // Only the first 7 bytes and output_action are taken from the old entry. The other bytes keep
  // what Load_Combinations set before the read.
  for (int i = 0; i < COMBINATION_COUNT; i++) {
    auto* entry = reinterpret_cast<uint8_t*>(&nrv_work.combinations[i]);
    memcpy(entry, old + OLD_ENTRY_SIZE * i, 7);
    nrv_work.combinations[i].output_action = old[OLD_ENTRY_SIZE * i + 7];
  }
  // The old layout has no logic or server data, so those parts get their defaults.
  Set_Combination_Defaults(COMBINATION_GROUP_SERVERS);
  return FS_UPDATED;
}

FileStatus Read_Combination_File(bool* defaults) {
  FILE* file;
  RecordFileHeader header;
  FileStatus status = Open_Record_File(COMBINATION_FILE_PATH, &file, &header);
  // A failed open asks for defaults. Other open statuses are returned unchanged, with the defaults
  // already in place.
  if (status == FS_READ_FAILED) *defaults = true;
  if (status != FS_OK) return status;
  if (header.magic != COMBINATION_FILE_MAGIC) {
    status = FS_INVALID;
  } else if (header.Date_Code != COMBINATION_FILE_DATE || header.format != COMBINATION_FILE_FORMAT) {
    // Only the known old layout is converted; any other foreign date or
    // format is refused rather than read as if it were current.
    printf("NRV.CMB act. Version, Date:%x\n\r", header.Date_Code);
    status = header.Date_Code == COMBINATION_FILE_OLD_DATE ? Convert_Old_Layout(file, defaults)
                                                           : FS_INCOMPATIBLE;
  } else {
    status = Read_Record_Blocks(file, blocks, BLOCK_COUNT);
    // A failed block read may have half-filled the working copies, so everything is reset.
    if (status != FS_OK) *defaults = true;
  }
  fclose(file);
  return status;
}

// Terminates a text field inside its room; the bytes before stay as stored.
void Terminate(char* text, size_t size) {
  // A field that already has a NUL anywhere inside its room is left untouched.
  if (!memchr(text, 0, size)) text[size - 1] = 0;
}

bool Write_All(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void Set_Combination_Defaults(uint8_t group) {
  int first = 0, count = 0;
  if (group == COMBINATION_GROUP_ALL) {
    count = COMBINATION_COUNT;
  } else if (group < SHUTDOWN_GROUPS) {
    first = COMBINATIONS_PER_GROUP * group;
    count = COMBINATIONS_PER_GROUP;
  }
  for (int i = first; i < first + count; i++) Default_Combination(nrv_work.combinations[i]);
  if (group == COMBINATION_GROUP_ALL || group == COMBINATION_GROUP_SERVERS) Default_Servers();
}

void Save_Combinations() {
  Note_Record_Save(SAVED_COMBINATIONS,
                   Write_Record_File(COMBINATION_FILE_PATH, "NRV.CMB",
                                     {COMBINATION_FILE_DATE, COMBINATION_FILE_FORMAT, COMBINATION_FILE_MAGIC,
                                      static_cast<uint32_t>(BODY_SIZE)},
                                     blocks, BLOCK_COUNT, RECORD_MODE_SHARED));
  Export_Config_File();
  Write_Combination_Listing();
  Write_Shutdown_Listing();
}

void Load_Combinations() {
  // Defaults come first, so a refused or missing file still leaves complete working copies.
  Set_Combination_Defaults(COMBINATION_GROUP_ALL);
  bool defaults = false;
  FileStatus status = Read_Combination_File(&defaults);
  Sanitise_Shutdown_Servers();
  if (status == FS_OK) return;
  Print_File_Status("NRV.CMB", status);
  // The flag is set only where the read may have changed the working copies. Refused files already
  // hold the defaults.
  if (defaults) Set_Combination_Defaults(COMBINATION_GROUP_ALL);
  Save_Combinations();
}

void Sanitise_Shutdown_Servers() {
  for (auto& group : nrv_work.shutdown_servers) {
    for (ShutdownServer& s : group) {
      Terminate(s.name, sizeof s.name);
      Terminate(s.address, sizeof s.address);
    }
  }
}

bool Copy_Combination_File() {
  // The record file is small and ours: read it whole, refuse anything larger.
  uint8_t image[2 * (sizeof(RecordFileHeader) + BODY_SIZE)];
  int in = open(COMBINATION_FILE_SOURCE, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  size_t size = 0;
  for (;;) {
    ssize_t n = read(in, image + size, sizeof image - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
    if (size == sizeof image) break;
  }
  close(in);
  if (size == sizeof image) return false;

  // Operators fetch the copy over FTP at any time: they see the old one or
  // the new one, never half of it.
  char temp[PATH_MAX];
  snprintf(temp, sizeof temp, "%s.tmp", COMBINATION_FILE_COPY);
  int out = Open_Output_File(temp, O_WRONLY | O_TRUNC, 0666);
  if (out < 0) return false;
  bool ok = Write_All(out, image, size);
  if (close(out) != 0) ok = false;
  // The rename replaces the old copy in a single step, because the temporary file sits in the same
  // directory.
  if (ok && rename(temp, COMBINATION_FILE_COPY) != 0) ok = false;
  // A failed copy removes the temporary file and leaves the previous download in place.
  if (!ok) unlink(temp);
  return ok;
}
