// AlarmEntry and its two homes: the active alarm list (region alarm_list,
// shown by the status pages) and the ring of the last 150 alarm events
// (region alarm_history and the body of ALARM.HISTORY). The same 212 bytes
// hold the list's text at +9, or the history's kind at +9 and its text at +10.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t ALARM_LIST_SIZE = 100;
constexpr uint8_t ALARM_HISTORY_SIZE = 150;
constexpr size_t ALARM_TEXT_SIZE = 203;     // list text, NUL-terminated
constexpr size_t HISTORY_TEXT_SIZE = 202;   // history text room
constexpr size_t HISTORY_TEXT_MAX = 200;    // characters a history text keeps

// AlarmEntry.source: units 0..3 by number, and these.
constexpr uint8_t ALARM_SOURCE_UNIT_STATE = 4;  // 4..7: unit-state event of unit source - 4
constexpr uint8_t ALARM_SOURCE_VOLTAGE = 9;     // the internal supply-voltage monitor
constexpr uint8_t ALARM_SOURCE_SYSTEM = 15;     // the overall state
constexpr uint8_t ALARM_INDEX_FREE = 255;       // index of a free active entry

// AlarmEntry.history.kind
constexpr uint8_t HISTORY_CAME = 1;
constexpr uint8_t HISTORY_WENT = 2;

#pragma pack(push, 1)
struct AlarmEntry {
  uint32_t time;      // Unix time; 0 marks an empty history slot
  uint8_t source;     // ALARM_SOURCE_... or a unit 0..3
  uint8_t index;      // message index (voltage index for source 9)
  uint8_t status;     // MessageStatus (voltage state for source 9)
  uint8_t item;       // bit number of a bit-word message, else 0
  uint8_t severity;   // 1..6
  union {
    char text[ALARM_TEXT_SIZE];  // active list
    struct {
      uint8_t kind;                   // HISTORY_CAME / HISTORY_WENT
      char text[HISTORY_TEXT_SIZE];   // at most 200 characters
    } history;
  };
};

struct AlarmList {
  AlarmEntry entries[ALARM_LIST_SIZE];  // 0..alarm_count-1 in arrival order
  uint8_t alarm_count;
  uint8_t reserved_21201[3];
  uint32_t alarm_time;                  // Unix time of the last change
  uint8_t highest_severity;             // of the listed entries, 1 when none
  uint8_t reserved_21209[3];
};

struct AlarmHistory {
  AlarmEntry entries[ALARM_HISTORY_SIZE];
  uint8_t history_index;  // the slot the next entry takes
  uint8_t reserved_31801[3];
};
#pragma pack(pop)

static_assert(sizeof(AlarmEntry) == 212);
static_assert(offsetof(AlarmEntry, time) == 0);
static_assert(offsetof(AlarmEntry, source) == 4);
static_assert(offsetof(AlarmEntry, index) == 5);
static_assert(offsetof(AlarmEntry, status) == 6);
static_assert(offsetof(AlarmEntry, item) == 7);
static_assert(offsetof(AlarmEntry, severity) == 8);
static_assert(offsetof(AlarmEntry, text) == 9);
static_assert(offsetof(AlarmEntry, history.kind) == 9);
static_assert(offsetof(AlarmEntry, history.text) == 10);
static_assert(sizeof(AlarmList) == 21212);
static_assert(offsetof(AlarmList, alarm_count) == 21200);
static_assert(offsetof(AlarmList, alarm_time) == 21204);
static_assert(offsetof(AlarmList, highest_severity) == 21208);
static_assert(sizeof(AlarmHistory) == 31804);
static_assert(offsetof(AlarmHistory, history_index) == 31800);
