#include "web/common/web_rights.h"

#include "common/client_slot.h"

uint8_t View_Rights_Level(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit) {
  if (web_mode == WEB_MODE_OFF || !User_Slot_Valid(slot) || !Unit_Is_Known(unit)) return 0;
  if (slot == static_cast<unsigned>(SESSION_ADMIN)) return 3;
  if (!Unit_Is_Bus(unit)) return users.own_rights[slot - 1] & 3;
  return (users.unit_rights[slot - 1] >> (8 * unit)) & 7;
}
