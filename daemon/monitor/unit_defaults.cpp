// Unit defaults by unit kind, sensor type and output type.
#include "daemon/monitor/unit_defaults.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/text_table.h"
#include "common/unit_counts.h"
#include "common/unit_type.h"
#include "daemon/access/vam_units.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/messages.h"
#include "daemon/units/unit_values.h"

uint8_t limits_changed;

namespace {

// Language texts: names by sensor and output type, the access unit's door
// messages, and the two channel names of the power main units.
constexpr int TEXT_SENSOR_TYPE_NAME = 2000;
constexpr int TEXT_OUTPUT_TYPE_NAME = 2200;
constexpr int TEXT_DOOR_MESSAGE = 1900;  // 1900..1903: door 1 contact, lock, door 2 contact, lock
constexpr int TEXT_MAIN_UNIT_A = 2076;
constexpr int TEXT_MAIN_UNIT_B = 2078;

// The bus daemon reads this word of a rack controller's ExtUnitData as "new
// controller": it clears its tag tables and restarts the exchange.
constexpr int32_t VAM_RESTART_EXCHANGE = 123;
// A limit request slot that holds this asks unitbus for nothing.
constexpr int32_t NO_LIMIT_REQUEST = 0xFFFF;
// Only the first twelve slots of a power module carry its current sensors.
constexpr int MODULE_CURRENT_SLOTS = 12;

// Names are stored whole with zeros behind them, so a record file holds no
// stale bytes of an earlier name.
template <size_t N>
void Copy_Name(char (&field)[N], const char* text) {
  memset(field, 0, N);
  if (text) strncpy(field, text, N - 1);
}

template <size_t N>
void Channel_Name(char (&field)[N], const char* kind, int feed, int phase) {
  memset(field, 0, N);
  snprintf(field, N, "%s %d:%d", kind, feed, phase);
}

// --- sensor defaults by sensor type ---------------------------------------

enum SensorDefaultVariant : uint8_t {
  SD_PLAIN,
  SD_KEEP_LIMITS,       // limits, offset and delay stay as configured
  SD_CLIMATE_WARNING,   // warning 140 on climate and fan-control units
  SD_STRIP_LOW,         // low 0 on the power strips
  SD_OUTLET,            // 50/20 on strips and the first two outlets of ten
};

struct SensorDefaultRow {
  uint8_t first_type, last_type;
  int32_t high, warning, low;
  uint8_t hysteresis;
  int32_t setting;
  int32_t scale_high;
  const char* unit_text;  // null: unchanged
  int32_t delay;
  SensorDefaultVariant variant;
};

// Temperatures in quarter degrees Celsius.
constexpr SensorDefaultRow sensor_default_rows[] = {
    {SENSOR_TYPE_IMPULSE, SENSOR_TYPE_IMPULSE, 200, 100, 10, 5, 1, 0, nullptr, 0, SD_PLAIN},
    {SENSOR_TYPE_DELAYED, SENSOR_TYPE_DELAYED, 0, 0, 0, 0, 0, 0, nullptr, 10, SD_PLAIN},
    {SENSOR_TYPE_TEMPERATURE, SENSOR_TYPE_TEMPERATURE, 260, 220, 40, 5, 1, 0, nullptr, 0, SD_CLIMATE_WARNING},
    {SENSOR_TYPE_WL_TEMPERATURE_D, SENSOR_TYPE_WL_TEMPERATURE_E, 260, 220, 40, 5, 1, 0, nullptr, 0,
     SD_CLIMATE_WARNING},
    {SENSOR_TYPE_ANALOG, SENSOR_TYPE_ANALOG, 95, 90, 10, 5, 1, 100, "%", 0, SD_PLAIN},
    {SENSOR_TYPE_HUMIDITY, SENSOR_TYPE_HUMIDITY, 85, 75, 0, 5, 1, 0, nullptr, 0, SD_PLAIN},
    {SENSOR_TYPE_WL_HUMIDITY, SENSOR_TYPE_WL_HUMIDITY, 85, 75, 0, 5, 1, 0, nullptr, 0, SD_PLAIN},
    {SENSOR_TYPE_VOLTAGE, SENSOR_TYPE_VOLTAGE, 250, 240, 80, 5, 1, 0, nullptr, 0, SD_PLAIN},
    {SENSOR_TYPE_CURRENT, SENSOR_TYPE_CURRENT, 130, 70, 10, 5, 10, 0, nullptr, 0, SD_STRIP_LOW},
    {SENSOR_TYPE_PERCENT, SENSOR_TYPE_PERCENT, 95, 90, 0, 5, 1, 0, nullptr, 0, SD_PLAIN},
    {72, 75, 0, 0, 0, 5, 10, 0, nullptr, 0, SD_KEEP_LIMITS},
    {77, 77, 0, 0, 0, 5, 10, 0, nullptr, 0, SD_KEEP_LIMITS},
    {79, 81, 0, 0, 0, 5, 10, 0, nullptr, 0, SD_KEEP_LIMITS},
    {SENSOR_TYPE_OUTLET, SENSOR_TYPE_OUTLET, 100, 30, 0, 5, 10, 0, nullptr, 0, SD_OUTLET},
    {SENSOR_TYPE_WL_ANALOG, SENSOR_TYPE_WL_ANALOG, 800, 600, 0, 5, 1, 100, "%", 0, SD_PLAIN},
};
// Unknown types get nothing to alarm on.
constexpr SensorDefaultRow other_sensor_defaults = {0, 255, 0, 0, 0, 0, 0, 0, nullptr, 0, SD_PLAIN};

const SensorDefaultRow& Sensor_Default_Row(uint8_t type) {
  for (const SensorDefaultRow& r : sensor_default_rows)
    if (type >= r.first_type && type <= r.last_type) return r;
  return other_sensor_defaults;
}

void Write_Sensor_Defaults(uint8_t unit, int i) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  const uint8_t type = cfg.sensor_type[i];
  const SensorDefaultRow& r = Sensor_Default_Row(type);
  int32_t high = r.high, warning = r.warning, low = r.low;
  switch (r.variant) {
    case SD_CLIMATE_WARNING:
      if (cfg.unit_type == UNIT_TYPE_CLIMATE || cfg.unit_type == UNIT_TYPE_FAN_CONTROL) warning = 140;
      break;
    case SD_STRIP_LOW:
      if (Is_Power_Strip_Type(cfg.unit_type)) low = 0;
      break;
    case SD_OUTLET:
      if (cfg.unit_type == UNIT_TYPE_QEL_8X || i % 10 < 2) high = 50, warning = 20;
      break;
    default: break;
  }
  if (r.variant != SD_KEEP_LIMITS) {
    cfg.high_limit[i] = high;
    cfg.warning_limit[i] = warning;
    cfg.low_limit[i] = low;
    cfg.offset[i] = 0;
    cfg.delay[i] = r.delay;
  }
  cfg.hysteresis[i] = r.hysteresis;
  cfg.sensor_setting[i] = r.setting;
  cfg.scale_low[i] = 0;
  cfg.scale_high[i] = r.scale_high;
  if (r.unit_text) Copy_Name(cfg.unit_text[i], r.unit_text);

