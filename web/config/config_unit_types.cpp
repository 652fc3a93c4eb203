/*
 * Maps each unit type number to the unit page's layout through a fixed table indexed by type,
 * falling back to an empty layout for types past the table. Empty rows mean zero tabs, BAR_NONE,
 * no module step and plain buttons, so those types get no tab bar or module selector.
 * Layout_Has_Info scans a layout's up-to-four info sensor types for the sensor type of the tab's
 * slot.
 */
#include "web/config/config_unit_types.h"

namespace {

// Must equal the number of table rows; a type at or past it gets no_layout.
constexpr unsigned TYPE_COUNT = 24;

// In each module layout module_step equals the bar's tab count (3 or 10), so sub / step in
// Select_Module and module * step in the tab bars pick the same slots.
const UnitLayout layouts[TYPE_COUNT] = {
    {},                                                  // 0 unknown
    {},                                                  // 1 none
    {4, BAR_PLAIN, 0, BUTTONS_BY_SENSOR, {10, 11, 12, 18}},  // 2 I/O
    {4, BAR_PLAIN, 0, BUTTONS_PLAIN, {}},                // 3 access
    {3, BAR_PLAIN, 0, BUTTONS_BY_SENSOR, {10}},          // 4 climate
    {3, BAR_PLAIN, 0, BUTTONS_PLAIN, {}},                // 5 fan control
    {4, BAR_DEVICE, 0, BUTTONS_PLAIN, {}},               // 6 cooling
    {4, BAR_LAST_TWO, 0, BUTTONS_PLAIN, {}},             // 7 liquid cooling
    {3, BAR_MODULE_3, 3, BUTTONS_PLAIN, {}},             // 8 power module
    {3, BAR_MODULE_3, 3, BUTTONS_BY_SENSOR, {30}},       // 9
    {12, BAR_12, 0, BUTTONS_PLAIN, {}},                  // 10 power main
    {8, BAR_16, 0, BUTTONS_WIRELESS, {}},                // 11 wireless 16
    {3, BAR_MODULE_3, 3, BUTTONS_BY_SENSOR, {30}},       // 12
    {3, BAR_MODULE_3, 3, BUTTONS_BY_SENSOR, {30}},       // 13
    {},                                                  // 14
    {},                                                  // 15 rack controller: redirected
    {},                                                  // 16
    {12, BAR_12, 0, BUTTONS_PLAIN, {}},                  // 17 power main
    {10, BAR_MODULE_10, 10, BUTTONS_BY_SENSOR, {82}},    // 18 power strip
    {10, BAR_MODULE_10, 10, BUTTONS_BY_SENSOR, {82}},    // 19
    {10, BAR_MODULE_10, 10, BUTTONS_BY_SENSOR, {82}},    // 20
    {8, BAR_32, 0, BUTTONS_WIRELESS, {}},                // 21 wireless 32
    {3, BAR_MODULE_3, 3, BUTTONS_BY_SENSOR, {30}},       // 22 power module
    {12, BAR_12, 0, BUTTONS_PLAIN, {}},                  // 23 power main
};

const UnitLayout no_layout = {};

}  // namespace

const UnitLayout& Unit_Layout(unsigned unit_type) { return unit_type < TYPE_COUNT ? layouts[unit_type] : no_layout; }

bool Layout_Has_Info(const UnitLayout& layout, unsigned sensor_type) {
  for (uint8_t t : layout.info_types) {
    // A zero ends the list early, and a full list of four simply ends with the array; because of
    // this check, sensor type 0 never matches.
    if (t == 0) break;
    if (t == sensor_type) return true;
  }
  return false;
}
