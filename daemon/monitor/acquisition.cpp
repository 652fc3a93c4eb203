// The per-kind dispatch after a data fetch and the frame that every kind runs:
// count limits, identity, name and state, values, sensor states, outputs.
#include "daemon/monitor/acquisition.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/vam_units.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/acquisition_rules.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/combinations.h"
#include "daemon/monitor/limit_transfer.h"
#include "daemon/monitor/status_words.h"
#include "daemon/monitor/thresholds.h"
#include "daemon/monitor/unit_cycle.h"
#include "daemon/units/unit_values.h"

// Per unit, one byte for each of four output groups. Evaluate_Outputs clears the unit's row on
// every pass and sets group j / group_size to 1 when an OUTPUT_SWITCH output goes on. With group
// size 10, output 25 marks group 2. Outputs from 40 up fall outside the four groups and mark
// nothing.
uint8_t output_group_switched[UNIT_COUNT][4];

// The start-up watchdog: armed while units still wait for their first fetch.
static uint32_t watchdog_stamp;
// Quiet time that must pass after the last first fetch before Watchdog_Step builds the active
// inputs.
constexpr uint32_t WATCHDOG_MS = 10000;

// Takes the bus image raw, with no count check, no rule and no identity comparison. The counts are
// clamped so the loops stay inside the status arrays even when the bus reports more. Unconfigured
// sensors are set OFF. An output of type 1 gets state 1. For the listed output types of an access
// unit, outputs 0 to 2 show door 0 and outputs from 3 up show door 1. For example, output 4 takes
// door_state[1].
void Take_First_Unit_Data(uint8_t unit) {
  const BusStatus* bus = &nrv_work.bus_status[unit];
  const UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  st->sensor_count = static_cast<uint8_t>(Clamp_Count(bus->value_count, MAX_UNIT_SENSORS));
  for (uint8_t i = 0; i < st->sensor_count; i++) {
    if (cfg->sensor_type[i] == SENSOR_TYPE_NONE) st->sensor_state[i] = SENSOR_STATE_OFF;
    st->sensor_value[i] = bus->value[i];
  }
  st->output_count = static_cast<uint8_t>(Clamp_Count(bus->output_count, MAX_UNIT_OUTPUTS));
  for (uint8_t j = 0; j < st->output_count; j++) {
    const uint8_t type = bus->output_type[j];
    st->output_type[j] = type;
    if (type == 1) st->output_state[j] = 1;
    // Lock outputs of an access unit show their door's lock state.
    if (bus->unit_type == UNIT_TYPE_ACCESS &&
        (type == 4 || type == 5 || type == 6 || type == 10 || type == 12 || type == 13)) {
      st->output_flag[j] = st->door_state[j > 2 ? 1 : 0];
    }
  }
}

// While any bit of first_fetch_mask is set, the stamp follows the clock, so the wait starts only
// once the mask reaches 0. Setting the mask to 255 keeps it nonzero from then on. After that every
// call only refreshes the stamp, so Update_Active_Inputs runs a single time.
static void Watchdog_Step() {
  if (first_fetch_mask != 0) {
    watchdog_stamp = now;
    return;
  }
  if (now - watchdog_stamp < WATCHDOG_MS) return;
  // Every unit has reported once: the active inputs are built once, then never again.
  first_fetch_mask = 255;
  watchdog_stamp = now;
  Update_Active_Inputs();
}

