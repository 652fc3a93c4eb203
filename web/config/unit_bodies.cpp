// The unit page bodies whose items map straight to sensor slots: for each
// kind a table from sensor type to row printer, and the table from unit type
// to body.
#include <cstdint>

#include "common/segment.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/web_rights.h"
#include "web/config/config_parts.h"
#include "web/config/config_rows.h"
#include "web/config/config_state.h"
#include "web/config/unit_bodies.h"

namespace {

// Picks the row printer Print_Rows calls for a table entry. ROWS_POWER_CURRENT picks between two
// printers by the unit type; each other kind has one printer.
enum RowsKind : uint8_t {
  ROWS_ANALOG,
  ROWS_SCALED,
  ROWS_RAW,
  ROWS_STATE,
  ROWS_COOLING_DEVICE,
  ROWS_COOLING_SETPOINT,
  ROWS_LIQUID_SETPOINT,
  ROWS_POWER_CURRENT,
  ROWS_STRIP_CURRENT,
  ROWS_OUTLET,
};

// A type of DIGITAL_INPUTS stands for every type of digital_input_types.
constexpr uint16_t DIGITAL_INPUTS = 256;
// The sensor types an entry of DIGITAL_INPUTS matches in Type_Matches. A slot whose type is 256
// itself matches no such entry, since 256 is not in this list.
const uint8_t digital_input_types[] = {4, 6, 7, 8, 13, 14, 17, 19, 23, 33, 35, 36, 37};

// One entry of a kind's table: the sensor type it matches and how Print_Rows prints that slot's
// rows.
struct TypeRows {
  uint16_t type;
  RowsKind rows;
  uint8_t mode;       // analog kind or state mode
  uint8_t low_label;  // 1: the climate kinds' label of limit 3
  uint8_t delay;      // 1: limit 2 is a hold time
  const char* unit;   // null: the temperature texts
  // Read only when unit is set; with a null unit the temperature range text is shown instead.
  const char* range;
  // Print_Rows hands this back unchanged, and Print_Slot returns it as the body's result.
  uint8_t returns;    // 1: the rows hold an operate field
};

// A kind's table with its entry count, and the row count Print_Unused_Rows gets for a slot that no
// entry matches.
struct BodyRows {
  const TypeRows* list;
  unsigned count;
  unsigned unused_rows;
};

// The count comes from sizeof, so list must name an array, not a pointer: io_rows with seven
// entries gives count 7.
#define BODY_ROWS(list, unused) BodyRows{list, sizeof list / sizeof list[0], unused}

// No explicit type here is also in digital_input_types, so the order of entries changes no match.
// A type found nowhere in the table falls to the output check in Print_Io_Body.
const TypeRows io_rows[] = {
    {5, ROWS_ANALOG, 0, 0, 1, "Imp.", "0...500", 0},
    {10, ROWS_ANALOG, 0, 0, 0, nullptr, nullptr, 0},
    {11, ROWS_SCALED, 0, 0, 0, nullptr, nullptr, 0},
    {12, ROWS_ANALOG, 0, 0, 0, "% rH", "0...100% rH", 0},
    {18, ROWS_ANALOG, 0, 0, 0, "V", "0...255V", 0},
    {34, ROWS_ANALOG, 0, 0, 0, "%", "0...100%", 0},
    {DIGITAL_INPUTS, ROWS_STATE, 1, 0, 0, nullptr, nullptr, 0},
};

// Read only for the first CLIMATE_SENSORS sub-indices; from there on the climate body shows
// outputs.
const TypeRows climate_rows[] = {
    {DIGITAL_INPUTS, ROWS_STATE, 1, 0, 0, nullptr, nullptr, 0},
    {10, ROWS_ANALOG, 0, 1, 0, nullptr, nullptr, 0},
    {11, ROWS_ANALOG, 0, 0, 0, "%", "0...100%", 0},
    {12, ROWS_ANALOG, 0, 0, 0, "% rH", "0...100% rH", 0},
};

const TypeRows fan_control_rows[] = {
    {10, ROWS_ANALOG, 0, 1, 0, nullptr, nullptr, 0},
    {21, ROWS_STATE, 0, 0, 0, nullptr, nullptr, 0},
    {22, ROWS_STATE, 2, 0, 0, nullptr, nullptr, 0},
};

// Cooling_Posted_Slot also uses this table, to tell which slots print set-point rows and which
// print rows named by their slot.
const TypeRows cooling_rows[] = {
    {10, ROWS_ANALOG, 0, 0, 0, nullptr, nullptr, 0},
    {24, ROWS_STATE, 5, 0, 0, nullptr, nullptr, 0},
    {25, ROWS_STATE, 5, 0, 0, nullptr, nullptr, 0},
    {26, ROWS_COOLING_SETPOINT, 0, 0, 0, nullptr, nullptr, 0},
};

// Only the set-point entry has returns set, so among this kind's slots only a set-point slot makes
// the body return 1.
const TypeRows liquid_cooling_rows[] = {
    {10, ROWS_ANALOG, 0, 0, 0, nullptr, nullptr, 0},
    {27, ROWS_LIQUID_SETPOINT, 0, 0, 0, nullptr, nullptr, 1},
    {28, ROWS_STATE, 3, 0, 0, nullptr, nullptr, 0},
    {29, ROWS_STATE, 3, 0, 0, nullptr, nullptr, 0},
};

const TypeRows power_module_rows[] = {
    {30, ROWS_POWER_CURRENT, 0, 0, 0, nullptr, nullptr, 1},
    {31, ROWS_STATE, 8, 0, 0, nullptr, nullptr, 0},
    {32, ROWS_STATE, 4, 0, 0, nullptr, nullptr, 0},
};

const TypeRows power_strip_rows[] = {
    {30, ROWS_STRIP_CURRENT, 0, 0, 0, nullptr, nullptr, 0},
    {32, ROWS_STATE, 4, 0, 0, nullptr, nullptr, 0},
    {82, ROWS_OUTLET, 0, 0, 0, nullptr, nullptr, 1},
};

// The raw entry's unit is an empty text, not null, so its own range is shown rather than the
// temperature texts. Slots matching no entry print 14 unused rows here, against 12 for most kinds.
const TypeRows wireless_rows[] = {
    {100, ROWS_ANALOG, 6, 0, 0, nullptr, nullptr, 0},
    {101, ROWS_ANALOG, 6, 0, 0, nullptr, nullptr, 0},
    {102, ROWS_ANALOG, 6, 0, 0, "% rH", "0...100% rH", 0},
    {103, ROWS_STATE, 6, 0, 0, nullptr, nullptr, 0},
    {104, ROWS_STATE, 6, 0, 0, nullptr, nullptr, 0},
    {105, ROWS_STATE, 6, 0, 0, nullptr, nullptr, 0},
    {110, ROWS_STATE, 6, 0, 0, nullptr, nullptr, 0},
    {106, ROWS_RAW, 0, 0, 0, "", "0...1023", 0},
    {108, ROWS_COOLING_DEVICE, 0, 0, 0, nullptr, nullptr, 0},
    {111, ROWS_STATE, 7, 0, 0, nullptr, nullptr, 0},
};

// Compares exactly, except that DIGITAL_INPUTS stands for the whole list. Entry DIGITAL_INPUTS
// with type 13 matches; entry 10 with type 13 does not.
bool Type_Matches(uint16_t entry, unsigned type) {
  if (entry != DIGITAL_INPUTS) return entry == type;
  for (uint8_t t : digital_input_types) {
    if (t == type) return true;
  }
  return false;
}

// Scans in table order and returns the first matching entry. It returns null when none matches,
// which the callers print as unused rows.
const TypeRows* Find_Rows(const BodyRows& body, unsigned type) {
  for (unsigned i = 0; i < body.count; i++) {
    if (Type_Matches(body.list[i].type, type)) return &body.list[i];
  }
  return nullptr;
}

int Print_Rows(const TypeRows& r, unsigned u, unsigned s, int fresh) {
  // A null unit makes both texts the temperature ones, whatever range holds.
  const char* unit = r.unit ? r.unit : Temperature_Unit_Text();
  const char* range = r.unit ? r.range : Temperature_Range_Text();
  switch (r.rows) {
    case ROWS_ANALOG: Print_Analog_Rows(u, s, r.mode, r.low_label, r.delay, unit, range); break;
    case ROWS_SCALED: Print_Scaled_Rows(u, s); break;
    case ROWS_RAW: Print_Raw_Rows(u, s, r.low_label, unit, range); break;
    case ROWS_STATE: Print_State_Rows(u, s, r.mode); break;
    case ROWS_COOLING_DEVICE: Print_Cooling_Device_Rows(u, s); break;
    case ROWS_COOLING_SETPOINT: Print_Cooling_Setpoint_Rows(u, s); break;
    case ROWS_LIQUID_SETPOINT: Print_Liquid_Cooling_Setpoint_Rows(u, s); break;
    case ROWS_POWER_CURRENT:
      // The single-module kind has module currents, the others outlet groups.
      if (cgi_image.unit_config[u].unit_type == UNIT_TYPE_QEL_4) {
        Print_Module_Current_Rows(u, s, fresh);
      } else {
        Print_Outlet_Group_Rows(u, s, fresh);
      }
      break;
    case ROWS_STRIP_CURRENT: Print_Strip_Current_Rows(u, s); break;
    case ROWS_OUTLET: Print_Outlet_Rows(u, s, fresh); break;
  }
  // The entry's returns flag, whichever printer ran.
  return r.returns;
}

// The rows of slot s by its sensor type, or the unused rows.
int Print_Slot(const BodyRows& body, unsigned u, unsigned s, int fresh) {
  // Config_Slot_Ok bounds s before its type is read. A refused slot and a type with no entry both
  // end as the kind's unused rows and return 0.
  const TypeRows* r = Config_Slot_Ok(s) ? Find_Rows(body, Config_Slot_Type(u, s)) : nullptr;
  if (!r) {
    Print_Unused_Rows(u, s, body.unused_rows);
    return 0;
  }
  return Print_Rows(*r, u, s, fresh);
}

// Returns 0 for an index Config_Item_Ok refuses. 0 matches neither Io_Switchable nor
// CLIMATE_OUTPUT, so callers then show unused rows.
uint8_t Output_Type(unsigned u, unsigned i) { return Config_Item_Ok(i) ? cgi_image.unit_status[u].output_type[i] : 0; }

// Output types an I/O unit may switch from its page.
bool Io_Switchable(uint8_t type) { return type == 9 || type == 11 || type == 23 || type == 24; }

// The only output type a climate unit's page shows rows for.
constexpr uint8_t CLIMATE_OUTPUT = 7;
// Sub-indices below this are sensor slots; from here on, sub-index b shows output b - 2.
constexpr unsigned CLIMATE_SENSORS = 2;

// Channels of a power main unit by sub-index: V voltage, A current, - none.
struct ChannelTable {
  uint8_t unit_type;
  // Twelve channel letters and the terminating nul; Print_Power_Main_Body reads only indices below
  // 12.
  char kinds[13];
  uint8_t label_mode;
  int16_t current_range;  // text of the current channels' first range
};

// Unit types not listed here show only unused rows. For UNIT_TYPE_QEL_32, sub-index 1 reads '-'
// and shows as unused, while sub-index 4 reads 'A' and prints current rows.
const ChannelTable channel_tables[] = {
    {UNIT_TYPE_QEL_M, "VVVAAAVVVAAA", 0, 100},
    {UNIT_TYPE_QEL_32, "V--AAAV--AAA", 1, 100},
    {UNIT_TYPE_QEL_23, "VVVAAAVVVAAA", 0, 126},
};

// Unit type to body; the wireless kinds show their information view while page_state is set.
using UnitBody = int (*)(unsigned u, unsigned b, int fresh);

// These adapters give every body the UnitBody signature; bodies that take no fresh drop it.
int Io(unsigned u, unsigned b, int fresh) { return Print_Io_Body(u, b, fresh); }
int Access(unsigned u, unsigned b, int) { return Print_Access_Body(u, b); }
int Climate(unsigned u, unsigned b, int) { return Print_Climate_Body(u, b); }
int Fan_Control(unsigned u, unsigned b, int) { return Print_Fan_Control_Body(u, b); }
int Cooling(unsigned u, unsigned b, int) { return Print_Cooling_Body(u, b); }
int Liquid_Cooling(unsigned u, unsigned b, int) { return Print_Liquid_Cooling_Body(u, b); }
int Power_Module(unsigned u, unsigned b, int fresh) { return Print_Power_Module_Body(u, b, fresh); }
int Power_Main(unsigned u, unsigned b, int) { return Print_Power_Main_Body(u, b); }
int Power_Strip(unsigned u, unsigned b, int fresh) { return Print_Power_Strip_Body(u, b, fresh); }
int Wireless(unsigned u, unsigned b, int) {
  return Config_Info_View() ? Print_Wireless_Info_Body(u, b) : Print_Wireless_Body(u, b);
}

// Indexed by unit type, with 24 entries for types 0..23. A null entry, or a type past the end,
// makes Print_Unit_Body print nothing and return 0.
const UnitBody unit_bodies[] = {
    nullptr,      nullptr,     Io,          Access,      Climate,      Fan_Control,  Cooling,     Liquid_Cooling,
    Power_Module, Power_Module, Power_Main, Wireless,    Power_Module, Power_Module, nullptr,     nullptr,
    nullptr,      Power_Main,  Power_Strip, Power_Strip, Power_Strip,  Wireless,     Power_Module, Power_Main,
};

}  // namespace

