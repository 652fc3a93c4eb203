// Inside the acquisition: the rules of each unit kind as data, and what the
// frame shares with the value takers. Not for other modules.
#pragma once
#include <cstdint>

#include "common/segment.h"
#include "common/unit_counts.h"

// How a sensor slot gets its state, by sensor type.
enum SensorRule : uint8_t {
  RULE_OFF,               // 1: not evaluated by this kind
  RULE_OFF_UNLESS_OK,     // 1 unless it already is 4 (access units)
  RULE_OK,                // 4
  RULE_KEEP,              // kept as it is (a power module's current sensor)
  RULE_THRESHOLDS,        // against the limits
  RULE_DIGITAL_OK0,       // digital input, ok at 0
  RULE_DIGITAL_OK1,       // digital input, ok at 1
  RULE_NONZERO_ALARM,     // 5 when the value is non-zero, else 4
  RULE_NONZERO_WARNING,   // 7 when the value is non-zero, else 4
  RULE_REPORTED_LEVEL,    // value 3 high, 2 low, 4 alarm, else ok
  RULE_FAN_WORD,          // fan state word: flags in the high byte
  RULE_CODE_READER,       // the door control evaluates it
  RULE_STATUS_WORDS,      // wireless cooling device
  RULE_STRIP_REPORT,      // state the power strip reports per slot
};

struct SensorRuleRange {
  uint8_t first_type;
  uint8_t last_type;
  SensorRule rule;
};

// How an output gets its state, by output type.
enum OutputRule : uint8_t {
  OUTPUT_KEEP,            // left as it is
  OUTPUT_OFF,             // 1
  OUTPUT_OK,              // 4
  OUTPUT_SWITCH,          // 6 on, 5 off, with output_flag and the group flag
  OUTPUT_SWITCH_STATE,    // 6 on, 5 off, state only (the door control owns the flag)
};

struct OutputRuleRange {
  uint8_t first_type;
  uint8_t last_type;
  OutputRule rule;
};

enum ValueTaker : uint8_t {
  TAKE_SENSORS,           // Take_Sensor_Values
  TAKE_MODULES,           // type 8 by Take_Sensor_Values, the others by Take_Module_Values
  TAKE_STRIPS,            // Take_Strip_Values
  TAKE_MAIN_UNITS,        // Take_Main_Unit_Values
};

enum SensorTextKind : uint8_t {
  SENSOR_TEXT_NONE,
  SENSOR_TEXT_MODULE,     // "P1:" and the module serial of unit_values
  SENSOR_TEXT_STRIP,      // "P1:" and the module serial of limit_reports
  SENSOR_TEXT_WIRELESS,   // "W1:" identity, flags, state and version
};

// Further steps of a kind.
constexpr uint8_t KIND_MODULE_MASK = 1;      // a changed module mask marks the unit new
constexpr uint8_t KIND_WAIT_FOR_SEND = 2;    // no values while job 3 or 4 is pending
constexpr uint8_t KIND_WIRELESS = 4;         // faulty sensors, presence, also in state 2
constexpr uint8_t KIND_CARD_CHECK = 8;       // access unit: pending card key first
constexpr uint8_t KIND_FAN_SYNC = 16;        // fan control: warning limit to output 0

struct UnitKind {
  uint8_t max_sensors;    // largest sensor count taken
  uint8_t max_outputs;    // largest output count taken
  ValueTaker values;
  uint8_t flags;          // KIND_*
  const SensorRuleRange* sensor_rules;
  uint8_t sensor_rule_count;
  SensorRule other_sensors;
  const OutputRuleRange* output_rules;
  uint8_t output_rule_count;
  SensorTextKind text;
};

// The frame that every per-kind processor runs: 0 done, 1 rejected.
uint8_t Process_Unit_Kind(uint8_t unit, const UnitKind& kind);

// The state a rule gives the slot (rules that need no threshold state).
SensorRule Find_Sensor_Rule(const UnitKind& kind, uint8_t sensor_type);
OutputRule Find_Output_Rule(const UnitKind& kind, uint8_t output_type);

