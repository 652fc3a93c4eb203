// ActiveInput: one entry of the active-input list (region active_inputs), the
// messages that stand in a reportable state, for the configuration pages.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ACTIVE_INPUT_COUNT = 160;

#pragma pack(push, 1)
struct ActiveInput {
  char label[7];        // "%u/%u: " unit and message number
  uint8_t unit;         // 1..4; 0 a free entry
  uint8_t message;      // 1..60; 0 a free entry
  uint8_t reserved_9[3];
};
#pragma pack(pop)

static_assert(sizeof(ActiveInput) == 12);
static_assert(offsetof(ActiveInput, label) == 0);
static_assert(offsetof(ActiveInput, unit) == 7);
static_assert(offsetof(ActiveInput, message) == 8);
static_assert(offsetof(ActiveInput, reserved_9) == 9);
