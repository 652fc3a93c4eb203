/*
 * Starts a record-file target in the board's working folder and checks that a load is stable: the
 * regions filled by the first load are copied aside, and a second load of what the first left on
 * disk must reproduce them.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

void Fuzz_Record_Start() {
  Fuzz_Quiet_Console();
  Fuzz_Segment();
  if (chdir("/home/hb2") != 0) {
    fprintf(stderr, "fuzz: no /home/hb2: run the target in a private board (sim/board run -- ...)\n");
    abort();
  }
}

void Fuzz_Load_Twice(const char* path, const uint8_t* data, size_t size, void (*load)(),
                     const RecordBlock* regions, size_t count) {
  // Made once and reused across runs; all regions together must fit in its SharedSegment size.
  static std::unique_ptr<uint8_t[]> first = std::make_unique<uint8_t[]>(sizeof(SharedSegment));
  memset(&nrv_work, 0, sizeof nrv_work);
  Fuzz_Put_File(path, data, size);
  load();
  size_t at = 0;
  for (size_t i = 0; i < count; i++) {
    Fuzz_Require(at + regions[i].size <= sizeof(SharedSegment), "regions fit the copy");
    memcpy(first.get() + at, regions[i].data, regions[i].size);
    at += regions[i].size;
  }
  // Zeroed again so that both loads start alike.
  memset(&nrv_work, 0, sizeof nrv_work);
  load();
  at = 0;
  for (size_t i = 0; i < count; i++) {
    Fuzz_Require(memcmp(first.get() + at, regions[i].data, regions[i].size) == 0,
                 "a second load takes what the first one left");
    at += regions[i].size;
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz_Record_Start();
  return 0;
}