// Only the low six bits of the CGI set request's device_select count; the higher bits are masked
// off before Cooling_Device_Shown sees them.
unsigned Cooling_Device(unsigned u) {
  return Cooling_Device_Shown(cgi_image.set_requests[u][SLOT_CGI].device_select & 0x3F,
                              cgi_image.unit_status[u].sensor_count);
}

int Cooling_Posted_Slot(unsigned u, unsigned b, unsigned item, int shown_slot) {
  const unsigned count = Cooling_Device_Count(cgi_image.unit_status[u].sensor_count);
  int slot = -1;
  // The condition makes the loop run device 0 even when the count is 0. Slot s is the device's
  // block of four plus b's low two bits: b = 6 on device 2 gives s = 10.
  for (unsigned d = 0; d < count || d == 0; d++) {
    const unsigned s = 4 * d + (b & 3);
    // When the page named a slot, every other slot is skipped, so at most that slot can match.
    if (shown_slot >= 0 && s != static_cast<unsigned>(shown_slot)) continue;
    // With b = 1 on device 1, slot 5 matches item 2 when its type is 26, and item 5 for the other
    // listed types.
    const TypeRows* r = Find_Rows(BODY_ROWS(cooling_rows, 12), Config_Slot_Type(u, s));
    // Unused rows print no item; the set-point rows name the device's first output.
    if (!r || item != (r->rows == ROWS_COOLING_SETPOINT ? 2 * d : s)) continue;
    // A second slot printing the same item makes the post ambiguous, so the result is -1 rather
    // than either slot.
    if (slot >= 0) return -1;
    slot = static_cast<int>(s);
  }
  return slot;
}

