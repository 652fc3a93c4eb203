/*
 * Decides a session slot's rights on a unit from the user table: a view level, and yes-or-no view,
 * change and operate rights for the configuration pages. Each check gives nothing when the pages
 * are off or the slot is out of range, and everything for the administrator slot. Other slots read
 * entry slot - 1: bits of that unit's byte for a bus unit, or of the own-rights word otherwise.
 */
#include "web/common/web_rights.h"

#include "common/client_slot.h"

uint8_t View_Rights_Level(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit) {
  if (web_mode == WEB_MODE_OFF || !User_Slot_Valid(slot) || !Unit_Is_Known(unit)) return 0;
  if (slot == static_cast<unsigned>(SESSION_ADMIN)) return 3;
  if (!Unit_Is_Bus(unit)) return users.own_rights[slot - 1] & 3;
  // Byte unit of the slot's unit word, so unit 2 reads bits 16..18.
  return (users.unit_rights[slot - 1] >> (8 * unit)) & 7;
}

namespace {

// A right holds when any one bit of its mask is set: viewing needs any of bits 0..2, changing bit
// 1, operating bit 2.
constexpr uint8_t UNIT_VIEW = 7, UNIT_CHANGE = 2, UNIT_OPERATE = 4;
constexpr uint8_t OWN_VIEW = 3, OWN_CHANGE = 2;

// The rights bits of slot on unit; all of them for the administrator.
bool Config_Has(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit, uint8_t unit_bits,
                uint8_t own_bits) {
  if (web_mode == WEB_MODE_OFF || !User_Slot_Valid(slot)) return false;
  if (slot == static_cast<unsigned>(SESSION_ADMIN)) return true;
  // Any unit from UNIT_COUNT up reads the own-rights word, with no upper bound on unit.
  if (unit >= UNIT_COUNT) return (users.own_rights[slot - 1] & own_bits) != 0;
  return ((users.unit_rights[slot - 1] >> (8 * unit)) & unit_bits) != 0;
}

}  // namespace

bool Config_May_View(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit) {
  return Config_Has(users, web_mode, slot, unit, UNIT_VIEW, OWN_VIEW);
}

bool Config_May_Change(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit) {
  return web_mode == WEB_MODE_FULL && Config_Has(users, web_mode, slot, unit, UNIT_CHANGE, OWN_CHANGE);
}

bool Config_May_Operate(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit) {
  return web_mode == WEB_MODE_FULL && unit < UNIT_COUNT && Config_Has(users, web_mode, slot, unit, UNIT_OPERATE, 0);
}

// --- Access, combination and logic pages ---

bool Config_Is_Admin(uint8_t web_mode, unsigned slot) {
  return web_mode != WEB_MODE_OFF && slot == static_cast<unsigned>(SESSION_ADMIN);
}

bool Config_Holds_Change(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit) {
  return unit < UNIT_COUNT && Config_Has(users, web_mode, slot, unit, UNIT_CHANGE, 0);
}
