// The rack form as a browser may send it: one field name and value at a time
// into the form applier, and every value into the current parser.
//
// Input: [height unit][sensor count][rack units][tag offset][class]
// then "name\0value\0name\0value..." pairs.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/status/view_vam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  SharedSegment& segment = Fuzz_Segment();
  memset(&cgi_image, 0, sizeof cgi_image);
  cgi_program = &STATUS_PROGRAM;
  unsigned h = data[0];
  cgi_image.unit_status[0].sensor_count = data[1];
  cgi_image.unit_config[0].unit_type = 15;
  if (h < VAM_HEIGHT_UNITS) {
    segment.vam_unit_data[0].rack_units[h] = data[2];
    segment.vam_unit_data[0].tag_offset[h] = data[3];
    segment.vam_unit_data[0].dev_class[h] = data[4];
  }
  Vam_Read_Unit(0, h);
  vam_change_mask = 0;
  vam_changed_fields = 0;
  const UnitConfig before = cgi_image.unit_config[0];
  Fuzz_Each_Pair(data + 5, size - 5, [&](const char* name, const char* value) {
    uint8_t rack_units = vam_work.rack_units, offset = vam_work.tag_offset;
    Vam_Apply_Field(0, h, name, value, 0);
    int32_t tenths = -1;
    if (Parse_Current_Tenths(value, &tenths) == CURRENT_TAKEN) Fuzz_Require(tenths >= 0 && tenths <= 199, "current 0.0..19.9 A");
    if (vam_work.rack_units != rack_units) {
      Fuzz_Require(vam_work.rack_units >= 1 && vam_work.rack_units <= data[1], "rack units within the rack");
    }
    if (vam_work.tag_offset != offset && vam_work.tag_offset != 0) {
      Fuzz_Require(vam_work.tag_offset <= (vam_work.rack_units - 1) * 3, "tag offset within the device");
    }
    Fuzz_Require(vam_work.dev_class <= 255, "class fits its byte");
  });
  for (const char* t : {vam_work.location, vam_work.racknumber, vam_work.tag_name, vam_work.inventory, vam_work.aux}) {
    Fuzz_Require(memchr(t, 0, 201) != nullptr, "texts keep their end");
  }
  // Outside the rack the unit record stays as it was.
  bool inside = h < VAM_HEIGHT_UNITS && h < data[1];
  if (!inside) {
    UnitConfig after = cgi_image.unit_config[0];
    after.changed = before.changed;
    Fuzz_Require(memcmp(&before, &after, sizeof before) == 0, "no unit record write past the rack");
  }
  Fuzz_Require(vam_changed_fields <= 64, "changed fields count fields");
  return 0;
}
