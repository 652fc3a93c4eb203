/*
 * Each gate scans the eight schedule slots, pairing a slot's state from the system state with its
 * action code from the general settings. Out-of-range arguments to the message gate and door codes
 * outside each gate's range always allow.
 */
#include "daemon/units/schedule_gates.h"

#include "common/segment.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr int SCHEDULES = 8;
constexpr uint8_t SCHEDULE_ACTIVE = 1;
constexpr uint8_t ACTION_DOOR_B = 8;
constexpr uint8_t ACTION_MESSAGES = 21;
constexpr uint8_t ACTION_MESSAGES_LAST = 24;

// 1 when an active schedule carries the action code.
bool Schedule_Action_Active(uint8_t code) {
  for (int i = 0; i < SCHEDULES; i++)
    if (nrv_work.system_state.schedule_state[i] == SCHEDULE_ACTIVE &&
        nrv_work.general_settings.schedule_action[i] == code)
      return true;
  return false;
}

}  // namespace

uint8_t Schedule_Allows_Message(uint8_t unit, uint8_t message) {
  if (unit >= UNIT_COUNT || message >= UNIT_MESSAGES) return 1;
  const uint8_t mask = nrv_work.unit_config[unit].schedule_mask[message];
  for (int i = 0; i < SCHEDULES; i++) {
    const uint8_t code = nrv_work.general_settings.schedule_action[i];
    // Example: code 23 tests bit 2 of the mask, so mask 0x04 holds the message back while that
    // schedule is active.
    if (nrv_work.system_state.schedule_state[i] == SCHEDULE_ACTIVE && code >= ACTION_MESSAGES &&
        code <= ACTION_MESSAGES_LAST && (mask >> (code - ACTION_MESSAGES) & 1))
      return 0;
  }
  return 1;
}

uint8_t Schedule_Allows_Door_A(uint8_t unit, uint8_t door) {
  const int code = 2 * unit + door;
  // Unit 2, door 1 gives code 5. Codes from 8 up belong to the B gate, so unit 4 and above are
  // never held here.
  return code < ACTION_DOOR_B && Schedule_Action_Active(static_cast<uint8_t>(code)) ? 0 : 1;
}

uint8_t Schedule_Allows_Door_B(uint8_t unit, uint8_t door) {
  const int code = ACTION_DOOR_B + 2 * unit + door;
  // Unit 1, door 0 gives code 10; only codes 8..15 are checked.
  return code < 2 * ACTION_DOOR_B && Schedule_Action_Active(static_cast<uint8_t>(code)) ? 0 : 1;
}
