// The rules of every unit kind: which sensor types each kind evaluates and
// how, which outputs switch, the count limits and the extra steps.
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/acquisition_rules.h"

// Expands to an array and its element count for the pointer and count pairs of UnitKind. It needs
// a real array, not a pointer.
#define RULES(a) a, static_cast<uint8_t>(sizeof a / sizeof a[0])

// The type ranges are inclusive, and Find_Sensor_Rule takes the first range that matches. For
// example, I/O sensor type 11 falls in 10 to 12 and gets RULE_THRESHOLDS.
static const SensorRuleRange io_sensors[] = {
    {5, 5, RULE_THRESHOLDS},     {10, 12, RULE_THRESHOLDS},   {18, 18, RULE_THRESHOLDS},
    {34, 34, RULE_THRESHOLDS},   {13, 13, RULE_DIGITAL_OK0},  {23, 23, RULE_DIGITAL_OK0},
    {4, 4, RULE_DIGITAL_OK1},    {6, 8, RULE_DIGITAL_OK1},    {14, 15, RULE_DIGITAL_OK1},
    {17, 17, RULE_DIGITAL_OK1},  {19, 19, RULE_DIGITAL_OK1},  {33, 33, RULE_DIGITAL_OK1},
    {35, 37, RULE_DIGITAL_OK1},
};
// The catch-all 0 to 255 must stay last, because any range placed after it is never reached. Types
// 9, 11, 23 and 24 switch, and every other type goes OFF.
static const OutputRuleRange io_outputs[] = {
    {9, 9, OUTPUT_SWITCH}, {11, 11, OUTPUT_SWITCH}, {23, 24, OUTPUT_SWITCH}, {0, 255, OUTPUT_OFF},
};

static const SensorRuleRange access_sensors[] = {
    {4, 4, RULE_DIGITAL_OK1},   {14, 15, RULE_DIGITAL_OK1}, {13, 13, RULE_DIGITAL_OK0},
    {16, 16, RULE_DIGITAL_OK0}, {20, 20, RULE_CODE_READER},
};
// The lock types only change their state here. Take_First_Unit_Data copies the door state into
// output_flag for the same types. Every other output keeps its state.
static const OutputRuleRange access_outputs[] = {
    {4, 6, OUTPUT_SWITCH_STATE}, {10, 10, OUTPUT_SWITCH_STATE}, {12, 13, OUTPUT_SWITCH_STATE},
    {0, 255, OUTPUT_KEEP},
};

// Its humidity (11 in %, or 12) is measured against its limits as on an I/O unit.
static const SensorRuleRange climate_sensors[] = {
    {10, 12, RULE_THRESHOLDS},  {13, 13, RULE_DIGITAL_OK0}, {23, 23, RULE_DIGITAL_OK0},
    {4, 4, RULE_DIGITAL_OK1},   {6, 8, RULE_DIGITAL_OK1},   {14, 14, RULE_DIGITAL_OK1},
    {17, 17, RULE_DIGITAL_OK1}, {19, 19, RULE_DIGITAL_OK1}, {33, 33, RULE_DIGITAL_OK1},
    {35, 37, RULE_DIGITAL_OK1},
};
static const OutputRuleRange climate_outputs[] = {
    {7, 7, OUTPUT_SWITCH_STATE}, {0, 255, OUTPUT_OFF},
};

static const SensorRuleRange fan_sensors[] = {
    {10, 10, RULE_THRESHOLDS}, {21, 21, RULE_OK}, {22, 22, RULE_FAN_WORD},
};

static const SensorRuleRange cooling_sensors[] = {
    {10, 10, RULE_THRESHOLDS}, {24, 24, RULE_NONZERO_WARNING}, {25, 25, RULE_NONZERO_ALARM}, {26, 26, RULE_OK},
};

// Every type from 40 to 71 is simply OK.
static const SensorRuleRange liquid_sensors[] = {
    {10, 10, RULE_THRESHOLDS},     {27, 27, RULE_OK}, {28, 28, RULE_NONZERO_ALARM},
    {29, 29, RULE_NONZERO_WARNING}, {40, 71, RULE_OK},
};

static const SensorRuleRange module_sensors[] = {
    {30, 30, RULE_KEEP}, {31, 31, RULE_REPORTED_LEVEL}, {32, 32, RULE_OK},
};

// Both types take their state from the unit's limit report byte.
static const SensorRuleRange strip_sensors[] = {
    {30, 30, RULE_STRIP_REPORT}, {82, 82, RULE_STRIP_REPORT}, {32, 32, RULE_OK},
};

// The main units report each slot's level as its value.
static const SensorRuleRange main_unit_sensors[] = {
    {0, 0, RULE_OFF}, {1, 1, RULE_OFF}, {2, 255, RULE_REPORTED_LEVEL},
};

