// EventEntry and the event ring (region event_log and the body of
// EVENT.LOGS): the last 150 events, event_index the slot the next one takes.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t EVENT_LOG_SIZE = 150;
constexpr size_t EVENT_TEXT_SIZE = 200;

#pragma pack(push, 1)
struct EventEntry {
  uint32_t time;                // Unix time; 0 marks an empty slot
  char text[EVENT_TEXT_SIZE];   // not terminated when it fills the room
  uint8_t flag;
  uint8_t reserved_205[3];
};

struct EventLog {
  EventEntry entries[EVENT_LOG_SIZE];
  uint8_t event_index;
  uint8_t reserved_31201[3];
};
#pragma pack(pop)

static_assert(sizeof(EventEntry) == 208);
static_assert(offsetof(EventEntry, time) == 0);
static_assert(offsetof(EventEntry, text) == 4);
static_assert(offsetof(EventEntry, flag) == 204);
static_assert(sizeof(EventLog) == 31204);
static_assert(offsetof(EventLog, event_index) == 31200);
