// Values of the bus image into the unit status: scaling, offset and clamp,
// and the per-kind takers of sensor and output values.
#include "daemon/units/unit_values.h"

#include <cstring>

#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/temperature.h"
#include "common/unit_counts.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"

// Nonzero while the set-request transfer has that output group in flight; Group_Busy reads it.
uint8_t group_transfer_flag[UNIT_COUNT][GROUP_TRANSFER_FLAGS];
uint32_t group_transfer_stamp[UNIT_COUNT][GROUP_TRANSFER_FLAGS];

// Zero until Take_Module_Values has recorded a first set of outputs, so that pass reports no
// change; Forget_Output_History resets it.
static uint8_t last_output_seen[UNIT_COUNT];
static int32_t last_output_value[UNIT_COUNT][UNIT_OUTPUTS];

static int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Reversed bounds are swapped first, so analog limits with scale_low above scale_high still clamp.
// Example: Clamp(20, 10, 0) gives 10.
static int64_t Clamp(int64_t v, int64_t lo, int64_t hi) {
  if (lo > hi) {
    const int64_t t = lo;
    lo = hi;
    hi = t;
  }
  return v < lo ? lo : v > hi ? hi : v;
}

// Sensor kinds whose bus value is in degrees and kept in quarter degrees.
static bool Is_Quarter_Degree_Kind(uint8_t type) {
  // Take_Sensor_Values multiplies values of these kinds by 4 instead of scaling them.
  return type == 10 || type == 26 || (type >= 48 && type <= 59) || (type >= 64 && type <= 66) ||
         type == SENSOR_TYPE_WL_TEMPERATURE_D || type == SENSOR_TYPE_WL_TEMPERATURE_E ||
         type == SENSOR_TYPE_WL_COOLING_DEVICE;
}

// raw is taken as a percent of the low..high range. Example: raw 50 with low 0 and high 200 gives
// 50 * 200 / 100 + 0 = 100. Low and high both 0 means unscaled, and the division truncates toward
// zero.
int32_t Scale_Analog_Value(int32_t raw, uint8_t unit, uint8_t slot) {
  if (unit >= UNIT_COUNT || slot >= UNIT_SENSORS) return raw;
  const UnitConfig* cfg = &nrv_work.unit_config[unit];
  const uint8_t type = cfg->sensor_type[slot];
  if (type != SENSOR_TYPE_ANALOG && type != SENSOR_TYPE_WL_ANALOG) return raw;
  const int64_t low = cfg->scale_low[slot];
  const int64_t high = cfg->scale_high[slot];
  if (low == 0 && high == 0) return raw;
  // 64-bit: a range of a few million times a percent overflows 32 bits.
  return Saturate(static_cast<int64_t>(raw) * (high - low) / 100 + low);
}

// The offset is added first, then the sum is clamped by kind. Example: a temperature of 390 with
// offset 20 gives 410, clamped to 400. Kinds not listed return value as it came, without the
// offset.
int32_t Offset_And_Clamp_Value(int32_t value, uint8_t unit, uint8_t slot) {
  if (unit >= UNIT_COUNT || slot >= UNIT_SENSORS) return value;
  const UnitConfig* cfg = &nrv_work.unit_config[unit];
  const int64_t v = static_cast<int64_t>(value) + cfg->offset[slot];
  switch (cfg->sensor_type[slot]) {
    case SENSOR_TYPE_TEMPERATURE:
    case SENSOR_TYPE_WL_TEMPERATURE_D:
    case SENSOR_TYPE_WL_TEMPERATURE_E:
      return static_cast<int32_t>(Clamp(v, -120, 400));
    case SENSOR_TYPE_ANALOG:
      return static_cast<int32_t>(Clamp(v, cfg->scale_low[slot], cfg->scale_high[slot]));
    case SENSOR_TYPE_HUMIDITY:
    case SENSOR_TYPE_WL_HUMIDITY:
      return static_cast<int32_t>(Clamp(v, 0, 100));
    case SENSOR_TYPE_VOLTAGE:
      return static_cast<int32_t>(Clamp(v, 0, 255));
    default:
      return value;
  }
}

// Bus state 4 leaves the status unchanged, 5 becomes 8, and any other state is copied.
void Take_Unit_State(uint8_t unit) {
  const uint8_t bus_state = nrv_work.bus_status[unit].unit_state;
  if (bus_state == 4) return;  // "new" is detection's business, not a state
  nrv_work.unit_status[unit].unit_state = bus_state == 5 ? 8 : bus_state;
}

void Take_Unit_Name_And_State(uint8_t unit) {
  Take_Unit_State(unit);
  UnitStatus* st = &nrv_work.unit_status[unit];
  if (st->name_locked) return;
  memcpy(st->name, nrv_work.bus_status[unit].name, sizeof st->name);
  // The bus name may fill the whole field, so the last byte is forced to NUL.
  st->name[sizeof st->name - 1] = 0;
}

// Outputs of one group move together; while the set-request transfer has a
// group in flight the unit still reports the old values, so they wait.
static bool Group_Busy(uint8_t unit, int group) {
  // A group number at or beyond GROUP_TRANSFER_FLAGS is never busy.
  return group < GROUP_TRANSFER_FLAGS && group_transfer_flag[unit][group];
}

