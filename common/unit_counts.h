// Counts read from a record (the message count of NRV.CFG, a sensor or output
// count of a unit record) before a loop uses them as an array bound. A file
// from an older or foreign board, or one a user edited, may hold any byte;
// every loop over a unit's slots takes its bound through here.
#pragma once
#include <cstdint>

#include "common/unit_config.h"
#include "common/unit_status.h"

constexpr int MAX_UNIT_SENSORS = 60;
constexpr int MAX_UNIT_MESSAGES = 60;
constexpr int MAX_UNIT_OUTPUTS = 40;
constexpr int MAX_LIMIT_SLOTS = 40;     // LimitSync arrays
constexpr int MAX_STATUS_WORDS = 32;    // ExtUnitData status words per unit

static_assert(MAX_UNIT_SENSORS == UNIT_SENSORS && MAX_UNIT_SENSORS == CONFIG_SENSORS);
static_assert(MAX_UNIT_MESSAGES == UNIT_MESSAGES && MAX_UNIT_MESSAGES == CONFIG_MESSAGES);
static_assert(MAX_UNIT_OUTPUTS == UNIT_OUTPUTS && MAX_UNIT_OUTPUTS == CONFIG_OUTPUTS);

// count limited to 0..max.
constexpr int Clamp_Count(int count, int max) {
  return count < 0 ? 0 : count > max ? max : count;
}

// The usual bounds, by the record they come from.
inline int Message_Count(const UnitConfig& cfg) { return Clamp_Count(cfg.message_count, MAX_UNIT_MESSAGES); }
inline int Sensor_Count(const UnitStatus& st) { return Clamp_Count(st.sensor_count, MAX_UNIT_SENSORS); }
inline int Output_Count(const UnitStatus& st) { return Clamp_Count(st.output_count, MAX_UNIT_OUTPUTS); }
