// Set requests: clients (the pages, the SNMP agent, the daemon's own message
// evaluations) ask for output values and unit names in the set_requests
// region, one SetRequest per unit and client slot. Every pass, before unit
// detection, the transfer puts the first pending request of each unit into
// its BusCommand and queues the handshake job that sends it (4 outputs,
// 3 name). Request bytes are read and cleared in the segment, without the lock.
#pragma once
#include <cstdint>

#include "common/segment.h"

// Set at process start; while set, a transfer raises no group-transfer flag.
// The message evaluations clear it 120 s after its stamp.
extern uint8_t transfer_start_flag;
extern uint32_t transfer_start_stamp;

// Every pass, all units.
void Transfer_Set_Requests();

// Mode 0: the name_request byte of the first slot (0..8) that holds one, with
// that slot's name taken into the unit and its BusCommand; 0 when none.
// Mode 1: clears name_request in all nine slots and returns 0.
uint8_t Take_Name_Request(uint8_t unit, uint8_t mode);

// Mode 0: the output_request byte of the first slot that holds one for the
// output, with its value taken and placed per unit kind; 0 when none.
// Mode 1: clears the output's request in all nine slots and returns 0.
uint8_t Take_Output_Request(uint8_t unit, uint8_t output, uint8_t mode);

// Group-of-ten transfers of the power modules (9, 12, 13, 22) and of the
// power strips (18, 19, 20). A group transfer to such a unit keeps the next
// one back this long; so do their limits sent again.
constexpr uint32_t MODULE_BACKOFF_MS = 10000;
constexpr uint32_t STRIP_BACKOFF_MS = 2000;
void Transfer_Module_Requests(uint8_t unit);
void Transfer_Strip_Requests(uint8_t unit);

// Clears the group-transfer flags (start-up of the unit records).
void Clear_Group_Transfer_Flags();

// Back to the process-start state: back-offs off, start flag set (nrv_main's
// start and the tests).
void Reset_Set_Transfer();