static const SensorRuleRange wireless_sensors[] = {
    {100, 102, RULE_THRESHOLDS}, {106, 106, RULE_THRESHOLDS}, {103, 103, RULE_DIGITAL_OK1},
    {105, 105, RULE_DIGITAL_OK1}, {104, 104, RULE_DIGITAL_OK0}, {108, 108, RULE_STATUS_WORDS},
    {110, 111, RULE_OK},
};

// Outputs of every kind without a table of its own.
static const OutputRuleRange common_outputs[] = {
    {18, 18, OUTPUT_SWITCH}, {19, 20, OUTPUT_OK}, {0, 255, OUTPUT_OFF},
};

// The first two numbers are the sensor and output limits enforced by Check_Counts. An I/O unit
// reporting 5 values is rejected. The other fields are the value source, the flags, the sensor
// rules, the rule for unlisted sensor types, the output rules and the text kind.
static const UnitKind kind_io = {4, 4, TAKE_SENSORS, 0, RULES(io_sensors), RULE_OFF, RULES(io_outputs), SENSOR_TEXT_NONE};
// Its fallback rule keeps OK states for unlisted types, and KIND_CARD_CHECK enables the card
// check.
static const UnitKind kind_access = {8, 6, TAKE_SENSORS, KIND_CARD_CHECK, RULES(access_sensors), RULE_OFF_UNLESS_OK,
                                     RULES(access_outputs), SENSOR_TEXT_NONE};
static const UnitKind kind_climate = {2, 1, TAKE_SENSORS, 0, RULES(climate_sensors), RULE_OFF,
                                      RULES(climate_outputs), SENSOR_TEXT_NONE};
static const UnitKind kind_fan = {3, 1, TAKE_SENSORS, KIND_FAN_SYNC, RULES(fan_sensors), RULE_OFF,
                                  RULES(common_outputs), SENSOR_TEXT_NONE};
// KIND_WAIT_FOR_SEND keeps the old values while a send job is pending for the unit.
static const UnitKind kind_cooling = {40, 20, TAKE_SENSORS, KIND_WAIT_FOR_SEND, RULES(cooling_sensors), RULE_OFF,
                                      RULES(common_outputs), SENSOR_TEXT_NONE};
static const UnitKind kind_liquid = {40, 40, TAKE_SENSORS, KIND_WAIT_FOR_SEND, RULES(liquid_sensors), RULE_OFF,
                                     RULES(common_outputs), SENSOR_TEXT_NONE};
static const UnitKind kind_module = {12, 40, TAKE_MODULES, KIND_MODULE_MASK, RULES(module_sensors), RULE_OFF,
                                     RULES(common_outputs), SENSOR_TEXT_MODULE};
static const UnitKind kind_strip = {40, 40, TAKE_STRIPS, KIND_MODULE_MASK, RULES(strip_sensors), RULE_OFF,
                                    RULES(common_outputs), SENSOR_TEXT_STRIP};
// The bus publishes both halves of a main unit, 48 values; its messages stay 12.
static const UnitKind kind_main_unit = {48, 26, TAKE_MAIN_UNITS, KIND_MODULE_MASK, RULES(main_unit_sensors), RULE_OFF,
                                        RULES(common_outputs), SENSOR_TEXT_NONE};
// 32: the wireless slot tables of unit_values and ext_unit_data end there.
static const UnitKind kind_wireless = {32, 40, TAKE_SENSORS, KIND_WIRELESS, RULES(wireless_sensors), RULE_OFF,
                                       RULES(common_outputs), SENSOR_TEXT_WIRELESS};

uint8_t Process_Type2_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_io); }
uint8_t Process_Type3_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_access); }
uint8_t Process_Type4_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_climate); }
uint8_t Process_Type5_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_fan); }
uint8_t Process_Type6_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_cooling); }
uint8_t Process_Type7_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_liquid); }
uint8_t Process_Type8_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_module); }
uint8_t Process_Type10_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_main_unit); }
uint8_t Process_Type11_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_wireless); }
uint8_t Process_Type18_Unit(uint8_t unit) { return Process_Unit_Kind(unit, kind_strip); }

// A linear search that returns the first inclusive range holding the type. For example, an I/O
// sensor of type 9 matches no range and gets the kind's other_sensors rule, RULE_OFF.
SensorRule Find_Sensor_Rule(const UnitKind& kind, uint8_t sensor_type) {
  for (uint8_t k = 0; k < kind.sensor_rule_count; k++) {
    const SensorRuleRange& r = kind.sensor_rules[k];
    if (sensor_type >= r.first_type && sensor_type <= r.last_type) return r.rule;
  }
  return kind.other_sensors;
}

// When no range matches, the result is OUTPUT_KEEP. Tables ending in 0 to 255 never reach that
// fallback. For example, climate output 7 switches its state, while output 8 goes OFF.
OutputRule Find_Output_Rule(const UnitKind& kind, uint8_t output_type) {
  for (uint8_t k = 0; k < kind.output_rule_count; k++) {
    const OutputRuleRange& r = kind.output_rules[k];
    if (output_type >= r.first_type && output_type <= r.last_type) return r.rule;
  }
  return OUTPUT_KEEP;
}
