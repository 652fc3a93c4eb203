// Combination: one alarm combination (logic over message states that switches
// an output); entries 40u..40u+39 of the combinations region belong to unit u.
// LogicEntry: a shut-down group's logic, in the same layout.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct CombinationCondition {
  uint8_t unit;                  // 1..4; 10 a weekly schedule; 0 no condition
  uint8_t number;                // sensor or message number, from 1
  uint8_t state;                 // message state; bit 7 negates
};

struct Combination {
  CombinationCondition condition1;
  CombinationCondition condition2;
  uint8_t operator_12;           // 0 AND, 1 OR
  CombinationCondition condition3;
  CombinationCondition condition4;
  uint8_t operator_34;
  uint8_t operator_pairs;        // between (1, 2) and (3, 4)
  uint8_t output_action;
  int16_t word;
  uint8_t reserved_18[2];
};
#pragma pack(pop)

using LogicEntry = Combination;

static_assert(sizeof(Combination) == 20);
static_assert(offsetof(Combination, condition1) == 0);
static_assert(offsetof(Combination, condition2) == 3);
static_assert(offsetof(Combination, operator_12) == 6);
static_assert(offsetof(Combination, condition3) == 7);
static_assert(offsetof(Combination, condition4) == 10);
static_assert(offsetof(Combination, operator_34) == 13);
static_assert(offsetof(Combination, operator_pairs) == 14);
static_assert(offsetof(Combination, output_action) == 15);
static_assert(offsetof(Combination, word) == 16);