  // The power units hold these limits themselves: unitbus must see them as
  // the unit's own report and must not send a request for them. The limit
  // tables have 40 slots, so a higher slot has nothing to write.
  if ((type == SENSOR_TYPE_CURRENT || type == SENSOR_TYPE_OUTLET) && i < MAX_LIMIT_SLOTS) {
    LimitSync& report = shared_segment->limit_reports[unit];
    LimitSync& request = shared_segment->limit_requests[unit];
    report.limit1[i] = cfg.low_limit[i];
    report.limit2[i] = cfg.warning_limit[i];
    report.limit3[i] = cfg.high_limit[i];
    request.limit1[i] = NO_LIMIT_REQUEST;
    request.limit2[i] = NO_LIMIT_REQUEST;
    request.limit3[i] = NO_LIMIT_REQUEST;
    limits_changed = 1;
  }
}

// Wireless slots keep a digital kind (2, 3) the user configured even when the
// radio sensor reports something else.
bool Take_Bus_Sensor_Type(uint8_t unit_type, uint8_t configured, uint8_t reported) {
  if (unit_type != UNIT_TYPE_WIRELESS_16 && unit_type != UNIT_TYPE_WIRELESS_32) return true;
  if (configured >= 4 && reported != 2) return true;
  return configured <= 1 && (reported == 1 || reported >= 4);
}

