// The request processor of nrv_main: the request bytes that any program sets
// in its client slot, the debounced save of the unit configuration, the save
// of the network record, the retries of record files whose save failed, the
// network settings whose change reconfigures an outside service, and the
// ageing of the web sessions.
#pragma once
#include <cstdint>

// Once per main-loop pass, after the summaries and before the slow task.
void Process_Client_Requests();

// At the start: the next pass is the first (it remembers the watched
// settings), and no edit waits for its save.
void Start_Client_Requests();

// At the daemon's end, and before a reboot: from now on the pages refuse
// posts (the loaded mark goes, under the lock); then the segment is taken
// once more, so that every post taken before is saved: the edits marked in
// the records (their save delay no longer waited for), and the tables that
// a slot's request hands over.
void Take_Last_Changes();

// At the daemon's end: an edit still inside its save delay is saved now, and
// every file whose last save failed is tried once more, so that stopping the
// daemon does not lose them.
void Save_Pending_Config();

// At the daemon's end and before a reboot, after the last saves: each record
// file still owed is named on the console and in syslog (which reaches the
// remote log); its marker "FILE.lost", written when its save first failed,
// stays (written now where that did not fit then). Returns the number of
// such files.
int Report_Unsaved_Records();

// At start-up, once the event log is loaded: every marker the last run left
// (lost: bits by SavedRecord, found before any file was saved) becomes the
// event "changes to FILE were lost at the last stop" and goes.
void Report_Lost_Changes(uint32_t lost);

// Slow task 6, in this order: the administrator session, then the sessions of
// users 1..16. A session idle for longer than its time-out is ended; logins,
// logouts and time-outs become events.
void Age_Admin_Session();
void Age_User_Sessions();

// At the start: no session seen yet, so a session standing now is told as a login.
void Start_Session_Ageing();


// Unit configuration edits wait this long without a further edit before
// "NRV.CFG" is saved, and no longer than the longest wait after the first
// edit not yet saved, however many follow; not at all while a reboot
// program runs.
constexpr uint32_t CONFIG_SAVE_DELAY_MS = 2000;
constexpr uint32_t CONFIG_SAVE_LONGEST_MS = 10000;
