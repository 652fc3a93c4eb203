// Supply unit u has voltages 3u..3u+2. The runtime states live here; the
// settings are the working copy's GeneralSettings, the published states its
// SystemState.
#include "daemon/monitor/supply_monitor.h"

#include <cstdio>
#include <cstring>

#include "common/alarm_entry.h"
#include "common/net_config.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/summaries.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/panel.h"
#include "daemon/monitor/snmp_traps.h"
#include "daemon/monitor/supply_i2c.h"
#include "daemon/base/syslog_out.h"

// When nonzero, the next Acknowledge takes found, lost and faulty units into or out of use without
// the key; Acknowledge clears it every pass.
uint8_t supply_recheck;
// Read by Update_Summaries every pass. Set_Summaries rewrites all four on each pass.
uint8_t supply_relay_request;
uint8_t supply_led_mode = 1;
uint8_t supply_buzzer_mode;
uint8_t supply_state_level = 2;

namespace {

constexpr int PER_UNIT = 3;
constexpr int LOG_RECEIVER = 3;  // its voltage traps also go to the status-change list and syslog
constexpr uint8_t TRAP_KIND_VOLTAGE = 9;
constexpr uint32_t POLL_GAP_MS = 500;
// A unit with no successful poll for more than 5000 ms is declared lost, unless its setting is
// off.
constexpr uint32_t LOST_AFTER_MS = 5000;
// A voltage must stay outside its limits for more than 4999 ms, counted from the last pass it was
// within them, before LOW or HIGH is set.
constexpr uint32_t ALARM_DELAY_MS = 4999;
constexpr uint32_t ACK_HOLD_MS = 2000;
// Used when the hysteresis setting is 0 or negative.
constexpr int64_t HYSTERESIS_FALLBACK = 2;

// Take-over defaults of a voltage.
constexpr int32_t DEFAULT_HIGH = 250;
constexpr int32_t DEFAULT_LOW = 0;
constexpr int32_t DEFAULT_HYSTERESIS = 2;
constexpr int32_t DEFAULT_OFFSET = 0;

// Panel summaries of the supply monitor.
constexpr uint8_t LED_OK = 1, LED_ALARM = 3, LED_FAULT = 7;
constexpr uint8_t BUZZER_NONE = 0, BUZZER_ALARM = 2, BUZZER_FAULT = 3;
constexpr uint8_t LEVEL_OK = 2, LEVEL_ALARM = 4, LEVEL_FAULT = 5;

// Indicator bytes: byte 0 for the unit, bytes 1..3 per voltage.
constexpr uint8_t INDICATE_FAULT = 7, INDICATE_ALARM = 3, INDICATE_OK = 1;
constexpr uint8_t INDICATE_VOLTAGE_OK = 3, INDICATE_VOLTAGE_ALARM = 1, INDICATE_VOLTAGE_NONE = 0;

struct SupplyUnit {
  uint8_t state;         // SupplyState
  uint8_t raw[PER_UNIT];
  uint8_t valid;         // the last frame's values were valid
  uint8_t ack;           // the unit's own acknowledge key
  uint32_t stamp;        // last successful poll
  uint8_t sent[SUPPLY_INDICATORS];
};

struct Voltage {
  int32_t value;         // raw plus offset, at least 0
  uint8_t state;         // VoltageState
  uint8_t reported;      // state last reported
  uint32_t timer;        // since the value was last seen within its limits
};

SupplyUnit units[SUPPLY_COUNT];
Voltage voltages[SUPPLY_VOLTAGES];
uint8_t poll_step;
// The time the last poll ended; the wait steps 1 and 3 are measured from it.
uint32_t poll_stamp;
// Key tracking: ack_held is set from the first pass the input is seen, and ack_done once that
// press has acknowledged, so one long press acknowledges only once.
uint8_t ack_held;
uint8_t ack_done;
uint32_t ack_since;

GeneralSettings& Settings() { return nrv_work.general_settings; }
bool In_Use(int u) { return Settings().supply_monitoring[u] == SUPPLY_SETTING_ON; }

// The voltages of the units in use; all six while neither is.
bool Monitored(int i) { return In_Use(i / PER_UNIT) || (!In_Use(0) && !In_Use(1)); }

bool Is_Alarm(uint8_t state) { return state == VOLTAGE_LOW || state == VOLTAGE_HIGH; }

// Widened to 64 bits so the sum cannot overflow, then clamped to 0..INT32_MAX. For example, raw 5
// with offset -10 gives 0.
int32_t With_Offset(uint8_t raw, int32_t offset) {
  const int64_t v = static_cast<int64_t>(raw) + offset;
  return v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// A frame with head 'A' counts as an answer. Valid values are copied; an invalid frame counts as a
// failure unless the unit is already lost. Any other head clears the raw values and marks the unit
// faulty unless it is off or lost. A success refreshes the stamp and the voltages; a failure acts
// only once the stamp is more than 5000 ms old.
void Poll_Unit(int u) {
  SupplyUnit& s = units[u];
  const uint8_t setting = Settings().supply_monitoring[u];
  uint8_t frame[SUPPLY_FRAME_SIZE];
  bool ok = Read_Supply_Frame(u, frame) == 0;
  if (ok && frame[0] == SUPPLY_FRAME_HEAD) {
    s.valid = (frame[4] & SUPPLY_FLAG_VALID) != 0;
    if (s.valid)
      memcpy(s.raw, frame + 1, PER_UNIT);
    else if (s.state != SUPPLY_LOST)
      ok = false;
    // While monitoring is not on, an answering unit is reported as found, and Acknowledge can take
    // it into use.
    if (setting != SUPPLY_SETTING_ON) s.state = SUPPLY_FOUND;
    s.ack = (frame[4] & SUPPLY_FLAG_ACK) != 0;
  } else if (ok) {
    memset(s.raw, 0, sizeof s.raw);
    ok = false;
    if (setting != SUPPLY_SETTING_OFF && s.state != SUPPLY_LOST) s.state = SUPPLY_FAULT;
  }

  Voltage* v = &voltages[PER_UNIT * u];
  if (ok) {
    s.stamp = now;
    if (s.state == SUPPLY_LOST) s.state = SUPPLY_IN_USE;
    for (int k = 0; k < PER_UNIT; k++) {
      v[k].value = With_Offset(s.raw[k], Settings().words_572[PER_UNIT * u + k]);
      // Only a voltage in the start state, or an absent one once valid values arrive, becomes OK
      // here; alarm states are left to Evaluate_Voltage.
      if (v[k].state == VOLTAGE_START || (v[k].state == VOLTAGE_ABSENT && s.valid)) v[k].state = VOLTAGE_OK;
    }
  } else if (now - s.stamp > LOST_AFTER_MS) {
    // The stamp is reset so that a unit that stays silent is checked again only after another 5000
    // ms.
    s.stamp = now;
    if (setting != SUPPLY_SETTING_OFF) {
      s.state = SUPPLY_LOST;
      for (int k = 0; k < PER_UNIT; k++) {
        v[k].state = VOLTAGE_ABSENT;
        v[k].value = 0;
      }
    }
  }
}

// Poll unit 0, wait, poll unit 1, wait.
void Poll_Step() {
  // Steps 0 and 2 poll unit 0 and unit 1; steps 1 and 3 wait more than 500 ms. A full cycle
  // therefore takes just over 1 s.
  if (poll_step == 0 || poll_step == 2) {
    Poll_Unit(poll_step / 2);
    poll_stamp = now;
    poll_step++;
  } else if (now - poll_stamp > POLL_GAP_MS) {
    poll_step = static_cast<uint8_t>((poll_step + 1) % 4);
  }
}

// A found unit goes into use with the factory's limits and names.
void Take_Into_Use(int u) {
  GeneralSettings& gs = Settings();
  gs.supply_monitoring[u] = SUPPLY_SETTING_ON;
  units[u].state = SUPPLY_IN_USE;
  memset(gs.supply_name[u], 0, sizeof gs.supply_name[u]);
  snprintf(gs.supply_name[u], sizeof gs.supply_name[u], "Unit %d", static_cast<uint8_t>(u + 1));
  for (int k = 0; k < PER_UNIT; k++) {
    const int i = PER_UNIT * u + k;
    gs.voltage_word_a[i] = DEFAULT_HIGH;
    gs.voltage_word_b[i] = DEFAULT_LOW;
    gs.words_548[i] = DEFAULT_HYSTERESIS;
    gs.words_572[i] = DEFAULT_OFFSET;
    memset(gs.voltage_input_name[i], 0, sizeof gs.voltage_input_name[i]);
    snprintf(gs.voltage_input_name[i], sizeof gs.voltage_input_name[i], "Voltage %d:%d", static_cast<uint8_t>(u + 1),
             static_cast<uint8_t>(i + 1));
  }
  // Only when the other unit is not in use: all trap-receiver switches, the relay switch and the
  // buzzer switch are turned on.
  if (!In_Use(1 - u)) {
    gs.supply_switch_30 = 1;
    gs.supply_switch_31 = 1;
    memset(gs.supply_switches, 1, sizeof gs.supply_switches);
  }
}

// The setting goes off and the voltages return to the start state, so Monitored leaves them out
// while the other unit is in use.
void Take_Out_Of_Use(int u) {
  Settings().supply_monitoring[u] = SUPPLY_SETTING_OFF;
  units[u].state = SUPPLY_ABSENT;
  for (int k = 0; k < PER_UNIT; k++) voltages[PER_UNIT * u + k].state = VOLTAGE_START;
}

// The panel key or a unit's key held more than 2 s acknowledges once.
bool Acknowledge_Input() {
  const bool input = panel_key || units[0].ack || units[1].ack;
  if (!input) {
    ack_held = 0;
    ack_done = 0;
    return false;
  }
  if (!ack_held) {
    ack_held = 1;
    ack_since = now;
  } else if (!ack_done && now - ack_since > ACK_HOLD_MS) {
    ack_done = 1;
    return true;
  }
  return false;
}

void Acknowledge() {
  GeneralSettings& gs = Settings();
  bool changed = false;
  bool taken = false;
  for (int u = 0; u < SUPPLY_COUNT; u++) {
    // A setting of 0 or a unit state of 0 forces the setting off; changed records whether that
    // altered the setting.
    if (gs.supply_monitoring[u] == 0 || units[u].state == 0) {
      changed = changed || gs.supply_monitoring[u] != SUPPLY_SETTING_OFF;
      gs.supply_monitoring[u] = SUPPLY_SETTING_OFF;
    }
  }
  // On a 2 s press or a requested recheck, found units are taken into use and lost or faulty ones
  // out of use. The LED and buzzer summaries are reset, but Set_Summaries rewrites them later in
  // the same pass.
  if (Acknowledge_Input() || supply_recheck) {
    for (int u = 0; u < SUPPLY_COUNT; u++) {
      const uint8_t state = units[u].state;
      if (state == SUPPLY_FOUND) {
        Take_Into_Use(u);
        taken = true;
      } else if (state == SUPPLY_LOST || state == SUPPLY_FAULT) {
        Take_Out_Of_Use(u);
        taken = true;
      }
    }
    supply_led_mode = LED_OK;
    supply_buzzer_mode = BUZZER_NONE;
  }
  changed = changed || taken;
  supply_recheck = 0;
  // Only a change of ours: publishing every round would overwrite a page's edit.
  if (changed) Save_UnitSaveGeneral = 1;
  // A unit taken into or out of use is saved to NRV.CFG as a page's edit
  // would be: else a restart forgets it and asks for the key again.
  if (taken) gs.changed = 1;
}

// Worked example with high 250, low 100 and hysteresis 2: HIGH needs 250 or more for over 4999 ms
// and clears to OK only at 245 or less. LOW needs 100 or less, and OK returns at 102 or more.
// Between those bounds the state is kept and the timer is not reset.
void Evaluate_Voltage(int i) {
  const GeneralSettings& gs = Settings();
  Voltage& v = voltages[i];
  const int64_t high = gs.voltage_word_a[i];
  const int64_t low = gs.voltage_word_b[i];
  const int64_t hysteresis = gs.words_548[i] > 0 ? gs.words_548[i] : HYSTERESIS_FALLBACK;
  const int64_t value = v.value;
  if (high == 0 && low == 0) {
    if (v.state != VOLTAGE_START) {
      v.state = VOLTAGE_OK;
      v.timer = now;
    }
    return;
  }
  // A high limit of 0 is no high limit.
  const bool over = high != 0 && value >= high;
  // Both LOW and HIGH wait for this delay, which runs from the last pass the value was back within
  // its limits.
  const bool delayed = now - v.timer > ALARM_DELAY_MS;
  if (!over && value <= low && delayed) v.state = VOLTAGE_LOW;
  if (over && delayed) v.state = VOLTAGE_HIGH;
  // Integer arithmetic: 250 * 2 / 100 gives 5, so the value must fall to 245.
  const bool below_high = high == 0 || value <= high - high * hysteresis / 100;
  if (below_high && value >= low + low * hysteresis / 100 && v.state != VOLTAGE_START) {
    v.state = VOLTAGE_OK;
    v.timer = now;
  }
}

// Only a changed value or state marks the state dirty.
void Publish_Voltage(int i) {
  SystemState& ss = nrv_work.system_state;
  if (ss.voltage[i] != voltages[i].value || ss.voltage_state[i] != voltages[i].state) {
    ss.voltage[i] = voltages[i].value;
    ss.voltage_state[i] = voltages[i].state;
    state_dirty = 1;
  }
}

// Each receiver whose switch is on gets a trap unless the state is 0. Receiver 3 also adds a
// status-change entry and a syslog line. The alarm list is updated whatever the switches, reported
// catches up with the state, and any state other than OK re-arms the relay and the buzzer when
// their switches are on.
void Report_Voltage(int i) {
  const GeneralSettings& gs = Settings();
  Voltage& v = voltages[i];
  // Traps and the list text read the published voltage: the one that made the change.
  Publish_Voltage(i);
  for (int j = 0; j < TRAP_RECEIVERS; j++) {
    if (!gs.supply_switches[j] || v.state == 0) continue;
    Send_Alarm_Trap(TRAP_KIND_VOLTAGE, j, i + 1);
    if (j == LOG_RECEIVER) {
      Add_Status_Change(STATUS_SOURCE_VOLTAGE, static_cast<uint8_t>(i), v.state);
      Syslog_Voltage_State(static_cast<uint8_t>(i), v.state, static_cast<uint32_t>(v.value));
    }
  }
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, static_cast<uint8_t>(i), v.state);
  v.reported = v.state;
  if (v.state != VOLTAGE_OK) {
    if (gs.supply_switch_30) relay_acknowledged = 0;
    if (gs.supply_switch_31) buzzer_silenced = 0;
  }
}

// An alarm on any monitored voltage gives the alarm level, and a lost or found unit overrides it
// with fault. The relay is requested whenever the LED is not OK and the relay switch is on.
void Set_Summaries() {
  bool alarm = false;
  for (int i = 0; i < SUPPLY_VOLTAGES; i++) alarm = alarm || (Monitored(i) && Is_Alarm(voltages[i].state));
  supply_led_mode = alarm ? LED_ALARM : LED_OK;
  supply_buzzer_mode = alarm && Settings().supply_switch_31 ? BUZZER_ALARM : BUZZER_NONE;
  supply_state_level = alarm ? LEVEL_ALARM : LEVEL_OK;
  for (const SupplyUnit& s : units) {
    if (s.state == SUPPLY_LOST || s.state == SUPPLY_FOUND) {
      supply_led_mode = LED_FAULT;
      supply_buzzer_mode = BUZZER_FAULT;
      supply_state_level = LEVEL_FAULT;
    }
  }
  supply_relay_request = supply_led_mode != LED_OK && Settings().supply_switch_30;
}

void Evaluate_Alarms() {
  for (int i = 0; i < SUPPLY_VOLTAGES; i++) {
    // Absent voltages keep their state until a poll brings them back.
    if (!Monitored(i) || voltages[i].state == VOLTAGE_ABSENT) continue;
    Evaluate_Voltage(i);
  }
  for (int i = 0; i < SUPPLY_VOLTAGES; i++) {
    // Changes on units not in use are not reported; reported keeps the old state, so the
    // difference is reported once the unit is in use.
    if (In_Use(i / PER_UNIT) && voltages[i].state != voltages[i].reported) Report_Voltage(i);
  }
  Set_Summaries();
}

// OK lights the indicator only when the low limit or the value is nonzero, so an input with no low
// limit and no voltage shows nothing.
uint8_t Voltage_Indicator(int i) {
  const Voltage& v = voltages[i];
  if (v.state == VOLTAGE_OK)
    return Settings().voltage_word_b[i] != 0 || v.value != 0 ? INDICATE_VOLTAGE_OK : INDICATE_VOLTAGE_NONE;
  return Is_Alarm(v.state) ? INDICATE_VOLTAGE_ALARM : INDICATE_VOLTAGE_NONE;
}

void Output_Indicators() {
  for (int u = 0; u < SUPPLY_COUNT; u++) {
    SupplyUnit& s = units[u];
    uint8_t indicators[SUPPLY_INDICATORS];
    bool alarm = false;
    for (int k = 0; k < PER_UNIT; k++) {
      alarm = alarm || Is_Alarm(voltages[PER_UNIT * u + k].state);
      indicators[1 + k] = Voltage_Indicator(PER_UNIT * u + k);
    }
    const bool fault = s.state == SUPPLY_FOUND || s.state == SUPPLY_LOST || s.state == 3;
    indicators[0] = fault ? INDICATE_FAULT : alarm ? INDICATE_ALARM : INDICATE_OK;
    // Only changed indicators are written. sent is updated even when the write fails, so a failed
    // write is retried only after the indicators change.
    if (memcmp(indicators, s.sent, sizeof indicators) == 0) continue;
    Write_Supply_Indicators(u, indicators);
    memcpy(s.sent, indicators, sizeof indicators);
  }
}

// Voltages that are not monitored are not published and keep their last values in SystemState.
void Publish() {
  SystemState& ss = nrv_work.system_state;
  for (int u = 0; u < SUPPLY_COUNT; u++) {
    if (ss.supply_state[u] != units[u].state) {
      ss.supply_state[u] = units[u].state;
      state_dirty = 1;
    }
  }
  for (int i = 0; i < SUPPLY_VOLTAGES; i++)
    if (Monitored(i)) Publish_Voltage(i);
}

}  // namespace

// Each unit starts from its setting, and each voltage starts in the start state with reported
// equal to it. Stamping now makes the 5000 ms loss timer and the alarm delay begin here.
void Init_Voltage_States() {
  memset(units, 0, sizeof units);
  memset(voltages, 0, sizeof voltages);
  poll_step = 0;
  ack_held = 0;
  ack_done = 0;
  for (int u = 0; u < SUPPLY_COUNT; u++) {
    units[u].state = In_Use(u) ? SUPPLY_IN_USE : SUPPLY_ABSENT;
    units[u].stamp = now;
    nrv_work.system_state.supply_state[u] = units[u].state;
  }
  state_dirty = 1;
  // The start state is where every voltage begins, not a change to report.
  for (Voltage& v : voltages) {
    v.state = VOLTAGE_START;
    v.reported = VOLTAGE_START;
    v.timer = now;
  }
}

// The order matters: the poll brings new values and unit states, and Acknowledge may take units
// into or out of use before the alarms are evaluated. Indicators are then written from the fresh
// states, and publishing comes last.
void Power_Monitor_Task() {
  Poll_Step();
  Acknowledge();
  Evaluate_Alarms();
  Output_Indicators();
  Publish();
}
