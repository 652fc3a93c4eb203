// NRV.CFG, current and older layouts, through the start-up loader.
#include "daemon/records/config_file.h"
#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RecordBlock regions[] = {
      {nrv_work.unit_config, sizeof nrv_work.unit_config},
      {&nrv_work.general_settings, sizeof nrv_work.general_settings},
  };
  // Only the unit configurations and general settings are handed over as regions the loader may
  // fill.
  Fuzz_Load_Twice(CONFIG_PATH, data, size, Load_Config, regions, 2);
  // The message count indexes the unit's message arrays, so a loaded count above CONFIG_MESSAGES
  // would reach past them.
  for (const UnitConfig& config : nrv_work.unit_config) {
    Fuzz_Require(config.message_count <= CONFIG_MESSAGES, "message count within its arrays");
  }
  return 0;
}
