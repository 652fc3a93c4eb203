// Message states: the shared frame (delays, latch, schedule gates, the
// climate unit's request byte) and the evaluations that follow it closely:
// I/O, liquid-cooling, cooling, power main and wireless units.
#include "daemon/monitor/messages.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_counts.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/messages_frame.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/units/schedule_gates.h"
#include "daemon/units/unit_values.h"

uint8_t last_sensor_state[UNIT_COUNT][UNIT_MESSAGES];
int32_t delay_counter[UNIT_COUNT][UNIT_MESSAGES];
uint8_t output_run_elapsed[UNIT_COUNT];
int32_t last_unit_threshold[UNIT_COUNT];
uint8_t threshold_on_its_way[UNIT_COUNT];
uint8_t wireless_slot_marks[UNIT_COUNT][32];

// Zeroing last_sensor_state makes any non-zero state seen in the first block count as a change,
// which loads that message's delay; a state of 0 in the first block loads no delay.
void Reset_Message_States() {
  memset(last_sensor_state, 0, sizeof last_sensor_state);
  memset(delay_counter, 0, sizeof delay_counter);
  memset(output_run_elapsed, 0, sizeof output_run_elapsed);
  memset(last_unit_threshold, 0, sizeof last_unit_threshold);
  memset(threshold_on_its_way, 0, sizeof threshold_on_its_way);
  memset(wireless_slot_marks, 0, sizeof wireless_slot_marks);
}

// Returns on the first non-zero slot, so a later slot's request is left in place for a later
// block.
uint8_t Take_Unit_Request(uint8_t unit) {
  for (int slot = 0; slot < CLIENT_SLOT_COUNT; slot++) {
    const uint8_t request = Shm_Take_Byte(&shared_segment->set_requests[unit][slot].unit_request);
    if (request) return request;
  }
  return 0;
}

// ---- the frame -------------------------------------------------------------

void Note_Download(uint8_t unit) {
  // Only the value 1 in the bus client slot marks the unit with UNIT_STATE_9; any other value
  // leaves the unit state as the fetch set it.
  constexpr uint8_t DOWNLOAD_RUNNING = 1;
  if (Shm_Get_Byte(&shared_segment->client_slots[SLOT_BUS].download_progress[unit]) == DOWNLOAD_RUNNING)
    nrv_work.unit_status[unit].unit_state = UNIT_STATE_9;
}

// The loop still runs with the clamped count, and the line is printed on every call, so once per
// block while the record stays too large.
uint8_t Message_Loop_Count(uint8_t count) {
  // The record would have the loop run past the message slots.
  if (count > MAX_UNIT_MESSAGES) printf("MSG index!!\n");
  return static_cast<uint8_t>(Clamp_Count(count, MAX_UNIT_MESSAGES));
}

// A zero or negative delay becomes 0, so Delay_Run_Down passes in the very block of the change.
void Load_Delay(uint8_t unit, uint8_t message) {
  const int32_t delay = nrv_work.unit_config[unit].delay[message];
  delay_counter[unit][message] = delay > 0 ? delay : 0;
}

// The delay restarts only on a change, so a state that flips back and forth restarts it each time
// and never lets the delayed status through.
void Note_Sensor_State(uint8_t unit, uint8_t message, uint8_t state) {
  if (state == last_sensor_state[unit][message]) return;
  last_sensor_state[unit][message] = state;
  Load_Delay(unit, message);
}

// Traced with a delay of 3: the block of the change loads 3 and runs down to 2, the next blocks
// reach 1 and then 0, and the fourth block returns 1; after that it keeps returning 1 until the
// next change reloads the counter.
uint8_t Delay_Run_Down(uint8_t unit, uint8_t message) {
  if (delay_counter[unit][message] == 0) return 1;
  delay_counter[unit][message]--;
  return 0;
}

// A latched message moves only while it is off, or in the one pass that carries the user's clear
// request, because every evaluation zeroes clear_request at its end.
uint8_t Latch_Allows(uint8_t unit, uint8_t message) {
  const UnitStatus& status = nrv_work.unit_status[unit];
  return nrv_work.unit_config[unit].latch_flag[message] == 0 || status.clear_request ||
         status.message_status[message] == MSG_STATUS_OFF;
}

const MessageRule& Rule_For_State(const StateRules& rules, uint8_t state) {
  return rules[state < RULE_STATES ? state : RULE_STATES - 1];
}

// 0 means the output state has no message status. Apply_Output_Column sets output 4 to 0 before
// using this, so the MSG_STATUS_OK mapping of 4 is never applied there.
uint8_t Output_State_Message(uint8_t output_state) {
  switch (output_state) {
    case 1: return MSG_STATUS_OFF;
    case 2: return MSG_STATUS_TIMEOUT;
    case 3: return 2;
    case 4: return MSG_STATUS_OK;
    case 5: case 7: return 9;
    case 6: case 8: return 10;
    default: return 0;
  }
}

