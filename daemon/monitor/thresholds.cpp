#include "daemon/monitor/thresholds.h"

#include <cstring>

#include "common/segment.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

// The door contact of the I/O and climate units.
constexpr uint8_t DOOR_CONTACT_SENSOR = 6;

// Per unit: the grace that starts with the unit's first evaluation.
static uint8_t grace_started[UNIT_COUNT];
static uint8_t grace_active[UNIT_COUNT];
static uint32_t grace_stamp[UNIT_COUNT];

// Per unit and sensor: the three limit flags and the hold.
static uint8_t high_flag[UNIT_COUNT][UNIT_SENSORS];
static uint8_t low_flag[UNIT_COUNT][UNIT_SENSORS];
static uint8_t warn_flag[UNIT_COUNT][UNIT_SENSORS];
static uint8_t hold_flag[UNIT_COUNT][UNIT_SENSORS];
static uint32_t hold_stamp[UNIT_COUNT][UNIT_SENSORS];

void Reset_Thresholds() {
  memset(grace_started, 0, sizeof grace_started);
  memset(grace_active, 0, sizeof grace_active);
  memset(grace_stamp, 0, sizeof grace_stamp);
  memset(high_flag, 0, sizeof high_flag);
  memset(low_flag, 0, sizeof low_flag);
  memset(warn_flag, 0, sizeof warn_flag);
  memset(hold_flag, 0, sizeof hold_flag);
  memset(hold_stamp, 0, sizeof hold_stamp);
}

// Starts the grace on the unit's first call and ends it after 10 s. Only the
// unit's own flags are forgotten: a unit plugged in later must not drop the
// hysteresis of the units that already run.
static bool In_Grace(uint8_t unit) {
  if (!grace_started[unit]) {
    grace_started[unit] = 1;
    memset(high_flag[unit], 0, sizeof high_flag[unit]);
    memset(low_flag[unit], 0, sizeof low_flag[unit]);
    memset(warn_flag[unit], 0, sizeof warn_flag[unit]);
    memset(hold_flag[unit], 0, sizeof hold_flag[unit]);
    grace_active[unit] = 1;
    grace_stamp[unit] = now;
  }
  if (grace_active[unit] && now - grace_stamp[unit] > THRESHOLD_GRACE_MS) grace_active[unit] = 0;
  return grace_active[unit] != 0;
}

// 0 reads as 5, and the 5 is kept so the pages show what is used.
static int64_t Hysteresis_Percent(UnitConfig* cfg, uint8_t slot) {
  if (cfg->hysteresis[slot] == 0) {
    cfg->hysteresis[slot] = 5;
    Save_Changed = 1;
  }
  return cfg->hysteresis[slot];
}

void Evaluate_Sensor_Thresholds(uint8_t unit, uint8_t slot) {
  if (unit >= UNIT_COUNT || slot >= UNIT_SENSORS) return;
  UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  const bool grace = In_Grace(unit);
  const uint8_t type = cfg->sensor_type[slot];
  // 64-bit: limits are whatever a user typed, h * limit must not overflow.
  const int64_t v = st->sensor_value[slot];
  const int64_t high = cfg->high_limit[slot];
  const int64_t low = cfg->low_limit[slot];
  const int64_t warn = cfg->warning_limit[slot];
  const int64_t h = Hysteresis_Percent(cfg, slot);
  const int64_t d = type == SENSOR_TYPE_TEMPERATURE ? 4 : 1;
  uint8_t& hold = hold_flag[unit][slot];

  // Each set test comes first: with negative limits the integer bands can
  // overlap, and then the limit itself decides.
  if (v >= high) high_flag[unit][slot] = 1;
  else if (v < high - h * high / 100 && !hold) high_flag[unit][slot] = 0;

  if (type == SENSOR_TYPE_IMPULSE) low_flag[unit][slot] = 0;
  else if (v < low) low_flag[unit][slot] = 1;
  else if (v >= low + (h - 1) * low / 100 + d) low_flag[unit][slot] = 0;

  if (v >= warn) warn_flag[unit][slot] = 1;
  else if (v < warn - (h - 1) * warn / 100 - d && !hold) warn_flag[unit][slot] = 0;

  if (type == SENSOR_TYPE_IMPULSE) {
    // An impulse counter holds its alarm; the low limit is the hold in seconds.
    if ((high_flag[unit][slot] || warn_flag[unit][slot]) && !hold) {
      hold_stamp[unit][slot] = now;
      hold = 1;
    } else if (hold && static_cast<int64_t>(now - hold_stamp[unit][slot]) > low * 1000) {
      hold = 0;
    }
  } else {
    hold = 0;
  }

  uint8_t state;
  if (grace) state = SENSOR_STATE_OK;
  else if (high_flag[unit][slot]) state = SENSOR_STATE_HIGH;
  else if (warn_flag[unit][slot]) state = SENSOR_STATE_WARNING;
  else if (low_flag[unit][slot]) state = SENSOR_STATE_LOW;
  else state = type == SENSOR_TYPE_NONE ? SENSOR_STATE_OFF : SENSOR_STATE_OK;
  st->sensor_state[slot] = state;
}

void Evaluate_Digital_Input(uint8_t unit, uint8_t slot, uint8_t ok_level) {
  if (unit >= UNIT_COUNT || slot >= UNIT_SENSORS) return;
  const UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  const uint8_t type = cfg->sensor_type[slot];
  uint8_t& hold = hold_flag[unit][slot];
  if (type == SENSOR_TYPE_NONE) {
    st->sensor_state[slot] = SENSOR_STATE_OFF;
    return;
  }
  const bool alarm = (st->sensor_value[slot] == 1) != (ok_level == 1);
  if (type == DOOR_CONTACT_SENSOR) {
    // A door opened for one poll must still be seen on the pages and reach
    // the message delay: the alarm stays 20 s after it was last seen.
    if (alarm) {
      hold = 1;
      hold_stamp[unit][slot] = now;
    } else if (hold && now - hold_stamp[unit][slot] >= DOOR_CONTACT_HOLD_MS) {
      hold = 0;
    }
  } else {
    hold = 0;
  }
  st->sensor_state[slot] = (alarm || hold) ? SENSOR_STATE_ALARM : SENSOR_STATE_OK;
}