// A fetch takes one of three paths. A first fetch takes raw data and clears the unit's first-fetch
// bit. A unit whose bus type differs from the configured type is only marked CHANGED, and none of
// its values are taken. Any other fetch goes to its kind's processor. Watchdog_Step runs after
// each path, but not when the unit number is out of range.
void Process_Unit_Data(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  UnitStatus* st = &nrv_work.unit_status[unit];
  const uint8_t bus_type = nrv_work.bus_status[unit].unit_type;
  if (first_fetch[unit]) {
    Take_First_Unit_Data(unit);
    first_fetch[unit] = 0;
    // 255 marks the start-up phase as over and must stay as it is, so no bit is cleared from it.
    if (first_fetch_mask != 255) {
      first_fetch_mask &= static_cast<uint8_t>(~(1u << unit));
      watchdog_stamp = now;  // the 10 s count from the last first fetch
    }
  } else if (bus_type != nrv_work.unit_config[unit].unit_type) {
    st->unit_state = UNIT_STATE_CHANGED;
  } else {
    switch (bus_type) {
      case UNIT_TYPE_IO: Process_Type2_Unit(unit); break;
      case UNIT_TYPE_ACCESS: Process_Type3_Unit(unit); break;
      case UNIT_TYPE_CLIMATE: Process_Type4_Unit(unit); break;
      case UNIT_TYPE_FAN_CONTROL: Process_Type5_Unit(unit); break;
      case UNIT_TYPE_COOLING: Process_Type6_Unit(unit); break;
      case UNIT_TYPE_LIQUID_COOLING: Process_Type7_Unit(unit); break;
      case UNIT_TYPE_QEL_M:
      case UNIT_TYPE_QEL_32:
      case UNIT_TYPE_QEL_23: Process_Type10_Unit(unit); break;
      case UNIT_TYPE_WIRELESS_16:
      case UNIT_TYPE_WIRELESS_32: Process_Type11_Unit(unit); break;
      case UNIT_TYPE_VAM: Process_Vam_Unit(unit); break;
      case UNIT_TYPE_QEL_8X:
      case UNIT_TYPE_QEL_SX:
      case UNIT_TYPE_QEL_6X: Process_Type18_Unit(unit); break;
      case UNIT_TYPE_QEL_4:
      case UNIT_TYPE_QEL_8:
      case UNIT_TYPE_QEL_S:
      case UNIT_TYPE_QEL_6:
      case UNIT_TYPE_QEL_SB: Process_Type8_Unit(unit); break;
      default: Reset_Unit(unit); break;  // 0, 1, 14, 16 and 24 up
    }
  }
  Watchdog_Step();
}

// Counts over the kind's maximum are refused before any loop sees them.
static uint8_t Check_Counts(const UnitKind& kind, const BusStatus* bus, UnitStatus* st) {
  // The bus counts are compared with the kind's limits before they are stored. A rejected unit
  // gets UNIT_STATE_2 and keeps its previous counts. For example, a climate unit with a limit of 2
  // that reports 3 values is refused.
  if (bus->value_count > kind.max_sensors) {
    printf("\n\rNumber of Sensors > Max");
    st->unit_state = UNIT_STATE_2;
    return 1;
  }
  if (bus->output_count > kind.max_outputs) {
    printf("\n\rNumber of Outputs > Max");
    st->unit_state = UNIT_STATE_2;
    return 1;
  }
  // Only accepted counts are stored. These counts bound every loop in Evaluate_Sensors and
  // Evaluate_Outputs.
  st->sensor_count = bus->value_count;
  st->output_count = bus->output_count;
  return 0;
}

// 1 when the unit on the line is not the configured one (serial or modules).
static uint8_t Identity_Changed(uint8_t unit, const UnitKind& kind) {
  const BusStatus* bus = &nrv_work.bus_status[unit];
  const UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  // The bus name is copied and terminated, so the status shows the unit that is actually on the
  // line. The configuration is left untouched.
  if (cfg->serial != static_cast<uint32_t>(bus->serial)) {
    st->unit_state = UNIT_STATE_CHANGED;
    memcpy(st->name, bus->name, sizeof st->name);
    st->name[sizeof st->name - 1] = 0;
    return 1;
  }
  // This applies only to kinds with KIND_MODULE_MASK. A mask that only grows keeps the existing
  // alarms.
  if ((kind.flags & KIND_MODULE_MASK) && bus->module_mask != cfg->module_mask) {
    st->unit_state = UNIT_STATE_NEW;
    // Modules gone: their alarms would stay in the list for ever.
    if (bus->module_mask < cfg->module_mask) Remove_Alarms_Of_Source(unit);
    return 1;
  }
  return 0;
}

