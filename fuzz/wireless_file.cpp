// unitbus's reader of the wireless configuration file, which users upload
// as /home/hb2/wireless.nrv: every line, section and value.
#include "busd/wl_config.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_Put_File("/tmp/wireless.nrv", data, size);
  Wl_Config_Read("/tmp/wireless.nrv");
  return 0;
}