int Print_Io_Body(unsigned u, unsigned b, int fresh) {
  if (!Config_Slot_Ok(b)) {
    Print_Unused_Rows(u, b, 13);
    return 0;
  }
  // Set once b is bounded, before the kind of rows is known.
  current_item = static_cast<uint8_t>(b);
  const TypeRows* r = Find_Rows(BODY_ROWS(io_rows, 13), Config_Slot_Type(u, b));
  if (r) return Print_Rows(*r, u, b, fresh);
  // A switchable output's rows hold an operate field, so this branch returns 1.
  if (Io_Switchable(Output_Type(u, b))) {
    Print_Output_Rows(u, b, 1, fresh);
    return 1;
  }
  Print_Unused_Rows(u, b, 13);
  return 0;
}

int Print_Climate_Body(unsigned u, unsigned b) {
  if (b < CLIMATE_SENSORS) {
    current_item = static_cast<uint8_t>(b);
    return Print_Slot(BODY_ROWS(climate_rows, 12), u, b, 1);
  }
  // Sub-index 5, for example, shows output 3.
  const unsigned output = b - CLIMATE_SENSORS;
  // Config_Slot_Ok bounds b itself and Output_Type bounds the output index; both must pass.
  if (Config_Slot_Ok(b) && Output_Type(u, output) == CLIMATE_OUTPUT) {
    // current_item is the output index, while the rows are printed by sub-index b.
    current_item = static_cast<uint8_t>(output);
    Print_Output_Rows(u, b, 0, 1);
    return 1;
  }
  Print_Unused_Rows(u, b, 12);
  return 0;
}

