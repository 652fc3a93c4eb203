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

// Copies unit_status, unit_config, system_state, general_settings,
// hardware_info, status_change_list, net_config and bus_status in.
void Copy_From_Shared();

// Publishes the daemon's regions: always its own lists, the others when their
// dirty flag is set or publish_all; the tables when publish_tables.
void Copy_To_Shared(uint8_t publish_all, uint8_t publish_tables);
