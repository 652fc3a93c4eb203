#include "daemon/records/record_saves.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/time_base.h"

const char* const saved_record_names[SAVED_RECORDS] = {"NRV.CFG", "NET.CFG",    "NRV.ACC",      "NRV.CMB",
                                                       "NRV.PWD", "EVENT.LOGS", "ALARM.HISTORY"};
SaveMark save_marks[SAVED_RECORDS];

static_assert(RECORD_OWED_CONFIG == 1u << SAVED_CONFIG && RECORD_OWED_NET_CONFIG == 1u << SAVED_NET_CONFIG &&
              RECORD_OWED_ACCESS == 1u << SAVED_ACCESS && RECORD_OWED_COMBINATIONS == 1u << SAVED_COMBINATIONS &&
              RECORD_OWED_USERS == 1u << SAVED_USERS && RECORD_OWED_EVENT_LOGS == 1u << SAVED_EVENT_LOGS &&
              RECORD_OWED_ALARM_HISTORY == 1u << SAVED_ALARM_HISTORY);

namespace {

// Where the marker may stand: beside the record files, so that it outlives
// a power cycle; else on the RAM file system, which takes an empty file when
// the flash is full and outlives a restart of the daemon, not a power cycle.
const char* const lost_marker_folders[] = {".", "/tmpfs/tmp"};

void Lost_Marker_Path(const char* folder, SavedRecord record, char* path, size_t room) {
  snprintf(path, room, "%s/%s.lost", folder, saved_record_names[record]);
}

}  // namespace

void Publish_Records_Owed() {
  uint32_t owed = 0;
  for (int r = 0; r < SAVED_RECORDS; r++) {
    if (save_marks[r].owed) owed |= 1u << r;
  }
  Shm_Put_Word(&shared_segment->reserved.records_owed, owed);
}

// An empty file: its name is the whole message, and it needs no data block.
bool Write_Lost_Marker(SavedRecord record) {
  SaveMark& mark = save_marks[record];
  for (const char* folder : lost_marker_folders) {
    if (mark.marked) break;
    char path[64];
    Lost_Marker_Path(folder, record, path, sizeof path);
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    const bool ok = fsync(fd) == 0;
    if (close(fd) == 0 && ok) {
      Sync_Folder(path);
      mark.marked = 1;
    }
  }
  return mark.marked;
}

uint32_t Find_Lost_Markers() {
  // Nothing is owed yet in this run.
  memset(save_marks, 0, sizeof save_marks);
  uint32_t found = 0;
  for (int r = 0; r < SAVED_RECORDS; r++) {
    for (const char* folder : lost_marker_folders) {
      char path[64];
      Lost_Marker_Path(folder, static_cast<SavedRecord>(r), path, sizeof path);
      if (access(path, F_OK) == 0) found |= 1u << r;
    }
  }
  return found;
}

void Remove_Lost_Markers(SavedRecord record) {
  SaveMark& mark = save_marks[record];
  if (mark.owed) return;
  for (const char* folder : lost_marker_folders) {
    char path[64];
    Lost_Marker_Path(folder, record, path, sizeof path);
    if (access(path, F_OK) != 0) continue;
    Remove_File(path);
    Sync_Folder(path);
  }
  mark.marked = 0;
}

void Note_Record_Save(SavedRecord record, FileStatus status) {
  SaveMark& mark = save_marks[record];
  const uint8_t was = mark.owed;
  mark.owed = status != FS_OK;
  if (mark.owed) {
    mark.stamp = now;
    // A marker that did not fit at the first failure is tried at each retry.
    Write_Lost_Marker(record);
  } else if (was) {
    Remove_Lost_Markers(record);
  }
  if (mark.owed != was) Publish_Records_Owed();
}
