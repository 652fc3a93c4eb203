/*
 * Writes the effects of an access decision. An open request byte goes into the daemon's
 * set-request record in the shared segment, and door access events and message flags go into the
 * unit status of the working copy. Door-event bytes go to client slots 5 and 7, and door_user
 * receives the user number. Shared-segment bytes go through Shm_Put_Byte, while working-copy
 * fields are set directly.
 */
#include "daemon/access/access_doors.h"

#include "common/client_slot.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/base/shared_copy.h"

#include <initializer_list>

namespace {

constexpr uint8_t DOOR_EVENT_BYTE = 1;  // page_bytes[1 + 2d]: +259 door 1, +261 door 2
constexpr uint8_t SLOT_DOOR_EVENTS_A = 5;
constexpr uint8_t SLOT_DOOR_EVENTS_B = 7;

}  // namespace

SetRequest& Door_Set_Request(uint8_t unit, uint8_t slot) { return shared_segment->set_requests[unit][slot]; }

void Request_Door_Open(uint8_t unit, uint8_t door) {
  Shm_Put_Byte(&Door_Set_Request(unit, SLOT_DAEMON).door_request[door], 4);
}

void Mark_Door_Event_Bytes(uint8_t unit, uint8_t door) {
  for (uint8_t slot : {SLOT_DOOR_EVENTS_A, SLOT_DOOR_EVENTS_B}) {
    // Door 0 writes page_bytes[1] and door 1 writes page_bytes[3], in both client slots.
    Shm_Put_Byte(&Door_Set_Request(unit, slot).page_bytes[DOOR_EVENT_BYTE + 2 * door], 1);
  }
}

void Set_Door_Access_Event(uint8_t unit, uint8_t door) {
  UnitStatus& st = nrv_work.unit_status[unit];
  (door ? st.dispatch_flag_b : st.dispatch_flag_a) = 1;
}

void Deny_All_Readers() {
  for (uint8_t u = 0; u < UNIT_COUNT; u++) {
    if (nrv_work.unit_config[u].unit_type != UNIT_TYPE_ACCESS) continue;
    for (uint8_t d = 0; d < 2; d++) {
      if (Door_Has_Sensors(u, d)) nrv_work.unit_status[u].sensor_state[ACCESS_READER_DOOR_1 + d] = READER_DENIED;
    }
  }
}

void Raise_Door_Event(uint8_t unit, uint8_t door) {
  Set_Door_Access_Event(unit, door);
  nrv_work.unit_status[unit].message_force[2 * door + 1] = 1;
  Mark_Door_Event_Bytes(unit, door);
}

void Set_Door_User(uint8_t unit, uint8_t door, int64_t user) {
  if (user > INT32_MAX) user = INT32_MAX;
  if (user < INT32_MIN) user = INT32_MIN;
  door_user[unit][door] = static_cast<int32_t>(user);
}
