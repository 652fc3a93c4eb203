// The change dispatcher. The first dispatch after start only records the
// states, so a restart does not report every standing alarm again.
#include "daemon/monitor/dispatch.h"

#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/combinations.h"
#include "daemon/monitor/panel.h"
#include "daemon/monitor/snmp_traps.h"
#include "daemon/base/syslog_out.h"
#include "daemon/monitor/unit_cycle.h"

// Rebuilt on every dispatch: cleared in Dispatch_Message_Changes, then set by an alarm message
// with its relay flag, by a warning unless alarmrelay_no_warning is set, or by a faulty unit state
// unless GS_OPTION_UNIT_NO_RELAY is set.
uint8_t unit_relay_request;
// Ranks SUMMARY_FAULT 7 over SUMMARY_ALARM 3 over SUMMARY_WARNING 2 over SUMMARY_OK 1; within one
// dispatch it is only raised.
uint8_t unit_worst_state = 1;
// Follows the worst state: 2 ok, 3 warning, 4 alarm, 5 fault.
uint8_t unit_led_level = 2;
// 0 quiet, 1 from statuses 6 or 22, 2 from an alarm status, 3 from a faulty unit state; within one
// dispatch it is never lowered.
uint8_t unit_buzzer_level;
// Cleared whenever a reported non-OK message has its relay flag set.
uint8_t relay_acknowledged;
// Cleared by a reported non-OK message with its buzzer flag and by any unit-state change.
uint8_t buzzer_silenced;

namespace {

constexpr int TRAP_RECEIVER_COUNT = 4;

constexpr uint8_t SUMMARY_OK = 1;
constexpr uint8_t SUMMARY_WARNING = 2;
constexpr uint8_t SUMMARY_ALARM = 3;
constexpr uint8_t SUMMARY_FAULT = 7;

constexpr uint8_t OVERALL_OK = 2;
constexpr uint8_t OVERALL_LINK_DOWN = 3;
constexpr uint8_t OVERALL_PING_ALARM = 4;

// Cleared at the end of Dispatch_Overall_State, so the whole first Dispatch_Message_Changes pass
// only records states.
uint8_t first_dispatch = 1;
// Plays the same part for Report_Unit_State_Changes, cleared at its end.
uint8_t first_state_report = 1;
uint8_t last_overall_state;
uint8_t last_supply_state[2];

// Reports one changed message (or one forced again) of a configured unit.
void Report_Message(int unit, int j, uint8_t status, uint8_t last) {
  UnitStatus& unit_status = nrv_work.unit_status[unit];
  const UnitConfig& config = nrv_work.unit_config[unit];
  // Combinations run even on the first dispatch, but only for a unit whose state is OK.
  if (unit_status.unit_state == UNIT_STATE_OK)
    Evaluate_Combinations(static_cast<uint8_t>(unit + 1), static_cast<uint8_t>(j + 1));
  unit_status.message_force[j] = 0;
  if (!first_dispatch) {
    // A resend mark sends the traps again, nothing else.
    if (last != MSG_STATUS_RESEND) Update_Alarm_List(static_cast<uint8_t>(unit), static_cast<uint8_t>(j), status);
    // Receiver 3 both sends a trap (if its schedule allows) and records the status change; the
    // status-change entry does not depend on the schedule.
    for (int k = 0; k < TRAP_RECEIVER_COUNT; k++) {
      if (config.report_flag[j][k] != 1 || status == MSG_STATUS_NONE) continue;
      if (Schedule_Allows_Unit(static_cast<uint8_t>(k))) Send_Alarm_Trap(unit + 1, k, j + 1);
      if (k == 3 && last != MSG_STATUS_RESEND)
        Add_Status_Change(static_cast<uint8_t>(unit + 1), static_cast<uint8_t>(j), status);
    }
  }
  // Any status other than OK, MSG_STATUS_NONE included, re-arms the relay and buzzer.
  if (status != MSG_STATUS_OK) {
    if (config.relay_flag[j] == 1) relay_acknowledged = 0;
    if (config.buzzer_flag[j] == 1) buzzer_silenced = 0;
  }
}

// Folds one message's standing status into the unit summary and the outputs.
void Rate_Message(int unit, int j, uint8_t status) {
  UnitStatus& unit_status = nrv_work.unit_status[unit];
  const UnitConfig& config = nrv_work.unit_config[unit];
  const bool relay = config.relay_flag[j] == 1;
  // Example: an alarm raises a level of 0 or 1 to 2, status 6 raises 0 to 1, and a level of 3 is
  // never touched.
  if (config.buzzer_flag[j] == 1) {
    if (Is_Alarm_Status(status) && unit_buzzer_level != 3) unit_buzzer_level = 2;
    if ((status == 6 || status == 22) && unit_buzzer_level < 2) unit_buzzer_level = 1;
  }
  if (Is_Alarm_Status(status)) {
    if (unit_worst_state != SUMMARY_FAULT) {
      unit_worst_state = SUMMARY_ALARM;
      unit_led_level = 4;
    }
    unit_status.summary = SUMMARY_ALARM;
    if (relay) unit_relay_request = 1;
  } else if (Is_Warning_Status(status)) {
    if (unit_worst_state != SUMMARY_FAULT && unit_worst_state != SUMMARY_ALARM) {
      unit_worst_state = SUMMARY_WARNING;
      unit_led_level = 3;
    }
    if (unit_status.summary != SUMMARY_ALARM) unit_status.summary = SUMMARY_WARNING;
    if (relay && !nrv_work.system_state.alarmrelay_no_warning) unit_relay_request = 1;
  }
}

void Dispatch_Unit(int unit) {
  UnitStatus& unit_status = nrv_work.unit_status[unit];
  const uint8_t count = Unit_Message_Count(unit);
  // Starts at OK; Rate_Message raises it and the unit-state switch below can override it with
  // SUMMARY_FAULT.
  unit_status.summary = SUMMARY_OK;
  for (int j = 0; j < count; j++) {
    const uint8_t status = unit_status.message_status[j];
    const uint8_t last = last_message_status[unit][j];
    // A unit of type 0 or 1 reports nothing, yet its last status is still recorded, so no backlog
    // builds up.
    if ((status != last || unit_status.message_force[j] == 1) && nrv_work.unit_config[unit].unit_type > 1)
      Report_Message(unit, j, status, last);
    last_message_status[unit][j] = status;
    Rate_Message(unit, j, status);
  }

  if (unit_status.unit_state != last_dispatched_unit_state[unit]) {
    buzzer_silenced = 0;
    Update_Active_Inputs();
    last_dispatched_unit_state[unit] = unit_status.unit_state;
  }
  switch (unit_status.unit_state) {
    case UNIT_STATE_2:
    case UNIT_STATE_NEW:
    case UNIT_STATE_LOST:
    case UNIT_STATE_CHANGED:
      unit_status.summary = SUMMARY_FAULT;
      unit_worst_state = SUMMARY_FAULT;
      unit_buzzer_level = 3;
      unit_led_level = 5;
      if (!(nrv_work.general_settings.option_bits & GS_OPTION_UNIT_NO_RELAY)) unit_relay_request = 1;
      break;
    default:
      break;
  }
  unit_status.dispatch_flag_a = 0;
  unit_status.dispatch_flag_b = 0;
}

void Dispatch_Overall_State() {
  SystemState& state = nrv_work.system_state;
  uint8_t overall = OVERALL_OK;
  // On the first dispatch the state stays OK and the last state matches it, so no entry is made.
  if (first_dispatch) {
    last_overall_state = OVERALL_OK;
  } else if (state.link_state) {
    overall = OVERALL_LINK_DOWN;
  } else if (state.ping_alarm == 1) {
    overall = OVERALL_PING_ALARM;
  }
  if (state.overall_state != overall) {
    state.overall_state = overall;
    state_dirty = 1;
  }
  // Example: the link drops, overall becomes 3 against a last of 2, and one status change and one
  // alarm-list entry are written; later dispatches with 3 add nothing.
  if (overall != last_overall_state) {
    Add_Status_Change(STATUS_SOURCE_OVERALL, 0, overall);
    Update_Alarm_List(STATUS_SOURCE_OVERALL, 0, overall);
  }
  last_overall_state = overall;
  first_dispatch = 0;
}

}  // namespace

