// The steps every message evaluation shares: the delay counted in blocks,
// the latch, and the table that says what each sensor state makes of a
// message. Used only by the messages_*.cpp files.
#pragma once
#include <cstdint>

#include "common/segment.h"

// What one sensor state does to its message.
enum MessageRuleKind : uint8_t {
  RULE_LEAVE,       // the message stays as it is
  RULE_AT_ONCE,     // status at once
  RULE_LATCHED,     // status (ok) when the latch lets the message change
  RULE_DELAYED,     // status once the delay has run down and no schedule holds it
  RULE_DELAYED_OPEN,  // status once the delay has run down, schedules ignored
  RULE_GATED,       // status at once unless a schedule holds it
  RULE_BY_OUTPUT,   // by the output state of the same slot
};

struct MessageRule {
  uint8_t kind;     // MessageRuleKind
  uint8_t status;   // MessageStatus it sets
};

// One rule per sensor state 0..9; state 10 and above share the last one.
constexpr int RULE_STATES = 11;
using StateRules = MessageRule[RULE_STATES];

// The rules the evaluations' tables are made of.
inline constexpr MessageRule MR_LEAVE = {RULE_LEAVE, 0};
inline constexpr MessageRule MR_OUTPUT = {RULE_BY_OUTPUT, 0};
inline constexpr MessageRule MR_OFF = {RULE_AT_ONCE, MSG_STATUS_OFF};
inline constexpr MessageRule MR_STATE_2 = {RULE_AT_ONCE, 2};  // the unit's state 3 as message 2
inline constexpr MessageRule MR_FAULT = {RULE_AT_ONCE, MSG_STATUS_TIMEOUT};
inline constexpr MessageRule MR_OK = {RULE_LATCHED, MSG_STATUS_OK};
inline constexpr MessageRule MR_OK_NOW = {RULE_AT_ONCE, MSG_STATUS_OK};
inline constexpr MessageRule MR_ALARM = {RULE_DELAYED, MSG_STATUS_ALARM};
inline constexpr MessageRule MR_ALARM_NOW = {RULE_AT_ONCE, MSG_STATUS_ALARM};
inline constexpr MessageRule MR_ALARM_OPEN = {RULE_DELAYED_OPEN, MSG_STATUS_ALARM};
inline constexpr MessageRule MR_ALARM_GATED = {RULE_GATED, MSG_STATUS_ALARM};
inline constexpr MessageRule MR_WARNING = {RULE_DELAYED, MSG_STATUS_WARNING};
inline constexpr MessageRule MR_WARNING_NOW = {RULE_AT_ONCE, MSG_STATUS_WARNING};
inline constexpr MessageRule MR_LOW = {RULE_DELAYED, MSG_STATUS_LOW};
inline constexpr MessageRule MR_LOW_NOW = {RULE_AT_ONCE, MSG_STATUS_LOW};
inline constexpr MessageRule MR_LOW_GATED = {RULE_GATED, MSG_STATUS_LOW};
inline constexpr MessageRule MR_HIGH = {RULE_DELAYED, MSG_STATUS_HIGH};
inline constexpr MessageRule MR_HIGH_NOW = {RULE_AT_ONCE, MSG_STATUS_HIGH};
inline constexpr MessageRule MR_HIGH_GATED = {RULE_GATED, MSG_STATUS_HIGH};
inline constexpr MessageRule MR_STATUS_9_NOW = {RULE_AT_ONCE, 9};  // a power strip outlet's alarm

// The frame's sensor states 2..9 of a measured value, the others leave the
// message (liquid cooling, the climate unit's analog inputs).
inline constexpr StateRules measured_rules = {
    MR_LEAVE, MR_LEAVE, MR_FAULT, MR_STATE_2, MR_OK,
    MR_ALARM, MR_ALARM, MR_WARNING, MR_LOW, MR_HIGH, MR_LEAVE};

// The output-state column: I/O units keep "off" away from new and changed
// units; wireless units make every unlisted output state "off".
enum OutputColumn : uint8_t { OUTPUT_COLUMN_IO, OUTPUT_COLUMN_WIRELESS };

// The messages of a unit that a loop may walk: count clamped to the 60
// message slots, with the console line for a count from a damaged record.
uint8_t Message_Loop_Count(uint8_t count);

// A firmware download into the unit (client slot 1's progress byte 1) shows
// as unit state 9.
void Note_Download(uint8_t unit);

// A sensor state that differs from the last block's restarts the delay.
void Note_Sensor_State(uint8_t unit, uint8_t message, uint8_t state);
// Loads the message's delay (a negative one counts as 0).
void Load_Delay(uint8_t unit, uint8_t message);
// 1 when the delay has run down; otherwise counts one block off and gives 0.
uint8_t Delay_Run_Down(uint8_t unit, uint8_t message);

// 1 when an ok state may replace the message: no latch, a clear request, or
// the message is off.
uint8_t Latch_Allows(uint8_t unit, uint8_t message);

// Sets the message status as the rule says; the column for RULE_BY_OUTPUT.
void Apply_Message_Rule(uint8_t unit, uint8_t message, const MessageRule& rule, OutputColumn column);
// The rule of a sensor state in a table.
const MessageRule& Rule_For_State(const StateRules& rules, uint8_t state);

// Message status by an output state, as the climate unit's message 2 and the
// output column show it; 0 leaves the message.
uint8_t Output_State_Message(uint8_t output_state);