int Print_Fan_Control_Body(unsigned u, unsigned b) {
  // Set before Print_Slot bounds b.
  current_item = static_cast<uint8_t>(b);
  return Print_Slot(BODY_ROWS(fan_control_rows, 12), u, b, 1);
}

int Print_Cooling_Body(unsigned u, unsigned b) {
  // Sub-index b picks one of the shown device's four slots: device 2 with b = 5 gives item 9.
  const unsigned item = 4 * Cooling_Device(u) + (b & 3);
  current_item = static_cast<uint8_t>(item);
  // The page carries the slot it showed, which the post hands back to Cooling_Posted_Slot as
  // shown_slot after device_select may have changed.
  Put_Hidden_Field(FIELD_SHOWN_SLOT, item);
  return Print_Slot(BODY_ROWS(cooling_rows, 12), u, item, 1);
}

int Print_Liquid_Cooling_Body(unsigned u, unsigned b) {
  // Sub-indices 5 and 4 print the unit's control and information rows instead of a sensor slot,
  // and return 0.
  if (b == 5) {
    Print_Liquid_Cooling_Control_Rows(u);
    return 0;
  }
  if (b == 4) {
    Print_Liquid_Cooling_Info_Rows(u);
    return 0;
  }
  return Print_Slot(BODY_ROWS(liquid_cooling_rows, 12), u, b, 1);
}

