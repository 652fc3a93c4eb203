// Copy-in and write-back of whole regions between the segment and a program's
// private working image (a SharedSegment-shaped copy; untouched regions cost
// no memory). One lock covers one list; nothing but memcpy runs under it.
#pragma once
#include <cstdint>

#include "common/segment.h"

enum ShmCopyMode : uint8_t {
  COPY_WHOLE,    // the region as it is in the working image
  COPY_CHANGED,  // only the bytes that differ from the shadow taken at copy-in
};

struct ShmCopy {
  RegionId region;
  ShmCopyMode mode;
};

// What became of a write-back, for its program to tell: the copy layer tells
// nobody itself.
enum ShmCopyResult : uint8_t {
  COPY_WRITTEN,
  COPY_DROPPED,  // a lock failed or the segment was found removed: the rest was dropped
  COPY_REFUSED,  // no memory to list the changed runs: nothing was written
  COPY_STALE,    // bytes the write-back was judged on changed since they were read: nothing was written
};

// A run of segment bytes.
struct ShmRange {
  uint32_t offset;
  uint32_t length;
};

// What a write-back's judgement rests on: under its hold, before anything
// is written, the segment must still hold as the shadow does every byte it
// would write (its changed runs) and every range given (whole fields it
// writes, fields its rules read); else nothing is written (COPY_STALE).
struct ShmJudge {
  const ShmRange* ranges;
  int count;
};

struct ShmCopyOutcome {
  ShmCopyResult result;
  char why[128];  // with COPY_REFUSED, the line for the program to tell; else empty
};

// Copies the listed regions from the segment into work under one lock; when
// shadow is given, keeps there what was read, for a later COPY_CHANGED.
// 0, or -1 when the lock failed (work unchanged) or the segment was found
// removed (what was read came from the removed one).
int Shm_Copy_In(SharedSegment* work, SharedSegment* shadow, const RegionId* regions, int count);

// Writes the listed regions of work back into the segment. COPY_CHANGED writes
// only the byte runs that differ from shadow, so a program never undoes another
// program's change to bytes it did not change itself; shadow is brought up to
// date for those runs afterwards (a region written whole leaves its shadow as
// it is: only the regions written back by changed bytes keep one). The runs
// are found before the lock is taken, and the whole list is written under one
// hold. under_lock, when given, runs in that hold after the copies (the
// marks that must never be seen without the data, nor the data without
// them); not at all when the lock was not taken. 0, or -1 when a lock failed
// or the segment was found removed: the rest of the write-back is dropped,
// never written into a segment attached later. -1 too, with nothing written,
// when there was no memory to list the runs: the write-back is refused rather
// than split over two holds (only a list with COPY_CHANGED entries can be).
// outcome, when given, says which, and why a refusal was.
// judge, when given with a shadow, holds the write-back to what it was
// judged on (COPY_STALE, -1).
int Shm_Copy_Out(const SharedSegment* work, SharedSegment* shadow, const ShmCopy* list, int count,
                 void (*under_lock)() = nullptr, ShmCopyOutcome* outcome = nullptr, const ShmJudge* judge = nullptr);
