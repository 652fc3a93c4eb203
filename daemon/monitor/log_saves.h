// The 30-minute saves of the event ring and the alarm history.
#pragma once

// One step of the save of EVENT.LOGS (slow-task rotation): due every
// 30 minutes, done when an event came since the last save.
void Save_Event_Logs_Periodic();
// The same for ALARM.HISTORY, done when the history changed.
void Save_Alarm_History_Periodic();
// At the start: the first step of each save only takes its stamp.
void Start_Periodic_Log_Saves();
// When the main loop ends: saves each ring that changed since its last
// save, so a stopped daemon loses no events or alarms.
void Save_Changed_Logs();