// --- output defaults by output type ---------------------------------------

struct OutputDefaultRow {
  uint8_t first_type, last_type;
  int32_t word_a, word_b, word_c, word_d;
  int16_t flag;  // UnitStatus.output_flag; -1 unchanged
};

constexpr OutputDefaultRow output_default_rows[] = {
    {4, 6, 1, 20, 0, 0, 2},
    {7, 7, 0, 0, 2, 0, -1},
    {10, 10, 1, 10, 1, 0, 2},
    {12, 13, 1, 20, 1, 0, 2},
};
constexpr OutputDefaultRow other_output_defaults = {0, 255, 0, 0, 0, 0, -1};

const OutputDefaultRow& Output_Default_Row(uint8_t type) {
  for (const OutputDefaultRow& r : output_default_rows)
    if (type >= r.first_type && type <= r.last_type) return r;
  return other_output_defaults;
}

// --- message fillers ------------------------------------------------------

// Standard settings, status off for an empty slot else newly present, and
// the sensor type's name.
void Set_Typed_Message(uint8_t unit, int m) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  Set_Standard_Message_Settings(unit, static_cast<uint8_t>(m));
  nrv_work.unit_status[unit].message_status[m] = cfg.sensor_type[m] == SENSOR_TYPE_NONE ? MSG_STATUS_OFF : MSG_STATUS_NEW;
  Copy_Name(cfg.message_text[m], Get_Text(TEXT_SENSOR_TYPE_NAME + cfg.sensor_type[m]));
}

// Cooling and power main units set up again every message that is not in a
// settled state (ok, or a kind-specific state above alarm).
bool Message_Not_Settled(uint8_t status) { return status < MSG_STATUS_OK || status == MSG_STATUS_ALARM; }

void Name_Output(uint8_t unit, int j) {
  Copy_Name(nrv_work.unit_config[unit].output_name[j],
            Get_Text(TEXT_OUTPUT_TYPE_NAME + nrv_work.unit_status[unit].output_type[j]));
}

void Set_Door_Message(uint8_t unit, int m, int text) {
  Copy_Name(nrv_work.unit_config[unit].message_text[m], Get_Text(text));
  Set_Standard_Message_Settings(unit, static_cast<uint8_t>(m));
}

// A lock slot of an access unit: a lock sensor, or an output of the lock kind
// (outputs exist only below 40).
constexpr uint8_t OUTPUT_TYPE_LOCK = 10;
bool Is_Lock_Slot(const UnitConfig& cfg, const UnitStatus& st, int i) {
  return cfg.sensor_type[i] == SENSOR_TYPE_LOCK || (i < UNIT_OUTPUTS && st.output_type[i] == OUTPUT_TYPE_LOCK);
}

// Door 1 owns slots 0..2 and the reader in slot 6, door 2 the rest.
int Door_Of_Slot(int i) { return i < 3 || i == 6 ? 0 : 1; }

void Set_Access_Messages(uint8_t unit) {
  if (nrv_work.system_state.zu_zizadore)
    Set_Access_Output_Defaults_Doors(unit);
  else
    Set_Access_Output_Defaults(unit);
}

// --- the kinds ------------------------------------------------------------

// What one kind runs after the sensor step.
struct KindPlan {
  uint8_t outputs_after_sensors;
  uint8_t new_sensor_count;  // 0: no new-sensor defaults; 255: the sensor count
  uint8_t new_sensor_flag;
  void (*filler)(uint8_t unit);
};

