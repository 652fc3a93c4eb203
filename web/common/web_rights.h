// Bounds of the units and user slots a query names, and the view rights of a
// user on a unit. Units 0..3 are the bus units (with status and configuration
// records), 4 and 5 the two internal supply units.
#pragma once
#include <cstdint>

#include "common/segment.h"
#include "common/user_table.h"

constexpr unsigned WEB_UNITS = UNIT_COUNT + 2;
constexpr unsigned SUPPLY_UNIT_FIRST = UNIT_COUNT;
constexpr uint8_t WEB_MODE_FULL = 1;  // GeneralSettings.web_mode: pages with actions
constexpr uint8_t WEB_MODE_OFF = 2;   // no pages at all

// A unit with UnitStatus and UnitConfig records.
inline bool Unit_Is_Bus(unsigned unit) { return unit < UNIT_COUNT; }

// A unit a page may name at all.
inline bool Unit_Is_Known(unsigned unit) { return unit < WEB_UNITS; }

// A user slot of a session: 1..16 a user, 17 the administrator.
inline bool User_Slot_Valid(unsigned slot) { return slot >= 1 && slot <= WEB_USERS + 1; }

// View level 0..3 of the user in slot on unit: 0 when the pages are off or
// the slot or unit is out of range, 3 for the administrator; bits 0..2 of
// the unit's rights byte for a bus unit, the low two bits of the
// internal-unit word for a supply unit.
uint8_t View_Rights_Level(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit);

// The configuration pages' rights of the user in slot on unit (0..3 a bus
// unit, 4 and above the central unit's own pages): view (unit byte bits 0-2,
// central word bits 0-1), change (bit 1 of either) and operate (unit byte
// bit 2). The administrator has all three; web mode 2 gives none, and only
// web mode 1 lets anybody change or operate.
bool Config_May_View(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit);
bool Config_May_Change(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit);
bool Config_May_Operate(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit);

// Bounds of the indexes a query, a form or an in-place byte hands the pages.
constexpr unsigned CONFIG_ITEMS = 40;         // outputs and set-request items
constexpr unsigned SUPPLY_SENSORS = 6;
constexpr unsigned COOLING_DEVICES_MAX = 10;
constexpr unsigned WIRELESS_32_SENSORS = 32;
constexpr unsigned POWER_MODULES = 4;
inline bool Config_Unit_Ok(unsigned unit) { return unit < UNIT_COUNT; }
inline bool Config_Slot_Ok(unsigned slot) { return slot < 60; }
inline bool Config_Item_Ok(unsigned item) { return item < CONFIG_ITEMS; }
inline bool Supply_Sensor_Ok(unsigned sensor) { return sensor < SUPPLY_SENSORS; }
inline bool Cooling_Device_Ok(unsigned device, unsigned count) {
  return count <= COOLING_DEVICES_MAX && device < count;
}
inline bool Wireless_32_Sensor_Ok(unsigned sensor) { return sensor < WIRELESS_32_SENSORS; }
// Module m of a multi-module unit whose module mask (UnitConfig +7617) has its bit.
inline bool Power_Module_Ok(uint8_t module_mask, unsigned module) {
  return module < POWER_MODULES && ((module_mask >> module) & 1);
}

// --- Access, combination and logic pages ---
// The administrator (false when the pages are off).
bool Config_Is_Admin(uint8_t web_mode, unsigned slot);
// The change bit of slot on unit in any web mode but 2 (the administrator
// holds it): who may read a unit's door codes, which are secrets.
bool Config_Holds_Change(const UserTable& users, uint8_t web_mode, unsigned slot, unsigned unit);
// --- Unit page frame: the cooling device and module a page shows ---
// Devices of a cooling unit: four status slots each, at most ten.
inline unsigned Cooling_Device_Count(uint8_t sensor_count) {
  unsigned n = sensor_count / 4u;
  return n > COOLING_DEVICES_MAX ? COOLING_DEVICES_MAX : n;
}
// A stored device choice, or device 0 when no such device exists.
inline unsigned Cooling_Device_Shown(uint8_t device_select, uint8_t sensor_count) {
  return Cooling_Device_Ok(device_select, Cooling_Device_Count(sensor_count)) ? device_select : 0;
}
// A stored module choice, or module 0 when the unit has no such module.
inline unsigned Power_Module_Shown(uint8_t module_mask, uint8_t module_select) {
  return Power_Module_Ok(module_mask, module_select) ? module_select : 0;
}
