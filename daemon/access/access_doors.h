// What a granted access does to a door in the shared segment and the working
// copy: the open request for the door control, the door access event with
// its message flag, and the door-event bytes for the outside clients.
#pragma once
#include <cstdint>

#include "common/set_request.h"

// The set-request record of unit and client slot in the segment.
SetRequest& Door_Set_Request(uint8_t unit, uint8_t slot);

// Open request (4) of the door in client slot 0, taken by the door control.
void Request_Door_Open(uint8_t unit, uint8_t door);

// Door access event of the door alone (its user number goes with the
// access message's alarm text and trap).
void Set_Door_Access_Event(uint8_t unit, uint8_t door);

// Every access unit's door with a lock sensor shows its reader denied (7).
void Deny_All_Readers();

// Door access event of the door, message flag of its access message and the
// door-event bytes of client slots 5 and 7.
void Raise_Door_Event(uint8_t unit, uint8_t door);

// The door-event bytes of client slots 5 and 7 alone.
void Mark_Door_Event_Bytes(uint8_t unit, uint8_t door);

// Sets door_user of the door, saturated at the int32 range.
void Set_Door_User(uint8_t unit, uint8_t door, int64_t user);