void Take_Sensor_Values(uint8_t unit) {
  const BusStatus* bus = &nrv_work.bus_status[unit];
  const UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  // The bus count is bounded by Clamp_Count with MAX_UNIT_SENSORS before any slot is read.
  st->sensor_count = static_cast<uint8_t>(Clamp_Count(bus->value_count, MAX_UNIT_SENSORS));
  for (uint8_t i = 0; i < st->sensor_count; i++) {
    const int32_t r = bus->value[i];
    const int32_t v = Is_Quarter_Degree_Kind(cfg->sensor_type[i]) ? Saturate(static_cast<int64_t>(r) * 4)
                                                                  : Scale_Analog_Value(r, unit, i);
    st->sensor_value[i] = Offset_And_Clamp_Value(v, unit, i);
    st->sensor_bus_state[i] = bus->slot_byte_a[i];
    st->sensor_bus_flag[i] = bus->slot_byte_b[i];
  }
  st->output_count = static_cast<uint8_t>(Clamp_Count(bus->output_count, MAX_UNIT_OUTPUTS));
  for (uint8_t j = 0; j < st->output_count; j++) {
    // A held output keeps its value, and output types 18..20 wait while their group of three is in
    // transfer.
    if (st->output_hold[j]) continue;
    const uint8_t type = st->output_type[j];
    if ((type == 18 || type == 19 || type == 20) && Group_Busy(unit, j / 3)) continue;
    st->output_value[j] = Bus_Output_Value(unit, j);
  }
}

int32_t Bus_Output_Value(uint8_t unit, uint8_t j) {
  if (unit >= UNIT_COUNT || j >= UNIT_OUTPUTS) return 0;
  const int32_t v = nrv_work.bus_status[unit].output_value[j];
  const uint8_t type = nrv_work.unit_status[unit].output_type[j];
  // Whole-degree outputs are multiplied by 4, and types 23 and 24 are inverted: 1 becomes 0, and
  // any other value becomes 1.
  if (Output_In_Whole_Degrees(type)) return Saturate(static_cast<int64_t>(v) * 4);
  if (type == 23 || type == 24) return v != 1 ? 1 : 0;
  return v;
}

// Raw sensor values, and outputs by groups of group_size.
static void Take_Raw_Values(uint8_t unit, int group_size) {
  const BusStatus* bus = &nrv_work.bus_status[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  st->sensor_count = static_cast<uint8_t>(Clamp_Count(bus->value_count, MAX_UNIT_SENSORS));
  for (uint8_t i = 0; i < st->sensor_count; i++) st->sensor_value[i] = bus->value[i];
  st->output_count = static_cast<uint8_t>(Clamp_Count(bus->output_count, MAX_UNIT_OUTPUTS));
  for (uint8_t j = 0; j < st->output_count; j++) {
    if (!st->output_hold[j] && !Group_Busy(unit, j / group_size)) st->output_value[j] = bus->output_value[j];
  }
}

void Take_Module_Values(uint8_t unit) {
  Take_Raw_Values(unit, 10);
  const BusStatus* bus = &nrv_work.bus_status[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  for (uint8_t j = 0; j < st->output_count; j++) {
    const int32_t v = bus->output_value[j];
    // Bus values are compared even for held outputs. Example: output 12 changing gives g = 1,
    // which sets message_force[4] and page byte 4 in both request slots.
    if (last_output_seen[unit] && v != last_output_value[unit][j]) {
      // The group's switch message is reported again, and the pages of the
      // serial-line program and slot 7 reload the group.
      const int g = j / 10;
      st->message_force[3 * g + 1] = 1;
      Shm_Put_Byte(&shared_segment->set_requests[unit][SLOT_SERLINE].page_bytes[1 + 3 * g], 1);
      Shm_Put_Byte(&shared_segment->set_requests[unit][7].page_bytes[1 + 3 * g], 1);
    }
    last_output_value[unit][j] = v;
  }
  last_output_seen[unit] = 1;
}

bool Limits_Go_To_Unit(uint8_t sensor_type, bool strip) {
  // Current limits always go to the unit, and outlet limits only on a strip.
  return sensor_type == SENSOR_TYPE_CURRENT || (strip && sensor_type == SENSOR_TYPE_OUTLET);
}

void Take_Strip_Values(uint8_t unit) { Take_Raw_Values(unit, 10); }

// Main units group their outputs by 13, while modules and strips group them by 10.
void Take_Main_Unit_Values(uint8_t unit) { Take_Raw_Values(unit, 13); }

void Forget_Output_History(uint8_t unit) {
  // The next Take_Module_Values call stores values without reporting any change.
  if (unit < UNIT_COUNT) last_output_seen[unit] = 0;
}

void Clear_Sensor_Texts(uint8_t unit, uint8_t slot) {
  if (unit >= UNIT_COUNT || slot >= UNIT_SENSORS) return;
  UnitConfig* cfg = &nrv_work.unit_config[unit];
  memset(cfg->short_text_a[slot], 0, sizeof cfg->short_text_a[slot]);
  memset(cfg->short_text_b[slot], 0, sizeof cfg->short_text_b[slot]);
}
