// nrv_main's working copy of the segment and its copy lists: copy in at the
// start of every main-loop pass, publish at its end.
#pragma once
#include <cstdint>

#include "common/segment.h"

// The daemon's working image; every module works on the regions here.
extern SharedSegment nrv_work;

// Dirty flags: set by whoever changes the region, cleared by the publication.
extern uint8_t Save_Changed;          // unit_config
extern uint8_t state_dirty;           // system_state
extern uint8_t Save_UnitSaveGeneral;  // general_settings
extern uint8_t Save_Net;              // net_config
extern uint8_t status_changes_dirty;  // status_change_list
extern uint8_t alarm_list_dirty;      // alarm_list
extern uint8_t alarm_history_dirty;   // alarm_history
extern uint8_t event_log_dirty;       // event_log

// Copies unit_status, unit_config, system_state, general_settings,
// hardware_info, status_change_list, net_config and bus_status in. -1 when
// the copy failed (see Shm_Copy_In); the working image then stays as it was.
int Copy_From_Shared();

// Publishes the daemon's regions: always the unit status, bus commands and
// active inputs; the alarm list, alarm history and event log when their dirty
// flag is set and at least once a second (a stray write into the segment is
// repaired); the others when their dirty flag is set; all of them when
// publish_all; the tables when publish_tables. A publication that failed is
// made whole (publish_all, publish_tables) next time.
void Copy_To_Shared(uint8_t publish_all, uint8_t publish_tables);

// Takes regions over on a client's request, in the middle of a pass: copies
// them in under one lock and keeps what was read for the publication. -1 when
// the copy failed: the request is dropped.
int Copy_Regions_In(const RegionId* regions, int count);

// The value that a byte of the working copy (inside a region of the copy-in
// list that the publication writes back by changed bytes) had in the segment
// at the last copy-in.
uint8_t Copy_In_Value(const uint8_t* work_byte);

// Settles a change mark that a page sets in the segment: the copy takes the
// value to, and so does the segment, but only while it still holds what the
// copy-in saw there (compare-and-exchange); a page that marked a new edit in
// between keeps its mark. The publication leaves the byte alone. 1 when the
// segment was changed.
int Settle_Change_Mark(uint8_t* work_byte, uint8_t to);
