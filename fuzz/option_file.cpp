// The option file "/home/nrv/upload/options.nrv" through its start-up reader.
// Whatever the file, only the twenty option bytes of the system state change,
// the two time limits hold, and the bytes no key names stay clear.
#include <cstddef>
#include <cstring>

#include "daemon/main/options.h"
#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

namespace {

constexpr size_t FIRST = offsetof(SystemState, display_no_ip);
constexpr size_t BYTES = 20;
constexpr uint8_t EIGHT_EYES_LIMIT = 120;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SystemState& state = nrv_work.system_state;
  auto* bytes = reinterpret_cast<uint8_t*>(&state);
  memset(bytes, 0xA5, sizeof state);
  Fuzz_Put_File("/home/nrv/upload/options.nrv", data, size);
  Fuzz_Require(Read_Option_File() == 1, "a file that is there is read");
  for (size_t i = 0; i < sizeof state; i++) {
    if (i < FIRST || i >= FIRST + BYTES) Fuzz_Require(bytes[i] == 0xA5, "bytes outside the options stay");
  }
  Fuzz_Require(state.access_eight_eyes <= EIGHT_EYES_LIMIT, "access_eight_eyes within its limit");
  Fuzz_Require(state.eight_eyes_se <= EIGHT_EYES_LIMIT, "eight_eyes_se within its limit");
  for (uint8_t b : state.options_reserved) Fuzz_Require(b == 0, "bytes no key names stay clear");
  return 0;
}
