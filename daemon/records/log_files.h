// EVENT.LOGS and ALARM.HISTORY: the event ring and the alarm history ring of
// nrv_main's working copy, saved as record files so both survive a restart.
#pragma once
#include <cstdint>

#include "daemon/records/record_file.h"

constexpr char EVENT_LOGS_PATH[] = "EVENT.LOGS";  // in the working directory /home/hb2
constexpr char ALARM_HISTORY_PATH[] = "/home/hb2/ALARM.HISTORY";

// Writes the event ring (nrv_work.event_log) as "EVENT.LOGS".
void Save_Event_Logs();
// Writes the history ring (nrv_work.alarm_history) as "/home/hb2/ALARM.HISTORY".
void Save_Alarm_History();

// Start-up loaders (log_load.cpp, with the event ring's clear).
// Reads "EVENT.LOGS" into the working copy; a file that cannot be taken as
// it is (missing, foreign, newer, short, or a position outside the ring) is
// reported, and the ring is cleared and saved.
void Load_Event_Logs();
// Reads "/home/hb2/ALARM.HISTORY" likewise; on a failure the history is
// emptied and saved and the event log records it. The active alarm list is
// left alone.
void Load_Alarm_History();

// The reading step of the loaders, without the repair: FS_OK or the status
// word to report. A ring position outside its ring is FS_INVALID.
FileStatus Read_Event_Logs();
FileStatus Read_Alarm_History();