static void Take_Values(uint8_t unit, const UnitKind& kind) {
  // This applies to cooling and liquid cooling units, the kinds with KIND_WAIT_FOR_SEND.
  if ((kind.flags & KIND_WAIT_FOR_SEND) && (pending_job[unit] == JOB_SEND_K || pending_job[unit] == JOB_SEND_OUTPUTS)) {
    return;  // the unit still reports the values it is about to be sent
  }
  switch (kind.values) {
    case TAKE_SENSORS: Take_Sensor_Values(unit); break;
    case TAKE_MODULES:
      // A unit of type QEL_4 belongs to the module kind but takes plain sensor values and no limit
      // reports.
      if (nrv_work.bus_status[unit].unit_type == UNIT_TYPE_QEL_4) {
        Take_Sensor_Values(unit);
      } else {
        Take_Module_Values(unit);
        Take_Limit_Reports(unit);
      }
      break;
    case TAKE_STRIPS:
      Take_Strip_Values(unit);
      Take_Limit_Reports(unit);
      break;
    case TAKE_MAIN_UNITS: Take_Main_Unit_Values(unit); break;
  }
}

// A reported value of 3 gives HIGH, 2 gives LOW and 4 gives ALARM. Any other value, for example 0
// or -1, gives OK.
static uint8_t Reported_Level_State(int32_t value) {
  switch (value) {
    case 3: return SENSOR_STATE_HIGH;
    case 2: return SENSOR_STATE_LOW;
    case 4: return SENSOR_STATE_ALARM;
    default: return SENSOR_STATE_OK;
  }
}

// The report byte indexes the table, so 3 gives WARNING. Any byte of 5 or more, including the 255
// passed for slots from 40 up, gives OTHER.
static uint8_t Strip_Report_State(uint8_t report) {
  static const uint8_t states[] = {SENSOR_STATE_ALARM, SENSOR_STATE_LOW, SENSOR_STATE_OK, SENSOR_STATE_WARNING,
                                   SENSOR_STATE_HIGH};
  return report < sizeof states ? states[report] : uint8_t{SENSOR_STATE_OTHER};
}

// Most rules write the state directly. THRESHOLDS, the digital rules, CODE_READER and STATUS_WORDS
// hand the work to their evaluators.
static void Apply_Sensor_Rule(uint8_t unit, uint8_t i, SensorRule rule) {
  UnitStatus* st = &nrv_work.unit_status[unit];
  const int32_t v = st->sensor_value[i];
  uint8_t& state = st->sensor_state[i];
  switch (rule) {
    case RULE_OFF: state = SENSOR_STATE_OFF; break;
    // A sensor already in the OK state keeps it, and any other state becomes OFF.
    case RULE_OFF_UNLESS_OK:
      if (state != SENSOR_STATE_OK) state = SENSOR_STATE_OFF;
      break;
    case RULE_OK: state = SENSOR_STATE_OK; break;
    case RULE_KEEP: break;
    case RULE_THRESHOLDS: Evaluate_Sensor_Thresholds(unit, i); break;
    case RULE_DIGITAL_OK0: Evaluate_Digital_Input(unit, i, 0); break;
    case RULE_DIGITAL_OK1: Evaluate_Digital_Input(unit, i, 1); break;
    case RULE_NONZERO_ALARM: state = v ? SENSOR_STATE_ALARM : SENSOR_STATE_OK; break;
    case RULE_NONZERO_WARNING: state = v ? SENSOR_STATE_WARNING : SENSOR_STATE_OK; break;
    case RULE_REPORTED_LEVEL:
      state = Reported_Level_State(v);
      // The slot before a module's state slot is its current sensor, which
      // no other rule gives a state; slot 0 has none before it.
      if (nrv_work.unit_config[unit].sensor_type[i] == SENSOR_TYPE_CURRENT_STATE && i > 0) {
        st->sensor_state[i - 1] = state;
      }
      break;
    // A word with a zero high byte gives OFF. Otherwise a nonzero low byte gives ALARM. For
    // example, 0x0102 gives ALARM, 0x0100 gives OK and 0x0005 gives OFF.
    case RULE_FAN_WORD:
      if (v & 0xff00) state = (v & 0xff) ? SENSOR_STATE_ALARM : SENSOR_STATE_OK;
      else state = SENSOR_STATE_OFF;
      break;
    case RULE_CODE_READER:
      // When kaba_mpr is set, the card check in Process_Unit_Kind takes the place of the code
      // reader.
      if (!nrv_work.system_state.kaba_mpr) Process_Access_Input(unit, i);
      break;
    case RULE_STATUS_WORDS: Evaluate_Status_Words(unit, i); break;
    case RULE_STRIP_REPORT:
      state = Strip_Report_State(i < 40 ? shared_segment->limit_reports[unit].slot_byte[i] : 255);
      break;
  }
}

