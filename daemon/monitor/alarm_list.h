// The active alarm list and the alarm history of nrv_main (nrv_work.alarm_list
// and nrv_work.alarm_history): every reported change of a message, a unit
// state, a supply voltage or the overall state passes through here, and the
// history goes on to syslog ("NRV_Log") and the three exports.
#pragma once
#include <cstdint>

#include "common/alarm_entry.h"

constexpr char RSS_FEED_PATH[] = "/tmpfs/tmp/rss_nrv.xml";
constexpr char ALARM_CSV_PATH[] = "/home/nrv/download/alarm.csv";
constexpr char ALARM_HISTORY_TEXT_PATH[] = "/home/nrv/download/alarm.history";

// Set by every history write; the periodic save of ALARM.HISTORY clears it.
extern uint8_t history_changed;

// A change of (source, index) to status: source 0..3 a unit's message,
// 4..7 the state of unit source - 4, 9 a supply voltage, 15 the overall
// state. Lists or removes the alarm by its severity, records it in the
// history and rewrites the RSS feed.
void Update_Alarm_List(uint8_t source, uint8_t index, uint8_t status);

// A bit-word message of a unit (liquid cooling, messages 2 and 3): each bit
// of its value (0..10) that came is listed as an item of its own, and each
// that went leaves the list, when the message latches only once the unit's
// alarms are cleared.
void Update_Alarm_List_Bits(uint8_t unit, uint8_t index);

// Removes every active entry of the source (and forgets a unit's bit words,
// so standing bits are listed again); 1 when one was removed.
uint8_t Remove_Alarms_Of_Source(uint8_t source);

// Removes the voltage entries of supply unit supply (0, 1); 1 when one was
// removed.
uint8_t Remove_Supply_Alarms(uint8_t supply);

// Empties the active list (start-up).
void Clear_Active_Alarm_List();

// Empties the history (position 0), rewrites its exports and records the
// clearing in the event log.
void Clear_Alarm_History();

// One history entry of (source, index, status) with its text; syslog for
// the units' messages; rewrites "alarm.history" and "alarm.csv".
void Add_Alarm_History(uint32_t time, uint8_t source, uint8_t index, uint8_t status, uint8_t severity,
                       uint8_t kind);
// The same for bit item of a bit-word message of a unit.
void Add_Alarm_History_Item(uint32_t time, uint8_t unit, uint8_t status, uint8_t item, uint8_t severity,
                            uint8_t kind, uint8_t index);

// Exports (alarm_exports.cpp): the RSS feed of the active entries, the
// history as CSV and as text (the text writer also writes the CSV).
void Write_Rss_Feed();
void Write_Alarm_Csv();
void Write_Alarm_History_Text();
