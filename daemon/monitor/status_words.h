// Status words of the wireless cooling-device sensors (sensor type 108): two
// 32-bit words the unit reports per sensor slot, read for alarm and warning
// bits and kept in the unit's configuration for the pages.
#pragma once
#include <cstdint>

#include "common/unit_counts.h"

// Bits of the two words that mean alarm, and of the first that mean warning.
constexpr uint32_t STATUS_WORD1_ALARM = 0x207f03eb;
constexpr uint32_t STATUS_WORD2_ALARM = 0x7c;
constexpr uint32_t STATUS_WORD1_WARNING = 0x1c14;

// Sets the sensor state of the slot from its two status words and stores the
// words in the slot's scale fields (working copy and segment); the record is
// marked changed only when a stored word differs.
void Evaluate_Status_Words(uint8_t unit, uint8_t slot);
