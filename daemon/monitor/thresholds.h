// Threshold evaluation: a sensor's value against its high, low and warning
// limits with hysteresis and the start-up grace, and the digital inputs
// against their ok level. The result is the sensor state (UnitStatus
// sensor_state) that the message state machines read.
#pragma once
#include <cstdint>

#include "common/unit_status.h"

// The grace after a unit's first evaluation: thresholds report ok this long.
constexpr uint32_t THRESHOLD_GRACE_MS = 9999;
// A door contact (sensor type 6) stays in alarm this long after it opened.
constexpr uint32_t DOOR_CONTACT_HOLD_MS = 20001;

// Evaluates analog sensor slot of the unit against its configured limits and
// writes its sensor state.
void Evaluate_Sensor_Thresholds(uint8_t unit, uint8_t slot);

// Evaluates a digital input: alarm when its value is 1 and ok_level is not,
// or the other way round.
void Evaluate_Digital_Input(uint8_t unit, uint8_t slot, uint8_t ok_level);

// Forgets every flag, hold and grace (start-up of the daemon and tests).
void Reset_Thresholds();
