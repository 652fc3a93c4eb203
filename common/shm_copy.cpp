#include "common/shm_copy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/shm.h"

namespace {

struct ByteRun {
  uint32_t offset;
  uint32_t length;
  bool shadowed;  // found against the shadow, which then follows it
};

// Runs gathered for one lock. A longer list grows the room, so that one
// write-back is one hold; without memory for it the write-back is refused
// whole: written in several holds, a reader could take half a change.
constexpr int RUN_CAPACITY = 1024;
ByteRun first_runs[RUN_CAPACITY];
ByteRun* runs = first_runs;
int run_room = RUN_CAPACITY;
int run_count;
// A lock of this write-back failed: the rest of it is dropped.
bool copy_failed;
// The list could not grow: nothing of this write-back is written.
bool list_full;
// Bytes judged on had changed under the hold: nothing was written.
bool judged_stale;

bool Same_As_Shadow(const uint8_t* segment, const uint8_t* shadow, uint32_t offset, uint32_t length) {
  return memcmp(segment + offset, shadow + offset, length) == 0;
}

// Under the hold: whether the segment still holds what the write-back was judged on.
bool Judgement_Holds(const SharedSegment* shadow, const ShmJudge* judge) {
  if (!judge || !shadow) return true;
  const uint8_t* seg = reinterpret_cast<const uint8_t*>(shared_segment);
  const uint8_t* sh = reinterpret_cast<const uint8_t*>(shadow);
  for (int i = 0; i < run_count; i++) {
    if (runs[i].shadowed && !Same_As_Shadow(seg, sh, runs[i].offset, runs[i].length)) return false;
  }
  for (int i = 0; i < judge->count; i++) {
    if (!Same_As_Shadow(seg, sh, judge->ranges[i].offset, judge->ranges[i].length)) return false;
  }
  return true;
}

// Brings the lines a copy will write into the cache (and maps their pages),
// so that the lock is held for the copy alone.
void Warm_Lines(const uint8_t* dst, uint32_t offset, uint32_t length) {
  const volatile uint8_t* at = dst + offset;
  for (uint32_t i = 0; i < length; i += 64) (void)at[i];
  (void)at[length - 1];
}

bool Grow_Runs() {
  const int room = 2 * run_room;
  ByteRun* more = static_cast<ByteRun*>(malloc(sizeof(ByteRun) * static_cast<size_t>(room)));
  if (!more) return false;
  memcpy(more, runs, sizeof(ByteRun) * static_cast<size_t>(run_count));
  if (runs != first_runs) free(runs);
  runs = more;
  run_room = room;
  return true;
}

void Flush_Runs(const SharedSegment* work, SharedSegment* shadow, void (*under_lock)() = nullptr,
                const ShmJudge* judge = nullptr) {
  if (run_count == 0 && !under_lock) return;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(work);
  uint8_t* dst = reinterpret_cast<uint8_t*>(shared_segment);
  if (!copy_failed) {
    for (int i = 0; i < run_count; i++) Warm_Lines(dst, runs[i].offset, runs[i].length);
  }
  if (copy_failed || Shm_Lock() < 0) {
    copy_failed = true;
    run_count = 0;
    return;
  }
  if (!Judgement_Holds(shadow, judge)) {
    judged_stale = true;
    run_count = 0;
    if (Shm_Unlock() < 0) copy_failed = true;
    return;
  }
  for (int i = 0; i < run_count; i++) memcpy(dst + runs[i].offset, src + runs[i].offset, runs[i].length);
  if (under_lock) under_lock();
  if (Shm_Unlock() < 0) copy_failed = true;
  if (shadow) {
    uint8_t* sh = reinterpret_cast<uint8_t*>(shadow);
    for (int i = 0; i < run_count; i++) {
      if (runs[i].shadowed) memcpy(sh + runs[i].offset, src + runs[i].offset, runs[i].length);
    }
  }
  run_count = 0;
}

void Add_Run(uint32_t offset, uint32_t length, bool shadowed) {
  if (list_full) return;
  if (run_count == run_room && !Grow_Runs()) {
    list_full = true;
    return;
  }
  runs[run_count++] = {offset, length, shadowed};
}

void Set_Outcome(ShmCopyOutcome* outcome, ShmCopyResult result) {
  if (!outcome) return;
  outcome->result = result;
  outcome->why[0] = 0;
  if (result == COPY_REFUSED) {
    snprintf(outcome->why, sizeof outcome->why,
             "write-back refused: no memory to list more than %d changed runs; nothing was written", run_count);
  }
}

// Finds the runs of bytes in [begin, end) where work and shadow differ.
void Add_Changed_Runs(const SharedSegment* work, const SharedSegment* shadow, uint32_t begin, uint32_t end) {
  constexpr uint32_t BLOCK = 64;
  const uint8_t* a = reinterpret_cast<const uint8_t*>(work);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(shadow);
  uint32_t run_start = 0;
  bool in_run = false;
  uint32_t pos = begin;
  while (pos < end) {
    uint32_t len = end - pos < BLOCK ? end - pos : BLOCK;
    if (!in_run && memcmp(a + pos, b + pos, len) == 0) {
      pos += len;
      continue;
    }
    for (uint32_t i = pos; i < pos + len; i++) {
      bool differs = a[i] != b[i];
      if (differs && !in_run) {
        run_start = i;
        in_run = true;
      } else if (!differs && in_run) {
        Add_Run(run_start, i - run_start, true);
        in_run = false;
      }
    }
    pos += len;
  }
  if (in_run) Add_Run(run_start, end - run_start, true);
}

}  // namespace

int Shm_Copy_In(SharedSegment* work, SharedSegment* shadow, const RegionId* regions, int count) {
  if (Shm_Lock() < 0) return -1;
  for (int i = 0; i < count; i++) {
    const RegionInfo& r = shm_regions[regions[i]];
    memcpy(Region_Ptr(work, regions[i]), Region_Ptr(shared_segment, regions[i]), r.size);
  }
  const int rc = Shm_Unlock() < 0 ? -1 : 0;
  if (!shadow) return rc;
  // Even from a removed segment: copy and shadow stay alike.
  for (int i = 0; i < count; i++) {
    memcpy(Region_Ptr(shadow, regions[i]), Region_Ptr(work, regions[i]), shm_regions[regions[i]].size);
  }
  return rc;
}

int Shm_Copy_Out(const SharedSegment* work, SharedSegment* shadow, const ShmCopy* list, int count,
                 void (*under_lock)(), ShmCopyOutcome* outcome, const ShmJudge* judge) {
  run_count = 0;
  copy_failed = false;
  list_full = false;
  judged_stale = false;
  for (int i = 0; i < count && !list_full; i++) {
    const RegionInfo& r = shm_regions[list[i].region];
    if (list[i].mode == COPY_CHANGED && shadow) {
      Add_Changed_Runs(work, shadow, r.offset, r.offset + r.size);
    } else {
      Add_Run(r.offset, r.size, false);
    }
  }
  if (list_full) {
    Set_Outcome(outcome, COPY_REFUSED);
    run_count = 0;
    return -1;
  }
  Flush_Runs(work, shadow, under_lock, judge);
  Set_Outcome(outcome, copy_failed ? COPY_DROPPED : judged_stale ? COPY_STALE : COPY_WRITTEN);
  return copy_failed || judged_stale ? -1 : 0;
}
