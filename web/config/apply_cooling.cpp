// Settings of a cooling device (a 32-sensor wireless unit's slot of type
// 108), written in place for unitbus: the request value first, then the
// device's change counter (unitbus sends while it is not 0 and clears it),
// then the current value the page shows. Each store is one atomic access.
#include <cstdint>

#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "web/common/cgi_attach.h"
#include "web/common/web_rights.h"
#include "web/config/apply_fields.h"
#include "web/common/form_refusals.h"

namespace {

// Register fields of a device setting: current value (ExtUnitData) and
// request in tenths (WirelessSensorTable).
struct CoolingSetting {
  uint16_t field;
  int32_t lo, hi;
  int32_t also;  // one more accepted value, or -1
  int32_t (ExtUnitData::*current)[32];
  int32_t (WirelessSensorTable::*request)[32];
};

constexpr CoolingSetting COOLING_SETTINGS[] = {
    {2302, 20, 55, -1, &ExtUnitData::reg20, &WirelessSensorTable::reg20},
    {2303, 10, 60, 99, &ExtUnitData::reg21, &WirelessSensorTable::reg21},
    {2304, 0, 19, -1, &ExtUnitData::fifth_setting, &WirelessSensorTable::fifth_setting},
    {2306, 2, 10, -1, &ExtUnitData::reg22, &WirelessSensorTable::reg22},
    {2307, 3, 15, -1, &ExtUnitData::reg23, &WirelessSensorTable::reg23},
};

// Device b of a unit: a slot below 32 that holds a cooling device.
bool Cooling_Device(const ApplyPair& pair, unsigned b) {
  return Wireless_32_Sensor_Ok(b) && pair.config->sensor_type[b] == SENSOR_TYPE_WL_COOLING_DEVICE;
}

uint32_t* Change_Counter(WirelessSensorTable& table, unsigned b) {
  return reinterpret_cast<uint32_t*>(&table.settings_request[b]);
}

}  // namespace

bool Apply_Cooling_Setting(ApplyPair& pair, const FieldRow&, unsigned b) {
  if (!Cooling_Device(pair, b)) return false;
  ExtUnitData& ext = shared_segment->ext_unit_data[pair.unit];
  WirelessSensorTable& table = shared_segment->wireless_sensors[pair.unit];
  for (const CoolingSetting& s : COOLING_SETTINGS) {
    if (s.field != pair.n) continue;
    int32_t* current = &(ext.*s.current)[b];
    int32_t* request = &(table.*s.request)[b];
    int32_t now = Shm_Get_Int(current);
    bool in_range = (pair.v >= s.lo && pair.v <= s.hi) || pair.v == s.also;
    // An untouched setting is not judged, but its request still follows the
    // device: a send for another setting carries it.
    if (!in_range && !pair.untouched) Refuse_Field(pair.n, REFUSED_RANGE, pair.value);
    if (in_range && !pair.untouched && pair.v != now) {
      Shm_Put_Int(request, pair.v * 10);
      Shm_Add_Word(Change_Counter(table, b), 1);
      Shm_Put_Int(current, pair.v);
      Cgi_Note_Request_Sent();
    } else {
      Shm_Put_Int(request, static_cast<int32_t>(static_cast<uint32_t>(now) * 10u));
    }
  }
  return false;
}

bool Apply_Cooling_Switch(ApplyPair& pair, const FieldRow& row, unsigned b) {
  if (!Cooling_Device(pair, b)) return false;
  unsigned k = pair.n - row.first;
  ExtUnitData& ext = shared_segment->ext_unit_data[pair.unit];
  WirelessSensorTable& table = shared_segment->wireless_sensors[pair.unit];
  uint8_t now = Shm_Get_Byte(&ext.two_bit[b][k]);
  if (pair.v >= row.lo && pair.v <= row.hi && pair.v != now) {
    Shm_Put_Byte(&table.two_bit[b][k], static_cast<uint8_t>(pair.v));
    Shm_Add_Word(Change_Counter(table, b), 1);
    Shm_Put_Byte(&ext.two_bit[b][k], static_cast<uint8_t>(pair.v));
    Cgi_Note_Request_Sent();
  } else {
    Shm_Put_Byte(&table.two_bit[b][k], now);
  }
  return false;
}
