// LimitSync: limits of the power units' slots between nrv_main and unitbus
// (limit_requests one way, limit_reports the other). Slot s is 0..39.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct LimitSync {
  uint8_t changed[40];           // 1 = slot written
  int32_t limit1[40];
  int32_t limit2[40];
  int32_t limit3[40];
  uint8_t slot_byte[40];         // reported by the unit
  int32_t module_serial[40];     // serial of the module that holds the slot
};
#pragma pack(pop)

static_assert(sizeof(LimitSync) == 720);
static_assert(offsetof(LimitSync, limit1) == 40);
static_assert(offsetof(LimitSync, limit2) == 200);
static_assert(offsetof(LimitSync, limit3) == 360);
static_assert(offsetof(LimitSync, slot_byte) == 520);
static_assert(offsetof(LimitSync, module_serial) == 560);