void Init_Dispatch() {
  unit_relay_request = 0;
  unit_worst_state = 1;
  unit_led_level = 2;
  unit_buzzer_level = 0;
  relay_acknowledged = 0;
  buzzer_silenced = 0;
  first_dispatch = 1;
  first_state_report = 1;
  last_overall_state = 0;
  last_supply_state[0] = last_supply_state[1] = 0;
}

bool Is_Alarm_Status(uint8_t status) {
  return status == 3 || status == 5 || status == 7 || status == 8 || status == 19;
}

bool Is_Warning_Status(uint8_t status) { return status == 6 || status == 11 || status == 12 || status == 22; }

void Dispatch_Message_Changes() {
  unit_buzzer_level = 0;
  unit_relay_request = 0;
  unit_worst_state = SUMMARY_OK;
  unit_led_level = 2;
  // The units go before the overall state, so on the first pass first_dispatch is still 1 while
  // every unit is dispatched.
  for (int unit = 0; unit < UNIT_COUNT; unit++) Dispatch_Unit(unit);
  Dispatch_Overall_State();
}

void Report_Unit_State_Changes(uint8_t force) {
  // 255 marks every unit as changed: traps go out, but the 255 check below suppresses the
  // status-change, syslog and alarm-list entries.
  if (force)
    for (int unit = 0; unit < UNIT_COUNT; unit++) last_unit_state[unit] = 255;

  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    const UnitStatus& status = nrv_work.unit_status[unit];
    const uint8_t state = status.unit_state;
    if (state != last_unit_state[unit]) {
      // Forces the summary to be sent again after any state change.
      last_summary[unit] = 255;
      if (state != UNIT_STATE_NONE && !first_state_report) {
        // Traps number units from 5 while the alarm list uses unit + 4.
        for (int k = 0; k < TRAP_RECEIVER_COUNT; k++) Send_Alarm_Trap(unit + 5, k, 0);
        if (last_unit_state[unit] != 255) {
          Add_Status_Change(static_cast<uint8_t>(unit + 5), 0, state);
          Syslog_Unit_State(static_cast<uint8_t>(unit), state);
          Update_Alarm_List(static_cast<uint8_t>(unit + 4), 0, state);
        }
      }
      last_unit_state[unit] = state;
    }
    if (status.summary != last_summary[unit]) {
      nrv_work.bus_command[unit].summary = status.summary;
      // Sent with the first idle round; until then the test repeats.
      if (pending_job[unit] == JOB_NONE && idle_seen[unit]) {
        pending_job[unit] = JOB_SEND_S;
        // last_summary is only updated once the job is queued; without that, the send would never
        // be retried.
        last_summary[unit] = status.summary;
      }
    }
  }

  for (int i = 0; i < 2; i++) {
    const uint8_t supply = nrv_work.system_state.supply_state[i];
    // Only the absent unit's voltages leave: the other unit's standing alarms
    // are not reported again.
    if (supply != last_supply_state[i] && !first_state_report && supply == UNIT_STATE_ABSENT)
      Remove_Supply_Alarms(static_cast<uint8_t>(i));
    last_supply_state[i] = supply;
  }
  first_state_report = 0;
}
