// Message states of the power modules (8, 9, 12, 13, 22) and power strips
// (18, 19, 20). They work without delays; their current limits are also
// seen through to the unit (limit_transfer.h).
#include <cstdint>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/limit_transfer.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/messages_frame.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/units/unit_values.h"

namespace {

// One rule per sensor state 0..9, the last for 10 and up.
constexpr StateRules module_current = {
    MR_LEAVE, MR_OFF, MR_FAULT, MR_STATE_2, MR_OK_NOW,
    MR_ALARM_GATED, MR_LEAVE, MR_LEAVE, MR_LOW_NOW, MR_HIGH_NOW, MR_LEAVE};
// Differs from module_current only in state 7, where a strip sets a warning at once and a module
// leaves the message.
constexpr StateRules strip_current = {
    MR_LEAVE, MR_OFF, MR_FAULT, MR_STATE_2, MR_OK_NOW,
    MR_ALARM_GATED, MR_LEAVE, MR_WARNING_NOW, MR_LOW_NOW, MR_HIGH_NOW, MR_LEAVE};
// An outlet's state 5 sets message status 9 at once in place of the schedule-gated alarm of the
// other current inputs.
constexpr StateRules strip_outlet = {
    MR_LEAVE, MR_OFF, MR_FAULT, MR_STATE_2, MR_OK_NOW,
    MR_STATUS_9_NOW, MR_LEAVE, MR_WARNING_NOW, MR_LOW_NOW, MR_HIGH_NOW, MR_LEAVE};
// State 4 never reaches this table: Evaluate_Module_State settles the ok state itself.
constexpr StateRules module_state = {
    MR_LEAVE, MR_OFF, MR_FAULT, MR_STATE_2, MR_LEAVE,
    MR_ALARM_GATED, MR_LEAVE, MR_LEAVE, MR_LOW_GATED, MR_HIGH_GATED, MR_LEAVE};
// Only state 4 acts, as a latched ok; every other state leaves the message.
constexpr StateRules other_sensor = {
    MR_LEAVE, MR_LEAVE, MR_LEAVE, MR_LEAVE, MR_OK,
    MR_LEAVE, MR_LEAVE, MR_LEAVE, MR_LEAVE, MR_LEAVE, MR_LEAVE};

constexpr uint8_t OUTPUTS_OFF_MESSAGE = 9;
constexpr uint8_t SWITCH_ON_MESSAGE = 20;
constexpr uint8_t SWITCH_OFF_MESSAGE = 21;
// With the unsigned difference "now - stamp > 119999", the flag clears from 120000 ms after its
// stamp.
constexpr uint32_t START_FLAG_MS = 119999;
constexpr uint32_t GROUP_HOLD_MS = 9999;

void Age_Transfer_Flags(uint8_t unit) {
  // The start flag is not per unit, so each unit's pass may age it.
  if (transfer_start_flag && now - transfer_start_stamp > START_FLAG_MS) transfer_start_flag = 0;
  for (int g = 0; g < GROUP_TRANSFER_FLAGS; g++)
    if (group_transfer_flag[unit][g] && now - group_transfer_stamp[unit][g] > GROUP_HOLD_MS)
      group_transfer_flag[unit][g] = 0;
}

// The module's outputs count as off: for the 4-output module the output
// before the state sensor, for the others the module's switched-output group.
bool Module_Outputs_Off(uint8_t unit, uint8_t j) {
  const UnitStatus& status = nrv_work.unit_status[unit];
  if (nrv_work.unit_config[unit].unit_type == UNIT_TYPE_QEL_4) {
    if (j == 0) return false;  // no output stands before slot 0
    // Slot j reads output j - 1, so slot 1 reads output 0; a slot past the outputs reads 0, which
    // never counts as off. Output states 5 and 7 count as off.
    const uint8_t output = j - 1 < UNIT_OUTPUTS ? status.output_state[j - 1] : 0;
    return output == 5 || output == 7;
  }
  // Three slots per group: j = 7 gives group 2; slots 12 and above fall outside the four groups
  // and never count as off.
  const int group = j / 3;
  return group < 4 && output_group_switched[unit][group] == 0;
}

void Evaluate_Module_State(uint8_t unit, uint8_t j, uint8_t state) {
  // An ok state is handled below: on the 4-output module, "outputs off" replaces the message even
  // past the latch, unless an alarm, low or high is standing.
  if (state != SENSOR_STATE_OK) {
    Apply_Message_Rule(unit, j, Rule_For_State(module_state, state), OUTPUT_COLUMN_IO);
    return;
  }
  uint8_t& message = nrv_work.unit_status[unit].message_status[j];
  const bool off = Module_Outputs_Off(unit, j);
  if (nrv_work.unit_config[unit].unit_type == UNIT_TYPE_QEL_4 && off && message != MSG_STATUS_ALARM &&
      message != MSG_STATUS_LOW && message != MSG_STATUS_HIGH)
    message = OUTPUTS_OFF_MESSAGE;
  else if (Latch_Allows(unit, j))
    message = off ? OUTPUTS_OFF_MESSAGE : uint8_t{MSG_STATUS_OK};
}

void Evaluate_Power_Unit(uint8_t unit, bool strip) {
  UnitStatus& status = nrv_work.unit_status[unit];
  const UnitConfig& config = nrv_work.unit_config[unit];
  Age_Transfer_Flags(unit);
  const uint8_t count = Message_Loop_Count(status.sensor_count);
  for (uint8_t j = 0; j < count; j++) {
    const uint8_t state = status.sensor_state[j];
    Note_Sensor_State(unit, j, state);  // no delays here, but the state is kept
    const uint8_t type = config.sensor_type[j];
    if (Limits_Go_To_Unit(type, strip)) {
      // Modules share one table; a strip picks the outlet table by sensor type.
      const StateRules& rules = !strip ? module_current : type == SENSOR_TYPE_OUTLET ? strip_outlet : strip_current;
      Apply_Message_Rule(unit, j, Rule_For_State(rules, state), OUTPUT_COLUMN_IO);
      // Limits go out per slot on a strip and per three-slot group on a module.
      Send_Unit_Limits(unit, j, strip ? j : j / 3);
    } else if (!strip && type == SENSOR_TYPE_CURRENT_STATE) {
      Evaluate_Module_State(unit, j, state);
    } else if (type == SENSOR_TYPE_SWITCH) {
      // Set on every pass, with no latch or delay: value 1 shows 20, any other value 21.
      status.message_status[j] = status.sensor_value[j] == 1 ? SWITCH_ON_MESSAGE : SWITCH_OFF_MESSAGE;
    } else {
      Apply_Message_Rule(unit, j, Rule_For_State(other_sensor, state), OUTPUT_COLUMN_IO);
    }
  }
  // Reset after all slots, so a clear request lets latched messages change on this pass only.
  status.clear_request = 0;
}

}  // namespace

void Evaluate_Messages_Type8() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++)
    if (Is_Power_Module_Type(nrv_work.unit_config[unit].unit_type)) Evaluate_Power_Unit(unit, false);
}

void Evaluate_Messages_Type18() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++)
    if (Is_Power_Strip_Type(nrv_work.unit_config[unit].unit_type)) Evaluate_Power_Unit(unit, true);
}
