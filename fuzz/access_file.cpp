// NRV.ACC, the door codes, through the start-up loader.
#include "daemon/records/access_files.h"
#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RecordBlock region{&nrv_work.access_table, sizeof nrv_work.access_table};
  Fuzz_Load_Twice(ACCESS_FILE, data, size, Load_Access_Codes, &region, 1);
  return 0;
}
