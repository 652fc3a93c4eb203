// What the unit page shows per unit type: the tab count, the tab bar, the
// items per module of multi-module units and the sensor types whose tab
// gets the "info" button. One row per type; unknown types show no tabs.
#pragma once
#include <cstdint>

enum UnitTabBar : uint8_t {
  BAR_NONE,
  BAR_PLAIN,       // one big tab per slot from 0
  BAR_DEVICE,      // four big tabs of the cooling device shown
  BAR_LAST_TWO,    // six big tabs, the last two titled by texts
  BAR_MODULE_3,    // three big tabs of the module shown
  BAR_12,          // small tabs 0..11
  BAR_16,          // small tabs 0..15
  BAR_32,          // small tabs 0..31 in two rows
  BAR_MODULE_10,   // ten small tabs of the module shown
};

enum UnitButtons : uint8_t {
  BUTTONS_PLAIN,      // ok, reset
  BUTTONS_BY_SENSOR,  // ok, info (on the listed sensor types), reset
  BUTTONS_WIRELESS,   // ok, info, reset, and the program-mode or remove button
};

struct UnitLayout {
  uint8_t tabs;
  UnitTabBar bar;
  uint8_t module_step;     // items per module; 0 for single-module units
  UnitButtons buttons;
  uint8_t info_types[4];   // sensor types that show "info" (0 ends the list)
};

// The layout of a unit type (the empty layout for an unknown type).
const UnitLayout& Unit_Layout(unsigned unit_type);

// The "info" button on a tab whose slot has sensor_type.
bool Layout_Has_Info(const UnitLayout& layout, unsigned sensor_type);