void Run_Plan(uint8_t unit, const KindPlan& p) {
  Set_Sensor_Defaults(unit, p.outputs_after_sensors);
  if (p.new_sensor_count) Set_New_Sensor_Defaults(unit, p.new_sensor_count, p.new_sensor_flag);
  if (p.filler) p.filler(unit);
}

constexpr KindPlan plan_io = {0, 4, 0, nullptr};
constexpr KindPlan plan_access = {0, 0, 0, Set_Access_Messages};
constexpr KindPlan plan_climate = {1, 3, 1, nullptr};
constexpr KindPlan plan_fan_control = {0, 3, 0, nullptr};
constexpr KindPlan plan_cooling = {0, 0, 0, Set_Type6_Output_Defaults};
constexpr KindPlan plan_liquid_cooling = {0, 0, 0, Set_Type7_Output_Defaults};
constexpr KindPlan plan_power_module = {0, 255, 0, nullptr};
constexpr KindPlan plan_main_unit = {0, 0, 0, Set_Type10_Output_Defaults};
constexpr KindPlan plan_power_strip = {0, 255, 0, nullptr};

// The setter of each unit type; types without one keep their configuration.
constexpr int SETTER_TYPES = 24;
void (*const unit_setters[SETTER_TYPES])(uint8_t) = {
    nullptr,                   // 0 unknown
    nullptr,                   // 1 none
    Set_Type2_Unit_Defaults,   // 2
    Set_Type3_Unit_Defaults,   // 3
    Set_Type4_Unit_Defaults,   // 4
    Set_Type5_Unit_Defaults,   // 5
    Set_Type6_Unit_Defaults,   // 6
    Set_Type7_Unit_Defaults,   // 7
    Set_Type8_Unit_Defaults,   // 8
    Set_Type8_Unit_Defaults,   // 9
    Set_Type10_Unit_Defaults,  // 10
    Set_Type11_Unit_Defaults,  // 11
    Set_Type8_Unit_Defaults,   // 12
    Set_Type8_Unit_Defaults,   // 13
    nullptr,                   // 14
    Set_Type15_Unit_Defaults,  // 15
    nullptr,                   // 16
    Set_Type10_Unit_Defaults,  // 17
    Set_Type18_Unit_Defaults,  // 18
    Set_Type18_Unit_Defaults,  // 19
    Set_Type18_Unit_Defaults,  // 20
    Set_Type11_Unit_Defaults,  // 21
    Set_Type8_Unit_Defaults,   // 22
    Set_Type10_Unit_Defaults,  // 23
};

}  // namespace

void Set_Standard_Message_Settings(uint8_t unit, uint8_t m) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  cfg.latch_flag[m] = 0;
  cfg.schedule_mask[m] = 0;
  cfg.delay[m] = 0;
  cfg.relay_flag[m] = 1;
  cfg.buzzer_flag[m] = 1;
  memset(cfg.report_flag[m], 1, sizeof cfg.report_flag[m]);
  Clear_Sensor_Texts(unit, m);
}

