// Message states of the climate units (type 4), which also switch their fan
// output by temperature or on request, and of the fan-control units (type 5),
// whose switching threshold the daemon keeps in step with the configuration.
#include <cstdint>

#include "common/combination.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_config.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/monitor/messages_frame.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/units/schedule_gates.h"
#include "daemon/units/unit_values.h"

namespace {

// One rule per sensor state 0..9, the last for 10 and up.
constexpr StateRules climate_digital = {
    MR_LEAVE, MR_LEAVE, MR_FAULT, MR_STATE_2, MR_OK,
    MR_ALARM_OPEN, MR_ALARM_OPEN, MR_LEAVE, MR_LEAVE, MR_LEAVE, MR_LEAVE};
constexpr StateRules climate_temperature = {
    MR_LEAVE, MR_LEAVE, MR_FAULT, MR_STATE_2, MR_OK,
    MR_LEAVE, MR_LEAVE, MR_OK, MR_LOW, MR_HIGH, MR_LEAVE};
constexpr StateRules fan_temperature = {
    MR_LEAVE, MR_OFF, MR_FAULT, MR_STATE_2, MR_OK,
    MR_LEAVE, MR_LEAVE, MR_OK, MR_LOW, MR_HIGH, MR_LEAVE};
constexpr StateRules fan_other = {
    MR_LEAVE, MR_OFF, MR_FAULT, MR_STATE_2, MR_OK,
    MR_ALARM, MR_ALARM, MR_ALARM, MR_LEAVE, MR_LEAVE, MR_LEAVE};

// Sensor types of the climate unit that are digital inputs.
bool Is_Climate_Digital(uint8_t type) {
  switch (type) {
    case 4: case 6: case 7: case 13: case 14: case 17: case 19: case 23:
    case 33: case 35: case 36: case 37:
      return true;
    default:
      return false;
  }
}

// The humidity inputs of a climate unit (in %, as an analog input or as
// humidity): evaluated against their limits, not left "new" for good.
bool Is_Climate_Analog(uint8_t type) { return type == SENSOR_TYPE_ANALOG || type == SENSOR_TYPE_HUMIDITY; }

constexpr uint8_t CLIMATE_OUTPUT_MESSAGE = 2;
constexpr uint8_t REQUEST_ON = 6;
constexpr uint8_t REQUEST_OFF = 5;
constexpr uint8_t OUTPUT_ON = 8;      // output_state: switched on by the daemon
constexpr uint8_t OUTPUT_OFF = 7;     // switched off by the daemon
constexpr int COMBINATIONS_PER_UNIT = 40;

// The run-monitoring input only counts while output 0 is reported on.
void Evaluate_Run_Input(uint8_t unit, uint8_t j, uint8_t state) {
  UnitStatus& status = nrv_work.unit_status[unit];
  if (status.output_value[0] == 1) {
    if (delay_counter[unit][j] != 0)
      delay_counter[unit][j]--;
    else
      output_run_elapsed[unit] = 1;
  } else {
    Load_Delay(unit, j);
    output_run_elapsed[unit] = 0;
  }
  uint8_t& message = status.message_status[j];
  if (!output_run_elapsed[unit] || state == SENSOR_STATE_OK) {
    if (Latch_Allows(unit, j)) message = MSG_STATUS_OK;
  } else if (state == SENSOR_STATE_ALARM && Schedule_Allows_Message(unit, j)) {
    message = MSG_STATUS_ALARM;
  }
}

// A unit whose first combination has no condition runs its output by itself.
bool Output_Is_Automatic(uint8_t unit) {
  const Combination& first = nrv_work.combinations[COMBINATIONS_PER_UNIT * unit];
  return first.condition1.unit == 0 && first.condition2.unit == 0 && first.condition3.unit == 0 &&
         first.condition4.unit == 0;
}

// Output 0 goes to the set-request transfer through client slot 0 in place.
void Request_Output(uint8_t unit, uint8_t output_state, uint8_t code) {
  nrv_work.unit_status[unit].output_state[0] = output_state;
  Shm_Put_Byte(&shared_segment->set_requests[unit][SLOT_DAEMON].output_request[0], code);
}

void Switch_Climate_Output(uint8_t unit, bool warm, bool has_temperature, uint8_t request) {
  const uint8_t output = nrv_work.unit_status[unit].output_state[0];
  if (!Output_Is_Automatic(unit)) {
    if (request == REQUEST_ON)
      Request_Output(unit, OUTPUT_ON, OUTPUT_REQUEST_SWITCH_ON);
    else if (request == REQUEST_OFF)
      Request_Output(unit, OUTPUT_OFF, OUTPUT_REQUEST_SWITCH_OFF);
    return;
  }
  if ((warm || !has_temperature || request == REQUEST_ON) && request != REQUEST_OFF && output != OUTPUT_ON)
    Request_Output(unit, OUTPUT_ON, OUTPUT_REQUEST_SWITCH_ON);
  if (((!warm && has_temperature) || request == REQUEST_OFF) && request != REQUEST_ON &&
      nrv_work.unit_status[unit].output_state[0] != OUTPUT_OFF)
    Request_Output(unit, OUTPUT_OFF, OUTPUT_REQUEST_SWITCH_OFF);
}

void Evaluate_Climate_Unit(uint8_t unit) {
  UnitStatus& status = nrv_work.unit_status[unit];
  const UnitConfig& config = nrv_work.unit_config[unit];
  bool warm = false, has_temperature = false;
  const uint8_t count = Message_Loop_Count(status.sensor_count);
  for (uint8_t j = 0; j < count; j++) {
    const uint8_t state = status.sensor_state[j];
    Note_Sensor_State(unit, j, state);
    const uint8_t type = config.sensor_type[j];
    if (type == SENSOR_TYPE_NONE) {
      Clear_Sensor_Texts(unit, j);
    } else if (Is_Climate_Digital(type)) {
      Apply_Message_Rule(unit, j, Rule_For_State(climate_digital, state), OUTPUT_COLUMN_IO);
    } else if (type == SENSOR_TYPE_DELAYED) {
      Evaluate_Run_Input(unit, j, state);
    } else if (type == SENSOR_TYPE_TEMPERATURE) {
      has_temperature = true;
      if (state == SENSOR_STATE_WARNING || state == SENSOR_STATE_HIGH) warm = true;
      Apply_Message_Rule(unit, j, Rule_For_State(climate_temperature, state), OUTPUT_COLUMN_IO);
    } else if (Is_Climate_Analog(type)) {
      Apply_Message_Rule(unit, j, Rule_For_State(measured_rules, state), OUTPUT_COLUMN_IO);
    }
  }
  const uint8_t request = Take_Unit_Request(unit);
  status.door_state[2] = request;  // taken_unit_request
  Switch_Climate_Output(unit, warm, has_temperature, request);
  const uint8_t shown = Output_State_Message(status.output_state[0]);
  if (shown) status.message_status[CLIMATE_OUTPUT_MESSAGE] = shown;
  status.clear_request = 0;
}

// Fan control: the switching threshold is the warning limit of sensor 0,
// exchanged with the unit as the value of output 0.
constexpr uint8_t HOLD_UNIT_THRESHOLD = 4;
// Blocks a unit has to take a threshold sent to it: until it reports that
// one, it reports the one it held, which is no change made at the unit.
constexpr uint8_t THRESHOLD_TAKE_BLOCKS = 30;

void Keep_Threshold_In_Step(uint8_t unit) {
  UnitConfig& config = nrv_work.unit_config[unit];
  UnitStatus& status = nrv_work.unit_status[unit];
  int32_t s = config.warning_limit[0];
  if (s < FAN_THRESHOLD_MIN) s = FAN_THRESHOLD_MIN;
  if (s > FAN_THRESHOLD_MAX) s = FAN_THRESHOLD_MAX;
  config.warning_limit[0] = s;

  SetRequest& snmp = shared_segment->set_requests[unit][SLOT_SNMP];
  SetRequest& own = shared_segment->set_requests[unit][SLOT_DAEMON];
  // The processor holds output 0 whenever unit and configuration differ; only
  // a value other than the one last taken or sent was changed at the unit,
  // and only once the unit has taken what was sent (it reports its old one
  // meanwhile, or a while at most). A user's edit (or the configuration at
  // start) differs too and goes out below.
  uint8_t& on_its_way = threshold_on_its_way[unit];
  if (status.output_value[0] == last_unit_threshold[unit]) {
    on_its_way = 0;
  } else if (on_its_way) {
    on_its_way--;
  }
  // Nor is the old one while a threshold asked for waits for the transfer
  // or is owed: it goes again until the unit takes it, or is given up (and
  // then this takes the unit's).
  const bool changed_at_unit = status.output_hold[0] == HOLD_UNIT_THRESHOLD && last_unit_threshold[unit] != 0 &&
                               !on_its_way && status.output_value[0] != last_unit_threshold[unit] &&
                               !Shm_Get_Byte(&own.output_request[0]) && !Output_Owed(unit, 0);
  if (status.output_hold[0] == HOLD_UNIT_THRESHOLD) status.output_hold[0] = 0;  // used: the bus value counts again
  if (changed_at_unit) {
    // The configuration takes it and is saved.
    last_unit_threshold[unit] = status.output_value[0];
  } else if (Shm_Get_Byte(&snmp.output_request[0]) == OUTPUT_REQUEST_VALUE) {
    // Asked for by the SNMP agent; the transfer still sends it.
    last_unit_threshold[unit] = snmp.values[0];
    on_its_way = THRESHOLD_TAKE_BLOCKS;
  } else {
    if (last_unit_threshold[unit] != s && config.changed != 1) {
      // The edited configuration has been taken: the unit gets the threshold.
      last_unit_threshold[unit] = s;
      on_its_way = THRESHOLD_TAKE_BLOCKS;
      own.values[0] = s;  // the value before its request byte
      Shm_Put_Byte(&own.output_request[0], OUTPUT_REQUEST_VALUE);
    }
    return;
  }
  config.warning_limit[0] = last_unit_threshold[unit];
  config.changed = 1;
  Save_Changed = 1;
}

void Evaluate_Fan_Unit(uint8_t unit) {
  UnitStatus& status = nrv_work.unit_status[unit];
  const UnitConfig& config = nrv_work.unit_config[unit];
  const uint8_t count = Message_Loop_Count(status.sensor_count);
  for (uint8_t j = 0; j < count; j++) {
    const uint8_t state = status.sensor_state[j];
    Note_Sensor_State(unit, j, state);
    if (config.sensor_type[j] == SENSOR_TYPE_TEMPERATURE) {
      Apply_Message_Rule(unit, j, Rule_For_State(fan_temperature, state), OUTPUT_COLUMN_IO);
    } else {
      if (state == SENSOR_STATE_OFF) Clear_Sensor_Texts(unit, j);
      Apply_Message_Rule(unit, j, Rule_For_State(fan_other, state), OUTPUT_COLUMN_IO);
    }
  }
  Keep_Threshold_In_Step(unit);
  status.clear_request = 0;
}

}  // namespace

void Evaluate_Messages_Type4() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++)
    if (nrv_work.unit_config[unit].unit_type == UNIT_TYPE_CLIMATE) Evaluate_Climate_Unit(unit);
}

void Evaluate_Messages_Type5() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++)
    if (nrv_work.unit_config[unit].unit_type == UNIT_TYPE_FAN_CONTROL) Evaluate_Fan_Unit(unit);
}
