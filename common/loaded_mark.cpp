/*
 * Publishes, clears and checks nrv_main's loaded mark in the reserved region, each access one
 * shared word; clearing zeroes only the pid, which a check compares first.
 */
#include "common/loaded_mark.h"

#include "common/process_name.h"
#include "common/shm.h"
#include "common/shm_field.h"

bool Put_Loaded_Mark(pid_t pid) {
  ReservedArea& r = shared_segment->reserved;
  uint64_t start = 0;
  const bool known = Process_Start_Time(pid, &start);
  // A reader that sees the pid sees the start time it goes with.
  Shm_Put_Word(&r.loaded_start[0], static_cast<uint32_t>(start));
  Shm_Put_Word(&r.loaded_start[1], static_cast<uint32_t>(start >> 32));
  Shm_Put_Word(&r.records_loaded, static_cast<uint32_t>(pid));
  return known;
}

void Clear_Loaded_Mark() { Shm_Put_Word(&shared_segment->reserved.records_loaded, 0); }

bool Loaded_Mark_Names(pid_t pid, uint64_t* start_marked) {
  ReservedArea& r = shared_segment->reserved;
  // A pid of 0 or below, or a cleared mark, matches nothing.
  if (pid <= 0 || Shm_Get_Word(&r.records_loaded) != static_cast<uint32_t>(pid)) return false;
  const uint64_t marked = Shm_Get_Word(&r.loaded_start[0]) | static_cast<uint64_t>(Shm_Get_Word(&r.loaded_start[1])) << 32;
  uint64_t start;
  // An ended process, or a later one under the recycled pid, fails here.
  if (!Process_Start_Time(pid, &start) || start != marked) return false;
  if (start_marked) *start_marked = marked;
  return true;
}
