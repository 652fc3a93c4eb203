// NRV.CMB, current and older layout, through the start-up loader, then the
// two listings written from what it took.
#include "daemon/records/combination_file.h"
#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RecordBlock regions[] = {
      {nrv_work.combinations, sizeof nrv_work.combinations},
      {&nrv_work.combination_logic, sizeof nrv_work.combination_logic},
      {&nrv_work.shutdown_servers, sizeof nrv_work.shutdown_servers},
  };
  Fuzz_Load_Twice(COMBINATION_FILE_PATH, data, size, Load_Combinations, regions, 3);
  Write_Combination_Listing();
  Write_Shutdown_Listing();
  return 0;
}
