// One unit's hostile bus image (BusStatus, and its UnitValues when the input
// is long enough) into nrv_main's unit cycle: handshake, detection,
// acquisition and, in every 1000 ms block, the message evaluations. A stand-in
// for unitbus answers each handshake command with its own code.
//
// Input: [flags][BusStatus][UnitValues]. Flags bit 0: the unit is configured
// as the image reports it (type, serial, modules), so the acquisition takes
// it; bit 1: the image's handshake answer stands instead of the stand-in's;
// bits 2-7: passes of 100 ms to run, plus 30.
#include <cstring>

#include "common/unit_counts.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/unit_cycle.h"
#include "fuzz/fuzz_target.h"
#include "tests/daemon/monitor/unit_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + sizeof(BusStatus)) return 0;
  const uint8_t flags = data[0];
  BusStatus image;
  memcpy(&image, data + 1, sizeof image);
  UnitValues values{};
  const size_t rest = size - 1 - sizeof image;
  memcpy(&values, data + 1 + sizeof image, rest < sizeof values ? rest : sizeof values);

  Driver_Start(100);
  UnitConfig& cfg = nrv_work.unit_config[0];
  if (flags & 1) {
    cfg.unit_type = image.unit_type;
    cfg.serial = static_cast<uint32_t>(image.serial);
    cfg.module_mask = image.module_mask;
    cfg.message_count = image.value_count;
  }
  const int passes = 30 + (flags >> 2);
  for (int pass = 0; pass < passes; pass++) {
    BusStatus& bus = nrv_work.bus_status[0];
    const uint8_t answer = bus.handshake_status;
    bus = image;
    if (!(flags & 2)) bus.handshake_status = answer;
    nrv_work.unit_values[0] = values;
    Driver_Pass(100);
    const UnitStatus& st = nrv_work.unit_status[0];
    Fuzz_Require(st.sensor_count <= MAX_UNIT_SENSORS, "sensor count within the status record");
    Fuzz_Require(st.output_count <= MAX_UNIT_OUTPUTS, "output count within the status record");
    Fuzz_Require(memchr(st.name, 0, sizeof st.name) != nullptr, "the unit's name ends in NUL");
    Fuzz_Require(handshake_state[0] <= HS_LOST, "handshake within its states");
  }
  return 0;
}