void Set_Unit_Defaults(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  const BusStatus& bus = nrv_work.bus_status[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  nrv_work.unit_config[unit].unit_type = bus.unit_type;
  if (!st.name_locked) {
    memcpy(st.name, bus.name, sizeof st.name);
    st.name[sizeof st.name - 1] = 0;
  }
  if (bus.unit_type < SETTER_TYPES && unit_setters[bus.unit_type]) unit_setters[bus.unit_type](unit);
}

void Set_Sensor_Defaults(uint8_t unit, uint8_t outputs_after_sensors) {
  if (unit >= UNIT_COUNT) return;
  const BusStatus& bus = nrv_work.bus_status[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  UnitConfig& cfg = nrv_work.unit_config[unit];
  const bool changed_unit = st.unit_state == UNIT_STATE_CHANGED;

  // The bus count is the unit's word; the arrays end at 60 and 40.
  st.sensor_count = static_cast<uint8_t>(Clamp_Count(bus.value_count, MAX_UNIT_SENSORS));
  cfg.module_mask = bus.module_mask;
  for (int i = 0; i < st.sensor_count; i++) {
    if (cfg.sensor_type[i] == bus.sensor_type[i] && !changed_unit) continue;
    const bool take = Take_Bus_Sensor_Type(cfg.unit_type, cfg.sensor_type[i], bus.sensor_type[i]);
    if (take) {
      cfg.sensor_type[i] = bus.sensor_type[i];
      Copy_Name(cfg.sensor_name[i], Get_Text(TEXT_SENSOR_TYPE_NAME + cfg.sensor_type[i]));
    }
    if (cfg.sensor_type[i] == SENSOR_TYPE_NONE) st.sensor_state[i] = SENSOR_STATE_OFF;
    st.sensor_value[i] = bus.value[i];
    if (take) st.message_status[i] = MSG_STATUS_NEW;
    Write_Sensor_Defaults(unit, i);
  }

  st.output_count = static_cast<uint8_t>(Clamp_Count(bus.output_count, MAX_UNIT_OUTPUTS));
  for (int j = 0; j < st.output_count; j++) {
    if (st.output_type[j] == bus.output_type[j] && !changed_unit) continue;
    const int m = outputs_after_sensors ? st.sensor_count + j : j;
    if (m < UNIT_MESSAGES) st.message_status[m] = MSG_STATUS_NEW;
    st.output_type[j] = bus.output_type[j];
    Name_Output(unit, j);
    if (st.output_type[j] == 1) st.output_state[j] = 1;
    st.output_value[j] = bus.output_value[j];
    const OutputDefaultRow& r = Output_Default_Row(st.output_type[j]);
    cfg.output_switch[j] = r.word_a;
    cfg.output_time[j] = r.word_b;
    cfg.output_mode[j] = r.word_c;
    cfg.output_link[j] = r.word_d;
    if (r.flag >= 0) st.output_flag[j] = static_cast<uint8_t>(r.flag);
  }
}

void Set_Type2_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_io); }
void Set_Type3_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_access); }
void Set_Type4_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_climate); }
void Set_Type5_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_fan_control); }
void Set_Type6_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_cooling); }
void Set_Type7_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_liquid_cooling); }
void Set_Type10_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_main_unit); }
void Set_Type18_Unit_Defaults(uint8_t unit) { Run_Plan(unit, plan_power_strip); }

void Set_Type8_Unit_Defaults(uint8_t unit) {
  Run_Plan(unit, plan_power_module);
  // A module's current sensors report only to the pages until a user asks
  // for more: a full rack would otherwise page everybody at every switch-on.
  UnitConfig& cfg = nrv_work.unit_config[unit];
  bool any = false;
  for (int i = 0; i < MODULE_CURRENT_SLOTS; i++) {
    if (cfg.sensor_type[i] != SENSOR_TYPE_CURRENT) continue;
    cfg.relay_flag[i] = 0;
    cfg.buzzer_flag[i] = 0;
    memset(cfg.report_flag[i], 0, sizeof cfg.report_flag[i]);
    any = true;
  }
  if (any) cfg.changed = 1;
}

void Set_Type11_Unit_Defaults(uint8_t unit) {
  const uint8_t slots = nrv_work.bus_status[unit].unit_type == UNIT_TYPE_WIRELESS_32 ? 32 : 16;
  memset(wireless_slot_marks[unit], 0, slots);
  memset(nrv_work.unit_status[unit].output_type, 1, sizeof nrv_work.unit_status[unit].output_type);
  Set_Sensor_Defaults(unit, 0);
  Set_New_Sensor_Defaults(unit, slots, 0);
}

void Set_Type15_Unit_Defaults(uint8_t unit) {
  // In place: unitbus must restart the controller exchange before its next
  // answer is taken, not after this pass's publication.
  shared_segment->ext_unit_data[unit].ext_request = VAM_RESTART_EXCHANGE;
  Set_Sensor_Defaults(unit, 0);
  Set_Vam_Output_Defaults(unit);
}

