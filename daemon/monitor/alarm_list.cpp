#include "daemon/monitor/alarm_list.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <syslog.h>

#include "common/text_table.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_texts.h"
#include "daemon/records/event_log.h"
#include "daemon/base/syslog_out.h"

uint8_t history_changed = 0;

namespace {

constexpr int TEXT_ALARM_HISTORY_CLEARED = 2422;
constexpr uint8_t HISTORY_RECEIVER = 3;  // report flag of the history

// Severity of a unit message by its status: 1 ok (the entry goes), 2 warning
// and 3 alarm (listed), 4..6 only recorded in the history.
constexpr uint8_t unit_severity[] = {
    6,                 // 0 none
    1,                 // 1 off
    6,                 // 2 new
    3,                 // 3 timeout
    1,                 // 4 ok
    3,                 // 5 alarm
    2,                 // 6 warning
    3, 3,              // 7 low, 8 high
    1,                 // 9
    4,                 // 10
    2, 2,              // 11, 12
    1,                 // 13
    5, 5, 5, 5, 5,     // 14..18
    3,                 // 19
    6, 6,              // 20, 21
    2,                 // 22
};
constexpr uint8_t SEVERITY_OTHER = 6;

// The region is zeroed by the first update after start, as at start-up.
uint8_t list_started = 0;

// A count from anywhere else must never walk past the list.
void Clamp_Alarm_Count() {
  AlarmList& list = nrv_work.alarm_list;
  if (list.alarm_count <= ALARM_LIST_SIZE) return;
  list.alarm_count = ALARM_LIST_SIZE;
  alarm_list_dirty = 1;
}

uint32_t Wall_Time() { return static_cast<uint32_t>(time(nullptr)); }

void Start_List() {
  if (!list_started) {
    list_started = 1;
    Clear_Active_Alarm_List();
  }
  Clamp_Alarm_Count();
}

struct Rating {
  uint8_t severity;  // 0: the source is not one the list knows
  uint8_t history;   // 1: the change goes into the history
};

// Frees slot i: later entries move down one place, the last slot is reset.
void Drop_Entry(AlarmList& list, unsigned i) {
  alarm_list_dirty = 1;
  memmove(&list.entries[i], &list.entries[i + 1], (list.alarm_count - i - 1) * sizeof(AlarmEntry));
  list.alarm_count--;
  AlarmEntry& freed = list.entries[list.alarm_count];
  memset(&freed, 0, sizeof freed);
  freed.source = ALARM_INDEX_FREE;
  freed.index = ALARM_INDEX_FREE;
}

// Removes the listed entries that match; the number removed.
template <typename Match>
int Drop_Entries(Match match) {
  AlarmList& list = nrv_work.alarm_list;
  int removed = 0;
  for (unsigned i = 0; i < list.alarm_count;) {
    if (match(list.entries[i])) {
      Drop_Entry(list, i);
      removed++;
    } else {
      i++;
    }
  }
  return removed;
}

// Bit-word messages (liquid cooling, messages 2 and 3): the word last seen
// and the bits gone off that still wait for their removal, per unit and message.
constexpr uint8_t BIT_MESSAGE_FIRST = 2;
constexpr uint8_t BIT_MESSAGES = 2;
constexpr uint32_t BIT_WORD_MASK = 0x7FF;
constexpr uint8_t BIT_ITEMS_PER_MESSAGE = 11;
uint32_t bit_word_last[UNIT_COUNT][BIT_MESSAGES];
uint32_t bit_word_pending[UNIT_COUNT][BIT_MESSAGES];

int Drop_Source(uint8_t source) {
  // Standing bits of a unit whose alarms went are listed again.
  if (source < UNIT_COUNT) {
    memset(bit_word_last[source], 0, sizeof bit_word_last[source]);
    memset(bit_word_pending[source], 0, sizeof bit_word_pending[source]);
  }
  return Drop_Entries([source](const AlarmEntry& e) { return e.source == source; });
}

// The voltages of supply unit u are indexes 3u..3u+2.
constexpr uint8_t VOLTAGES_PER_SUPPLY = 3;

int Drop_Supply(uint8_t supply) {
  return Drop_Entries([supply](const AlarmEntry& e) {
    return e.source == ALARM_SOURCE_VOLTAGE && e.index / VOLTAGES_PER_SUPPLY == supply;
  });
}

void List_Changed(uint32_t t) {
  AlarmList& list = nrv_work.alarm_list;
  uint8_t highest = 1;
  for (unsigned i = 0; i < list.alarm_count; ++i)
    if (list.entries[i].severity > highest) highest = list.entries[i].severity;
  alarm_list_dirty = 1;
  list.highest_severity = highest;
  list.alarm_time = t;
}

// Severity and history flag of a change; clears what a change of a unit's
// state or of the supply monitor takes with it. *removed counts those.
Rating Rate_Change(uint8_t source, uint8_t index, uint8_t status, int* removed) {
  if (source < UNIT_COUNT) {
    uint8_t severity = status < sizeof unit_severity ? unit_severity[status] : SEVERITY_OTHER;
    uint8_t history = index < CONFIG_MESSAGES && nrv_work.unit_config[source].report_flag[index][HISTORY_RECEIVER];
    return {severity, history};
  }
  if (source == ALARM_SOURCE_VOLTAGE) {
    // A voltage back at its start takes its own supply unit's stale entries,
    // not the other unit's standing alarms.
    if (status == 1) *removed += Drop_Supply(index / VOLTAGES_PER_SUPPLY);
    return {static_cast<uint8_t>(status == 1 || status == 4 ? 1 : 3), 1};
  }
  if (source >= ALARM_SOURCE_UNIT_STATE && source < ALARM_SOURCE_UNIT_STATE + UNIT_COUNT) {
    // An absent unit takes its messages' alarms with it.
    if (status == UNIT_STATE_ABSENT) {
      *removed += Drop_Source(source);
      *removed += Drop_Source(static_cast<uint8_t>(source - ALARM_SOURCE_UNIT_STATE));
    }
    return {static_cast<uint8_t>(status == UNIT_STATE_OK || status == UNIT_STATE_ABSENT ? 1 : 3), 1};
  }
  if (source == ALARM_SOURCE_SYSTEM) return {6, 1};
  return {0, 0};
}

// The slot for a new entry: the next free one; on a full list the oldest
// entry of lower severity gives way (arrival order stays); -1 when none does.
int New_Slot(uint8_t severity, const char* text) {
  AlarmList& list = nrv_work.alarm_list;
  if (list.alarm_count < ALARM_LIST_SIZE) return list.alarm_count++;
  for (unsigned i = 0; i < list.alarm_count; ++i) {
    if (list.entries[i].severity < severity) {
      Drop_Entry(list, i);
      return list.alarm_count++;
    }
  }
  printf("\n\rAlarm list full, not listed: %s\n\r", text);
  return -1;
}

// The listed entry of (source, index), else -1.
int Find_Entry(uint8_t source, uint8_t index) {
  const AlarmList& list = nrv_work.alarm_list;
  for (unsigned i = 0; i < list.alarm_count; ++i) {
    const AlarmEntry& e = list.entries[i];
    if (e.source == source && e.index == index && e.status != 0) return static_cast<int>(i);
  }
  return -1;
}

// Lists (source, index) or refreshes its entry in place; 1 when listed.
int List_Entry(uint32_t t, uint8_t source, uint8_t index, uint8_t status, uint8_t severity) {
  char text[MESSAGE_TEXT_SIZE];
  Build_Message_Text(text, sizeof text, source, index, status);
  int slot = Find_Entry(source, index);
  if (slot < 0) slot = New_Slot(severity, text);
  if (slot < 0) return 0;
  AlarmEntry& e = nrv_work.alarm_list.entries[slot];
  alarm_list_dirty = 1;
  memset(&e, 0, sizeof e);
  e.time = t;
  e.source = source;
  e.index = index;
  e.status = status;
  e.item = 0;
  e.severity = severity;
  Copy_Field(e.text, sizeof e.text, text, sizeof text);
  return 1;
}

int Syslog_Priority(uint8_t severity) {
  switch (severity) {
    case 2:
      return LOG_WARNING;
    case 3:
      return LOG_CRIT;
    default:
      return LOG_INFO;
  }
}

// Takes the next history slot (the position wraps before it writes).
void Store_History(uint32_t t, uint8_t source, uint8_t index, uint8_t status, uint8_t item, uint8_t severity,
                   uint8_t kind, const char* text) {
  AlarmHistory& history = nrv_work.alarm_history;
  if (history.history_index >= ALARM_HISTORY_SIZE) history.history_index = 0;
  AlarmEntry& e = history.entries[history.history_index];
  alarm_history_dirty = 1;
  memset(&e, 0, sizeof e);
  e.time = t;
  e.source = source;
  e.index = index;
  e.status = status;
  e.item = item;
  e.severity = severity;
  e.history.kind = kind;
  Copy_Field(e.history.text, HISTORY_TEXT_MAX + 1, text, MESSAGE_TEXT_SIZE);
  history.history_index++;
  history_changed = 1;
  Write_Alarm_History_Text();
  if (source < UNIT_COUNT) Send_Syslog("NRV_Log", Syslog_Priority(severity), e.history.text);
}

// Lists bit item of a bit-word message; 1 when listed.
int List_Item(uint32_t t, uint8_t unit, uint8_t index, uint8_t item) {
  const uint8_t severity = 2;
  char text[MESSAGE_TEXT_SIZE];
  Build_Item_Text(text, sizeof text, unit, index, item, severity);
  AlarmList& list = nrv_work.alarm_list;
  int slot = -1;
  for (unsigned i = 0; i < list.alarm_count && slot < 0; ++i) {
    const AlarmEntry& e = list.entries[i];
    if (e.source == unit && e.index == index && e.item == item) slot = static_cast<int>(i);
  }
  if (slot < 0) slot = New_Slot(severity, text);
  if (slot < 0) return 0;
  AlarmEntry& e = list.entries[slot];
  alarm_list_dirty = 1;
  memset(&e, 0, sizeof e);
  e.time = t;
  e.source = unit;
  e.index = index;
  e.status = nrv_work.unit_status[unit].message_status[index];
  e.item = item;
  e.severity = severity;
  Copy_Field(e.text, sizeof e.text, text, sizeof text);
  return 1;
}

}  // namespace

