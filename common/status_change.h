// StatusChange: one entry of the status-change list, the ring of recent state
// changes that nrv_main keeps and the pages show (region status_change_list).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int STATUS_CHANGE_COUNT = 150;

#pragma pack(push, 1)
struct StatusChange {
  uint16_t date;    // Pack_Date_Word
  uint16_t time;    // Pack_Time_Word
  uint8_t source;   // unit codes of the dispatcher, 9 the supply voltages
  uint8_t index;    // sensor, message or voltage
  uint8_t state;    // the new message status, unit state or voltage state
  uint8_t reserved_7[5];
};

struct StatusChangeList {
  StatusChange entries[STATUS_CHANGE_COUNT];
  uint8_t reserved_1800[4];
  uint16_t newest;  // index of the newest entry; the next one goes to newest + 1
  uint8_t reserved_1806[2];
};
#pragma pack(pop)

static_assert(sizeof(StatusChange) == 12);
static_assert(offsetof(StatusChange, time) == 2);
static_assert(offsetof(StatusChange, source) == 4);
static_assert(offsetof(StatusChange, index) == 5);
static_assert(offsetof(StatusChange, state) == 6);
static_assert(sizeof(StatusChangeList) == 1808);
static_assert(offsetof(StatusChangeList, newest) == 1804);
