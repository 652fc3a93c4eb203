// What every fuzz target shares: the daemon's stand-in segment in process
// memory, a quiet console, and the one way a target reports a broken rule
// (abort, so libFuzzer keeps the input).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/segment.h"
#include "daemon/records/record_file.h"

// A zeroed segment in process memory, made the program's shared_segment.
SharedSegment& Fuzz_Segment();

// Sends the console (stdout) to /dev/null: the loaders report every refused
// input there, which would flood the fuzzer's own output.
void Fuzz_Quiet_Console();

// Replaces path with the size bytes of data; aborts when that fails (the
// target could not test anything).
void Fuzz_Put_File(const char* path, const uint8_t* data, size_t size);

// Aborts with the rule's name on stderr when ok is false.
void Fuzz_Require(bool ok, const char* rule);

// Start of a target of nrv_main's side: quiet console, a stand-in segment,
// and the daemon's working folder /home/hb2 of a private board (aborts
// outside one). It is the LLVMFuzzerInitialize of every target that links
// nrv_fuzz_record.
void Fuzz_Record_Start();

// Writes data as path, runs load on a zeroed working copy, then runs it
// again on what the first load left on disk: the regions of the working copy
// that the file fills must come out the same, whether the first load took
// the file, converted it or replaced it by defaults and a fresh file.
void Fuzz_Load_Twice(const char* path, const uint8_t* data, size_t size, void (*load)(),
                     const RecordBlock* regions, size_t count);

// The form targets' posts: calls apply(name, value) for each pair of the
// input written as name NUL value NUL ... (a missing last value is empty).
template <typename Apply>
void Fuzz_Each_Pair(const uint8_t* data, size_t size, Apply apply) {
  const std::string rest(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at < rest.size()) {
    const std::string name = rest.c_str() + at;
    at += name.size() + 1;
    const std::string value = at < rest.size() ? rest.c_str() + at : "";
    at += value.size() + 1;
    apply(name.c_str(), value.c_str());
  }
}