void Set_Access_Output_Defaults(uint8_t unit) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  cfg.message_count = 4;
  for (int m = 0; m < 4; m++) {
    st.message_status[m] = MSG_STATUS_OFF;
    Copy_Name(cfg.message_text[m], Get_Text(TEXT_SENSOR_TYPE_NAME + SENSOR_TYPE_NONE));
  }
  const int sensors = Sensor_Count(st);
  for (int i = 0; i < sensors; i++) {
    const int k = Door_Of_Slot(i) * 2;
    if (cfg.sensor_type[i] == SENSOR_TYPE_DOOR) Set_Door_Message(unit, k, TEXT_DOOR_MESSAGE + k);
    if (Is_Lock_Slot(cfg, st, i)) Set_Door_Message(unit, k + 1, TEXT_DOOR_MESSAGE + 1 + k);
  }
}

void Set_Access_Output_Defaults_Doors(uint8_t unit) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  const UnitStatus& st = nrv_work.unit_status[unit];
  cfg.message_count = 4;
  // Slot numbers found per door; 0 stands for none, so a contact in slot 0
  // does not count (the pages and the door control agree on that).
  int contact[2] = {0, 0}, lock[2] = {0, 0};
  const int sensors = Sensor_Count(st);
  for (int i = 0; i < sensors; i++) {
    if (st.message_status[i] != MSG_STATUS_NEW) continue;
    const int d = Door_Of_Slot(i);
    if (cfg.sensor_type[i] == SENSOR_TYPE_DOOR) contact[d] = i;
    if (Is_Lock_Slot(cfg, st, i)) lock[d] = i;
  }
  for (int d = 0; d < 2; d++) {
    if (!contact[d] || !lock[d]) continue;
    Set_Door_Message(unit, 2 * d, TEXT_DOOR_MESSAGE + 2 * d);
    Set_Door_Message(unit, 2 * d + 1, TEXT_DOOR_MESSAGE + 2 * d + 1);
  }
}

void Set_Type7_Output_Defaults(uint8_t unit) {
  nrv_work.unit_config[unit].message_count = 4;
  for (int m = 0; m < 4; m++)
    if (nrv_work.unit_status[unit].message_status[m] == MSG_STATUS_NEW) Set_Typed_Message(unit, m);
  for (int j = 0; j < UNIT_OUTPUTS; j++) Name_Output(unit, j);
}

void Set_Type6_Output_Defaults(uint8_t unit) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  const int count = Sensor_Count(nrv_work.unit_status[unit]);
  cfg.message_count = static_cast<uint8_t>(count);
  // Byte 19 numbers the cooling device: four messages and two outputs each.
  for (int m = 0; m < count; m++) {
    if (!Message_Not_Settled(nrv_work.unit_status[unit].message_status[m])) continue;
    Set_Typed_Message(unit, m);
    cfg.message_text[m][19] = static_cast<char>('0' + (m >> 2));
  }
  for (int j = 0; j < 20; j++) {
    Name_Output(unit, j);
    cfg.output_name[j][19] = static_cast<char>('0' + (j >> 1));
  }
}

void Set_Type10_Output_Defaults(uint8_t unit) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  cfg.message_count = 12;
  for (int m = 0; m < 12; m++)
    if (Message_Not_Settled(nrv_work.unit_status[unit].message_status[m])) Set_Typed_Message(unit, m);
  // Two feeds with three phases each, two message kinds per phase.
  const char* a = Get_Text(TEXT_MAIN_UNIT_A);
  const char* b = Get_Text(TEXT_MAIN_UNIT_B);
  for (int k = 0; k < 3; k++) {
    const int n = k + 1;
    Channel_Name(cfg.message_text[k], a, 1, n);
    Channel_Name(cfg.message_text[3 + k], b, 1, n);
    Channel_Name(cfg.message_text[6 + k], a, 2, n);
    Channel_Name(cfg.message_text[9 + k], b, 2, n);
  }
}