void Update_Alarm_List(uint8_t source, uint8_t index, uint8_t status) {
  // The liquid-cooling unit's status words go bit by bit.
  if (source < UNIT_COUNT && nrv_work.unit_config[source].unit_type == UNIT_TYPE_LIQUID_COOLING &&
      (index == 2 || index == 3))
    return;
  Start_List();

  const uint32_t t = Wall_Time();
  int changed = 0;
  Rating r = Rate_Change(source, index, status, &changed);
  if ((r.severity == 2 || r.severity == 3) && index != ALARM_INDEX_FREE) {
    if (r.history) Add_Alarm_History(t, source, index, status, r.severity, HISTORY_CAME);
    changed += List_Entry(t, source, index, status, r.severity);
  } else if (r.severity == 1) {
    changed += Drop_Entries([source, index](const AlarmEntry& e) { return e.source == source && e.index == index; });
    if (r.history) Add_Alarm_History(t, source, index, status, 1, HISTORY_WENT);
  } else if (r.severity >= 4) {
    Add_Alarm_History(t, source, index, status, r.severity, HISTORY_WENT);
  }
  if (changed) List_Changed(t);
  Write_Rss_Feed();
}

namespace {

// After entries were removed by a source's or a unit's removal: 1 when any was.
uint8_t Removed(int count) {
  if (!count) return 0;
  List_Changed(Wall_Time());
  // The feed must not go on showing what left the list.
  Write_Rss_Feed();
  return 1;
}

}  // namespace

