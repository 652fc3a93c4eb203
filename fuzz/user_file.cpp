// NRV.PWD, the web users, through the start-up loader with its rights upgrade.
#include "daemon/records/access_files.h"
#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RecordBlock region{&nrv_work.user_table, sizeof nrv_work.user_table};
  Fuzz_Load_Twice(USER_FILE, data, size, Load_Users, &region, 1);
  return 0;
}