// Module and strip slots without a configured sensor read "not avail.". %.6d pads the number to
// six digits, so id 42 prints "P1:000042". When the slot index is past the table, id stays 0. In a
// wireless text, the high nibble of the version byte is printed before the dot and the low nibble
// after it, so 0x23 prints "V2.3". snprintf cuts the text to the room of sensor_text.
static void Write_Sensor_Text(uint8_t unit, uint8_t i, SensorTextKind kind) {
  UnitStatus* st = &nrv_work.unit_status[unit];
  char* text = st->sensor_text[i];
  const size_t size = sizeof st->sensor_text[i];
  const UnitValues* values = &shared_segment->unit_values[unit];
  int32_t id = 0;
  if ((kind == SENSOR_TEXT_MODULE || kind == SENSOR_TEXT_STRIP) &&
      nrv_work.unit_config[unit].sensor_type[i] == SENSOR_TYPE_NONE) {
    snprintf(text, size, "not avail.");
    return;
  }
  switch (kind) {
    case SENSOR_TEXT_NONE: return;
    case SENSOR_TEXT_MODULE:
      if (i < 32) memcpy(&id, &values->slot_id[i], sizeof id);
      snprintf(text, size, "P1:%.6d", id);
      return;
    case SENSOR_TEXT_STRIP:
      if (i < 40) memcpy(&id, &shared_segment->limit_reports[unit].module_serial[i], sizeof id);
      snprintf(text, size, "P1:%.6d", id);
      return;
    case SENSOR_TEXT_WIRELESS: {
      if (i >= 32) return;
      memcpy(&id, &values->slot_id[i], sizeof id);
      const uint8_t version = values->slot_version[i];
      snprintf(text, size, "W1:%.6d,%.2d,%.2d,V%u.%u", id, st->sensor_bus_flag[i], st->sensor_bus_state[i],
               static_cast<unsigned>(version >> 4), static_cast<unsigned>(version & 15));
      return;
    }
  }
}

// A wireless sensor the bus reports faulty, or one that has not reported yet.
static bool Wireless_Presence(uint8_t unit, uint8_t i) {
  UnitStatus* st = &nrv_work.unit_status[unit];
  const uint8_t type = nrv_work.unit_config[unit].sensor_type[i];
  // A faulty sensor sets the unit to UNIT_STATE_2. Process_Unit_Kind still lets a wireless unit in
  // that state run.
  if (nrv_work.bus_status[unit].sensor_type[i] == 2 && type != SENSOR_TYPE_NONE) {
    st->sensor_state[i] = SENSOR_STATE_FAULTY;
    st->unit_state = UNIT_STATE_2;
    return false;
  }
  int32_t reported = 0;
  memcpy(&reported, &shared_segment->unit_values[unit].slot_value[i], sizeof reported);
  if (reported == 0) {
    st->sensor_state[i] = type == SENSOR_TYPE_NONE ? uint8_t{SENSOR_STATE_OFF} : uint8_t{SENSOR_STATE_OK};
    return false;
  }
  return true;
}