uint8_t Remove_Alarms_Of_Source(uint8_t source) {
  Clamp_Alarm_Count();
  return Removed(Drop_Source(source));
}

uint8_t Remove_Supply_Alarms(uint8_t supply) {
  Clamp_Alarm_Count();
  return Removed(Drop_Supply(supply));
}

void Clear_Active_Alarm_List() {
  AlarmList& list = nrv_work.alarm_list;
  alarm_list_dirty = 1;
  memset(&list, 0, sizeof list);
  // Standing bits of the bit-word messages are listed again, as after Drop_Source.
  memset(bit_word_last, 0, sizeof bit_word_last);
  memset(bit_word_pending, 0, sizeof bit_word_pending);
  list.highest_severity = 1;
  list.alarm_time = Wall_Time();
  for (AlarmEntry& e : list.entries) {
    e.source = ALARM_INDEX_FREE;
    e.index = ALARM_INDEX_FREE;
  }
}

void Clear_Alarm_History() {
  // Position 0, as a refused ALARM.HISTORY leaves it: the files and the
  // pages then agree on where the next entry goes.
  memset(&nrv_work.alarm_history, 0, sizeof nrv_work.alarm_history);
  history_changed = 1;
  alarm_history_dirty = 1;
  Write_Alarm_History_Text();
  Add_Event(Get_Text(TEXT_ALARM_HISTORY_CLEARED), 1);
}

