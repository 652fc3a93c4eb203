// UnitConfig: the configuration of one unit (region unit_config, four records
// back to back; the first body block of NRV.CFG): type, sensor slots with
// their limits and names, outputs, and the reactions of every message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/sensor_type.h"

constexpr int CONFIG_SENSORS = 60;
constexpr int CONFIG_OUTPUTS = 40;
constexpr int CONFIG_MESSAGES = 60;
constexpr int CONFIG_TEXT_SIZE = 21;    // 20 characters and a NUL
constexpr int CONFIG_REPORT_FLAGS = 4;    // one per trap receiver

// A fan-control unit's switching threshold is the warning limit of its slot
// 0, which the unit holds within 20...40 degrees Celsius (quarter degrees).
constexpr int32_t FAN_THRESHOLD_MIN = 80;
constexpr int32_t FAN_THRESHOLD_MAX = 160;

#pragma pack(push, 1)
struct UnitConfig {
  uint8_t changed;                                   // 1 = edited, save after 2000 ms
  uint8_t reserved_1[3];
  uint32_t serial;                                   // 0 = no unit configured
  uint8_t version;                                   // high nibble major, low minor
  uint8_t unit_type;                                 // UnitType; 1 by default
  uint8_t sensor_type[CONFIG_SENSORS];               // SensorTypeCode
  char sensor_name[CONFIG_SENSORS][CONFIG_TEXT_SIZE];
  uint8_t reserved_1330[2];
  int32_t high_limit[CONFIG_SENSORS];                // at or above: high
  int32_t low_limit[CONFIG_SENSORS];                 // below: low; impulse: hold seconds
  int32_t warning_limit[CONFIG_SENSORS];             // at or above: warning
  uint8_t hysteresis[CONFIG_SENSORS];                // percent; 0 is read as 5
  int32_t sensor_setting[CONFIG_SENSORS];            // kept for the pages only
  int32_t scale_low[CONFIG_SENSORS];                 // analog input range
  int32_t scale_high[CONFIG_SENSORS];
  char unit_text[CONFIG_SENSORS][10];                // "%" for analog inputs
  int32_t offset[CONFIG_SENSORS];                    // added to the measured value
  char output_name[CONFIG_OUTPUTS][CONFIG_TEXT_SIZE];
  int32_t output_switch[CONFIG_OUTPUTS];             // word A: door output / code-open switch
  int32_t output_time[CONFIG_OUTPUTS];               // word B: configured value or open time
  int32_t output_mode[CONFIG_OUTPUTS];               // word C: low byte goes to the unit
  int32_t output_link[CONFIG_OUTPUTS];               // word D: link number for combinations
  uint8_t message_count;
  char message_text[CONFIG_MESSAGES][CONFIG_TEXT_SIZE];
  uint8_t relay_flag[CONFIG_MESSAGES];
  uint8_t buzzer_flag[CONFIG_MESSAGES];
  uint8_t report_flag[CONFIG_MESSAGES][CONFIG_REPORT_FLAGS];  // [3] also history and syslog
  uint8_t latch_flag[CONFIG_MESSAGES];
  uint8_t schedule_mask[CONFIG_MESSAGES];
  uint8_t reserved_6893[3];
  int32_t delay[CONFIG_MESSAGES];                    // seconds
  char short_text_a[CONFIG_SENSORS][8];
  uint8_t unit_byte;                                 // 255 by the file defaults
  uint8_t module_mask;                               // bus modules present
  char short_text_b[CONFIG_SENSORS][8];
  uint8_t reserved_8098[2];
};
#pragma pack(pop)

static_assert(sizeof(UnitConfig) == 8100);
static_assert(offsetof(UnitConfig, changed) == 0);
static_assert(offsetof(UnitConfig, serial) == 4);
static_assert(offsetof(UnitConfig, version) == 8);
static_assert(offsetof(UnitConfig, unit_type) == 9);
static_assert(offsetof(UnitConfig, sensor_type) == 10);
static_assert(offsetof(UnitConfig, sensor_name) == 70);
static_assert(offsetof(UnitConfig, high_limit) == 1332);
static_assert(offsetof(UnitConfig, low_limit) == 1572);
static_assert(offsetof(UnitConfig, warning_limit) == 1812);
static_assert(offsetof(UnitConfig, hysteresis) == 2052);
static_assert(offsetof(UnitConfig, sensor_setting) == 2112);
static_assert(offsetof(UnitConfig, scale_low) == 2352);
static_assert(offsetof(UnitConfig, scale_high) == 2592);
static_assert(offsetof(UnitConfig, unit_text) == 2832);
static_assert(offsetof(UnitConfig, offset) == 3432);
static_assert(offsetof(UnitConfig, output_name) == 3672);
static_assert(offsetof(UnitConfig, output_switch) == 4512);
static_assert(offsetof(UnitConfig, output_time) == 4672);
static_assert(offsetof(UnitConfig, output_mode) == 4832);
static_assert(offsetof(UnitConfig, output_link) == 4992);
static_assert(offsetof(UnitConfig, message_count) == 5152);
static_assert(offsetof(UnitConfig, message_text) == 5153);
static_assert(offsetof(UnitConfig, relay_flag) == 6413);
static_assert(offsetof(UnitConfig, buzzer_flag) == 6473);
static_assert(offsetof(UnitConfig, report_flag) == 6533);
static_assert(offsetof(UnitConfig, latch_flag) == 6773);
static_assert(offsetof(UnitConfig, schedule_mask) == 6833);
static_assert(offsetof(UnitConfig, delay) == 6896);
static_assert(offsetof(UnitConfig, short_text_a) == 7136);
static_assert(offsetof(UnitConfig, unit_byte) == 7616);
static_assert(offsetof(UnitConfig, module_mask) == 7617);
static_assert(offsetof(UnitConfig, short_text_b) == 7618);