int Print_Power_Module_Body(unsigned u, unsigned b, int fresh) {
  return Print_Slot(BODY_ROWS(power_module_rows, 12), u, b, fresh);
}

int Print_Power_Main_Body(unsigned u, unsigned b) {
  const unsigned type = cgi_image.unit_config[u].unit_type;
  // The first table for the unit type decides; a unit type with no table falls through to unused
  // rows.
  for (const ChannelTable& t : channel_tables) {
    if (t.unit_type != type) continue;
    // A sub-index past the twelve channels reads as '-'.
    const char kind = b < sizeof t.kinds - 1 ? t.kinds[b] : '-';
    if (kind == 'V') {
      Print_Power_Channel_Rows(u, b, t.label_mode, 75, 160, "V", Get_Text(98), Get_Text(99));
      return 0;
    }
    if (kind == 'A') {
      // Current channels take their first range text from the table (100 or 126 by type); voltage
      // channels use fixed texts.
      Print_Power_Channel_Rows(u, b, t.label_mode, 77, 162, "A", Get_Text(t.current_range), Get_Text(101));
      return 0;
    }
    // A '-' channel stops the search, so it prints 11 unused rows too; every path here returns 0.
    break;
  }
  Print_Unused_Rows(u, b, 11);
  return 0;
}

int Print_Power_Strip_Body(unsigned u, unsigned b, int fresh) {
  return Print_Slot(BODY_ROWS(power_strip_rows, 12), u, b, fresh);
}

int Print_Wireless_Body(unsigned u, unsigned b) {
  current_item = static_cast<uint8_t>(b);
  return Print_Slot(BODY_ROWS(wireless_rows, 14), u, b, 1);
}

int Print_Unit_Body(unsigned u, unsigned b, int fresh) {
  // Config_Unit_Ok bounds u before unit_config is indexed; a refused unit prints nothing.
  if (!Config_Unit_Ok(u)) return 0;
  const unsigned type = cgi_image.unit_config[u].unit_type;
  // A type past the table or with a null entry returns 0 with nothing printed.
  if (type >= sizeof unit_bodies / sizeof unit_bodies[0] || !unit_bodies[type]) return 0;
  return unit_bodies[type](u, b, fresh);
}
