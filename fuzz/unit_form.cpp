// The unit page's form as a browser may send it: each name and value into
// the unit field applier, as the administrator in web mode 1 (every field
// reachable). Whatever the pairs, only the posted unit's records change (the
// central unit's settings for unit 4 and above), and in the segment only the
// posted unit's cooling-device words.
//
// Input: [unit][sub-index][unit type][sensor type of every slot] then
// "name\0value\0..." pairs.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_state.h"
#include "web/config/unit_apply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  SharedSegment& segment = Fuzz_Segment();
  memset(&cgi_image, 0, sizeof cgi_image);
  cgi_program = &CONFIG_PROGRAM;
  cgi_image.general_settings.web_mode = 1;
  request_user_slot = 17;
  const unsigned u = data[0] % 6, b = data[1];
  for (auto& config : cgi_image.unit_config) {
    config.unit_type = data[2];
    memset(config.sensor_type, data[3], sizeof config.sensor_type);
  }
  for (auto& status : cgi_image.unit_status) status.output_count = 8;
  current_item = NO_ITEM;
  static SharedSegment image_before, segment_before;
  memcpy(&image_before, &cgi_image, sizeof image_before);
  memcpy(&segment_before, &segment, sizeof segment_before);
  Fuzz_Each_Pair(data + 4, size - 4, [&](const char* name, const char* value) {
    Apply_Unit_Field(u, b, name, value, 0);
  });
  Apply_Held_Limits();
  for (unsigned x = 0; x < UNIT_COUNT; x++) {
    if (x == u) continue;
    // Linked outputs may be switched on every unit: their set requests, not their configuration.
    Fuzz_Require(memcmp(&cgi_image.unit_config[x], &image_before.unit_config[x], sizeof(UnitConfig)) == 0,
                 "another unit's configuration");
    Fuzz_Require(memcmp(&segment.ext_unit_data[x], &segment_before.ext_unit_data[x], sizeof(ExtUnitData)) == 0,
                 "another unit's device values");
    Fuzz_Require(memcmp(&segment.wireless_sensors[x], &segment_before.wireless_sensors[x],
                        sizeof(WirelessSensorTable)) == 0,
                 "another unit's device requests");
  }
  Fuzz_Require(memcmp(&cgi_image.user_table, &image_before.user_table, sizeof image_before.user_table) == 0,
               "the user table");
  Fuzz_Require(memcmp(&segment.unit_config, &segment_before.unit_config, sizeof segment_before.unit_config) == 0,
               "the segment's configuration is the write-back's");
  return 0;
}
