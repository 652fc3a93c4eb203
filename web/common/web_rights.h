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