namespace {

// The output-state column for message j: slot j's output, when the unit has one.
void Apply_Output_Column(uint8_t unit, uint8_t message, OutputColumn column) {
  UnitStatus& status = nrv_work.unit_status[unit];
  // Messages above the 40 outputs have no output to follow.
  const uint8_t output = message < UNIT_OUTPUTS ? status.output_state[message] : 0;
  const uint8_t mapped = output == 4 ? 0 : Output_State_Message(output);
  // Output 1 always switches the message off and clears its sensor texts. The wireless column also
  // switches it off for an unmapped output, such as 0, 4 or above 8, and for a message with no
  // output slot. The I/O column leaves the status as it is in those cases.
  if (output == 1 || (mapped == 0 && column == OUTPUT_COLUMN_WIRELESS)) {
    if (column == OUTPUT_COLUMN_IO &&
        (status.unit_state == UNIT_STATE_CHANGED || status.unit_state == UNIT_STATE_NEW))
      return;
    status.message_status[message] = MSG_STATUS_OFF;
    Clear_Sensor_Texts(unit, message);
    return;
  }
  if (mapped) status.message_status[message] = mapped;
}

}  // namespace

void Apply_Message_Rule(uint8_t unit, uint8_t message, const MessageRule& rule, OutputColumn column) {
  uint8_t& target = nrv_work.unit_status[unit].message_status[message];
  switch (rule.kind) {
    case RULE_AT_ONCE:
      target = rule.status;
      break;
    case RULE_LATCHED:
      if (Latch_Allows(unit, message)) target = rule.status;
      break;
    case RULE_DELAYED:
      // The delay is checked first, so its counter keeps running down while the schedule blocks
      // the message. Once the counter is at zero, the status goes through in the first block the
      // schedule allows.
      if (Delay_Run_Down(unit, message) && Schedule_Allows_Message(unit, message)) target = rule.status;
      break;
    case RULE_DELAYED_OPEN:
      if (Delay_Run_Down(unit, message)) target = rule.status;
      break;
    case RULE_GATED:
      if (Schedule_Allows_Message(unit, message)) target = rule.status;
      break;
    case RULE_BY_OUTPUT:
      Apply_Output_Column(unit, message, column);
      break;
    default:
      break;
  }
}

// ---- the evaluations that follow the frame ---------------------------------

namespace {

// One rule per sensor state 0..9, the last for 10 and up.
constexpr StateRules io_rules = {
    MR_OUTPUT, MR_OUTPUT, MR_FAULT, MR_STATE_2, MR_OK,
    MR_ALARM, MR_ALARM, MR_WARNING, MR_LOW, MR_HIGH, MR_OUTPUT};
constexpr StateRules cooling_rules = {
    MR_LEAVE, MR_LEAVE, MR_FAULT, MR_STATE_2, MR_OK,
    MR_ALARM_NOW, MR_ALARM_NOW, MR_WARNING, MR_LOW, MR_HIGH, MR_LEAVE};
constexpr StateRules main_unit_rules = {
    MR_OFF, MR_OFF, MR_FAULT, MR_STATE_2, MR_OK,
    MR_ALARM_OPEN, MR_ALARM_OPEN, MR_WARNING, MR_LOW, MR_HIGH, MR_OFF};

constexpr uint8_t WIRELESS_QUALITY_MESSAGE = 22;
constexpr uint8_t WIRELESS_SLOTS = 32;
constexpr uint8_t MAIN_UNIT_MESSAGES = 12;
constexpr uint32_t MAIN_UNIT_GROUP_HOLD_MS = 4999;

bool Unit_Is(uint8_t unit, uint8_t type) { return nrv_work.unit_config[unit].unit_type == type; }

// The configured messages of one unit through a table of rules.
void Evaluate_Configured_Messages(uint8_t unit, const StateRules& rules, OutputColumn column) {
  UnitStatus& status = nrv_work.unit_status[unit];
  const uint8_t count = Message_Loop_Count(nrv_work.unit_config[unit].message_count);
  for (uint8_t j = 0; j < count; j++) {
    const uint8_t state = status.sensor_state[j];
    Note_Sensor_State(unit, j, state);
    Apply_Message_Rule(unit, j, Rule_For_State(rules, state), column);
  }
  status.clear_request = 0;
}

}  // namespace

void Evaluate_Messages_Type2() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++)
    if (Unit_Is(unit, UNIT_TYPE_IO)) Evaluate_Configured_Messages(unit, io_rules, OUTPUT_COLUMN_IO);
}