void Add_Alarm_History(uint32_t t, uint8_t source, uint8_t index, uint8_t status, uint8_t severity,
                       uint8_t kind) {
  char text[MESSAGE_TEXT_SIZE];
  Build_Message_Text(text, sizeof text, source, index, status);
  Store_History(t, source, index, status, 0, severity, kind, text);
}

void Add_Alarm_History_Item(uint32_t t, uint8_t unit, uint8_t status, uint8_t item, uint8_t severity,
                            uint8_t kind, uint8_t index) {
  char text[MESSAGE_TEXT_SIZE];
  Build_Item_Text(text, sizeof text, unit, index, item, severity);
  Store_History(t, unit, index, status, item, severity, kind, text);
}

void Update_Alarm_List_Bits(uint8_t unit, uint8_t index) {
  if (unit >= UNIT_COUNT || index < BIT_MESSAGE_FIRST || index >= BIT_MESSAGE_FIRST + BIT_MESSAGES) return;
  Start_List();
  const uint8_t m = index - BIT_MESSAGE_FIRST;
  const UnitConfig& config = nrv_work.unit_config[unit];
  const UnitStatus& status = nrv_work.unit_status[unit];
  const uint32_t word = static_cast<uint32_t>(status.sensor_value[index]) & BIT_WORD_MASK;
  const uint8_t history = config.report_flag[index][HISTORY_RECEIVER];
  const uint8_t message_status = status.message_status[index];
  const uint32_t t = Wall_Time();
  const uint32_t came = word & ~bit_word_last[unit][m];
  uint32_t& pending = bit_word_pending[unit][m];
  pending = (pending | (bit_word_last[unit][m] & ~word)) & ~word;
  bit_word_last[unit][m] = word;
  int changed = 0;
  for (uint8_t bit = 0; bit < BIT_ITEMS_PER_MESSAGE; bit++) {
    if (!(came >> bit & 1)) continue;
    const uint8_t item = static_cast<uint8_t>(m * BIT_ITEMS_PER_MESSAGE + bit);
    if (history) Add_Alarm_History_Item(t, unit, message_status, item, 2, HISTORY_CAME, index);
    changed += List_Item(t, unit, index, item);
  }
  const bool release = config.latch_flag[index] == 0 || (config.latch_flag[index] == 1 && status.clear_request);
  if (pending && release) {
    for (uint8_t bit = 0; bit < BIT_ITEMS_PER_MESSAGE; bit++) {
      if (!(pending >> bit & 1)) continue;
      const uint8_t item = static_cast<uint8_t>(m * BIT_ITEMS_PER_MESSAGE + bit);
      changed += Drop_Entries(
          [unit, index, item](const AlarmEntry& e) { return e.source == unit && e.index == index && e.item == item; });
      if (history) Add_Alarm_History_Item(t, unit, message_status, item, 1, HISTORY_WENT, index);
    }
    pending = 0;
  }
  if (!changed) return;
  List_Changed(t);
  Write_Rss_Feed();
}