// For each counted sensor, wireless units first pass the presence check. The rule is then chosen
// by the configured sensor type. The text is written even when the presence check skipped the
// rule.
static void Evaluate_Sensors(uint8_t unit, const UnitKind& kind) {
  UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  for (uint8_t i = 0; i < st->sensor_count; i++) {
    const uint8_t type = cfg->sensor_type[i];
    if (!(kind.flags & KIND_WIRELESS) || Wireless_Presence(unit, i)) {
      Apply_Sensor_Rule(unit, i, Find_Sensor_Rule(kind, type));
    }
    // The fan control regulates to the warning limit of its first sensor;
    // the transfer sends it as output 0 when they differ.
    if ((kind.flags & KIND_FAN_SYNC) && type == SENSOR_TYPE_TEMPERATURE &&
        cfg->warning_limit[0] != st->output_value[0]) {
      st->output_hold[0] = 4;
    }
    Write_Sensor_Text(unit, i, kind.text);
  }
}

static void Evaluate_Outputs(uint8_t unit, const UnitKind& kind) {
  UnitStatus* st = &nrv_work.unit_status[unit];
  // A group is 3 outputs on a QEL_4 and 10 on every other type. On a QEL_4, output 7 falls in
  // group 2.
  const int group_size = nrv_work.bus_status[unit].unit_type == UNIT_TYPE_QEL_4 ? 3 : 10;
  memset(output_group_switched[unit], 0, sizeof output_group_switched[unit]);
  for (uint8_t j = 0; j < st->output_count; j++) {
    const OutputRule rule = Find_Output_Rule(kind, st->output_type[j]);
    const int32_t v = st->output_value[j];
    switch (rule) {
      case OUTPUT_KEEP: break;
      case OUTPUT_OFF: st->output_state[j] = 1; break;
      case OUTPUT_OK: st->output_state[j] = 4; break;
      case OUTPUT_SWITCH:
      case OUTPUT_SWITCH_STATE:
        // Value 1 moves the state to 6 unless it is 8, and value 0 moves it to 5 unless it is 7.
        // Any other value leaves the state as it is. Only OUTPUT_SWITCH also mirrors the value
        // into output_flag and marks the group.
        if (v == 1 && st->output_state[j] != 8) {
          st->output_state[j] = 6;
          if (rule == OUTPUT_SWITCH) {
            st->output_flag[j] = 1;
            if (j / group_size < 4) output_group_switched[unit][j / group_size] = 1;
          }
        } else if (v == 0 && st->output_state[j] != 7) {
          st->output_state[j] = 5;
          if (rule == OUTPUT_SWITCH) st->output_flag[j] = 0;
        }
        break;
    }
  }
}

// The steps run in this order: the count check, which returns 1 when it rejects; the identity
// check, which returns 0 with nothing taken; the card check; the name and state; the values.
// Sensors and outputs are evaluated only when the resulting unit state is OK, or UNIT_STATE_2 on a
// wireless kind.
uint8_t Process_Unit_Kind(uint8_t unit, const UnitKind& kind) {
  const BusStatus* bus = &nrv_work.bus_status[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  if (Check_Counts(kind, bus, st)) return 1;
  if (Identity_Changed(unit, kind)) return 0;
  // The check needs kaba_mpr to be set and a card key with a nonzero first byte in the serline
  // slot.
  if ((kind.flags & KIND_CARD_CHECK) && nrv_work.system_state.kaba_mpr &&
      shared_segment->client_slots[SLOT_SERLINE].card_key[0] != 0) {
    Check_Access_Code_Default(unit, 0);
  }
  Take_Unit_Name_And_State(unit);
  Take_Values(unit, kind);
  const bool runs = st->unit_state == UNIT_STATE_OK ||
                    ((kind.flags & KIND_WIRELESS) && st->unit_state == UNIT_STATE_2);
  if (!runs) return 0;
  Evaluate_Sensors(unit, kind);
  Evaluate_Outputs(unit, kind);
  return 0;
}