void Evaluate_Messages_Type7() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) {
    if (!Unit_Is(unit, UNIT_TYPE_LIQUID_COOLING)) continue;
    // Messages 2 and 3 carry bit words; the alarm list takes them bit by bit,
    // and latched bits leave it on the clear request that this pass takes.
    UnitStatus& status = nrv_work.unit_status[unit];
    const uint8_t clear = status.clear_request;
    Evaluate_Configured_Messages(unit, measured_rules, OUTPUT_COLUMN_IO);
    // Put back because Evaluate_Configured_Messages zeroed it, so the bit updates below still see
    // this pass's clear request.
    status.clear_request = clear;
    Update_Alarm_List_Bits(unit, 2);
    Update_Alarm_List_Bits(unit, 3);
    status.clear_request = 0;
  }
}

void Evaluate_Messages_Type6() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) {
    if (!Unit_Is(unit, UNIT_TYPE_COOLING)) continue;
    UnitStatus& status = nrv_work.unit_status[unit];
    const BusStatus& bus = nrv_work.bus_status[unit];
    // Counts by the reported sensor_count, not the configured message_count, unlike the I/O and
    // wireless evaluations.
    const uint8_t count = Message_Loop_Count(status.sensor_count);
    for (uint8_t j = 0; j < count; j++) {
      const uint8_t state = status.sensor_state[j];
      Note_Sensor_State(unit, j, state);
      // The cooling unit's own fault report in its bus byte outranks the thresholds.
      if (bus.sensor_type[j] == 1 || bus.sensor_type[j] == 2)
        status.message_status[j] = MSG_STATUS_ALARM;
      else
        Apply_Message_Rule(unit, j, Rule_For_State(cooling_rules, state), OUTPUT_COLUMN_IO);
    }
    status.clear_request = 0;
  }
}

void Evaluate_Messages_Type11() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) {
    if (!Unit_Is(unit, UNIT_TYPE_WIRELESS_16) && !Unit_Is(unit, UNIT_TYPE_WIRELESS_32)) continue;
    Note_Download(unit);
    UnitStatus& status = nrv_work.unit_status[unit];
    const uint8_t count = Message_Loop_Count(nrv_work.unit_config[unit].message_count);
    for (uint8_t j = 0; j < count; j++) {
      const uint8_t state = status.sensor_state[j];
      Note_Sensor_State(unit, j, state);
      // Any non-ok state goes through the I/O rules, but with the wireless output column.
      if (state != SENSOR_STATE_OK) {
        Apply_Message_Rule(unit, j, Rule_For_State(io_rules, state), OUTPUT_COLUMN_WIRELESS);
        continue;
      }
      // An ok sensor whose radio link is poor is reported as such.
      const bool good_link = (status.sensor_bus_state[j] & 0x0f) > 6;
      // The link counts as good when the low nibble of the sensor's bus state is above 6: 0x37
      // gives 7, which is good, and 0x46 gives 6, which is poor. Marks are kept only for the first
      // 32 slots.
      if (j < WIRELESS_SLOTS) wireless_slot_marks[unit][j] = good_link ? 0 : 1;
      // A poor link sets the quality status at once, with no delay, latch or schedule. A good link
      // restores OK only where the latch allows it.
      if (!good_link)
        status.message_status[j] = WIRELESS_QUALITY_MESSAGE;
      else if (Latch_Allows(unit, j))
        status.message_status[j] = MSG_STATUS_OK;
    }
    status.clear_request = 0;
  }
}

void Evaluate_Messages_Type10() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) {
    if (!Unit_Is(unit, UNIT_TYPE_QEL_M) && !Unit_Is(unit, UNIT_TYPE_QEL_32) && !Unit_Is(unit, UNIT_TYPE_QEL_23))
      continue;
    Note_Download(unit);
    // A group's transfer flag drops once more than MAIN_UNIT_GROUP_HOLD_MS has passed since its
    // stamp.
    for (int g = 0; g < 2; g++)
      if (group_transfer_flag[unit][g] && now - group_transfer_stamp[unit][g] > MAIN_UNIT_GROUP_HOLD_MS)
        group_transfer_flag[unit][g] = 0;
    UnitStatus& status = nrv_work.unit_status[unit];
    for (uint8_t m = 0; m < MAIN_UNIT_MESSAGES; m++) {
      // Half h, value k: the value slots carry the state of their partner slots.
      const int h = m / 6, k = m % 6;
      // For example, m = 0 reads slot 3, m = 5 reads slot 13, and m = 7 (h = 1, k = 1) reads slot
      // 24 + 2 + 3 = 29.
      const uint8_t state = status.sensor_state[24 * h + 2 * k + 3];
      Note_Sensor_State(unit, m, state);
      Apply_Message_Rule(unit, m, Rule_For_State(main_unit_rules, state), OUTPUT_COLUMN_IO);
    }
    status.clear_request = 0;
  }
}
