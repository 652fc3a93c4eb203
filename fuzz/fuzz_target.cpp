/*
 * Gives each target a fresh zeroed shared segment and writes its input files, turning any failure
 * into an abort with the rule's name.
 */
#include "fuzz/fuzz_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/shm.h"

SharedSegment& Fuzz_Segment() {
  // Allocated once per process; each call zeroes it again, so no state carries over from one input
  // to the next.
  static std::unique_ptr<SharedSegment> segment = std::make_unique<SharedSegment>();
  memset(segment.get(), 0, sizeof(SharedSegment));
  shared_segment = segment.get();
  return *segment;
}

void Fuzz_Quiet_Console() {
  fflush(stdout);
  int fd = open("/dev/null", O_WRONLY);
  if (fd >= 0) {
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
}

void Fuzz_Put_File(const char* path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path, "wb");
  bool ok = f && fwrite(data, 1, size, f) == size;
  if (f && fclose(f) != 0) ok = false;
  Fuzz_Require(ok, path);
}

void Fuzz_Require(bool ok, const char* rule) {
  if (ok) return;
  fprintf(stderr, "fuzz: broken rule: %s\n", rule);
  abort();
}
