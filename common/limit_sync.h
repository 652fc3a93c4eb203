// LimitSync: limits of the power units' slots between nrv_main and unitbus
// (limit_requests one way, limit_reports the other). Slot s is 0..39.
#pragma once
#include <cstddef>
#include <cstdint>

// limit_reports.changed[s], written by unitbus after the limits: the unit
// reported them (its own news, or its answer to "B"), or the module answers
// again after a "B" it left unanswered (a strip's limits then read back with
// "A"; a power module's report holds nothing new): after a silence, or
// answering the very next poll (it passed the "B" over).
constexpr uint8_t LIMITS_REPORTED = 1;
constexpr uint8_t LIMITS_AFTER_SILENCE = 2;
constexpr uint8_t LIMITS_B_PASSED_OVER = 3;

// limit_requests.slot_byte[s], kept by nrv_main for the pages: the unit did
// not take the last edit of the slot's limits; cleared by the next edit.
constexpr uint8_t LIMITS_NOT_TAKEN = 1;

#pragma pack(push, 1)
struct LimitSync {
  uint8_t changed[40];           // 1 = slot written
  int32_t limit1[40];
  int32_t limit2[40];
  int32_t limit3[40];
  uint8_t slot_byte[40];         // reports: the unit's byte; requests: LIMITS_NOT_TAKEN
  int32_t module_serial[40];     // serial of the module that holds the slot
};
#pragma pack(pop)

static_assert(sizeof(LimitSync) == 720);
static_assert(offsetof(LimitSync, limit1) == 40);
static_assert(offsetof(LimitSync, limit2) == 200);
static_assert(offsetof(LimitSync, limit3) == 360);
static_assert(offsetof(LimitSync, slot_byte) == 520);
static_assert(offsetof(LimitSync, module_serial) == 560);

// A limit word of slot s (field: offsetof one of the three limits) for the
// in-place accessors: the record is packed, the words 4-byte aligned in the
// segment, so each access is one load or store.
inline int32_t* Limit_Word(LimitSync& r, size_t field, int slot) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(&r) + field + 4 * static_cast<size_t>(slot));
}
