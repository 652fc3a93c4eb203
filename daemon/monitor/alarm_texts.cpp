/*
 * Builds the texts of alarm messages: a unit message or supply voltage as unit name, numbers,
 * message name, state text and a value suffix; a unit state or the overall state as one line; and
 * a bit item of a liquid-cooling status word with its own reading. Build_Message_Text and
 * Build_Item_Text combine the name helpers with the value builders. The value builders find the
 * slot's sensor type in value_formats and format degrees, percent, volts or tenths from it. Every
 * value is read from nrv_work when the text is built, so a text shows the state at that moment.
 * State texts are text-table entries at a base plus the state number.
 */
#include "daemon/monitor/alarm_texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/alarm_entry.h"
#include "common/temperature.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/base/shared_copy.h"

namespace {

// Six voltages: two supply units of three inputs each, picked by index / 3.
constexpr uint8_t VOLTAGE_COUNT = 6;

// How a sensor's value is shown behind its message.
enum ValueKind : uint8_t {
  VALUE_NONE,
  VALUE_TEMPERATURE,      // " (23°C)"
  VALUE_WITH_UNIT_TEXT,   // " (12 mbar)": the slot's configured unit text
  VALUE_PERCENT,          // " (45 %)"
  VALUE_VOLTS,            // " (230 V)"
  VALUE_AMPS,             // " (12.5 A)": tenths
  VALUE_AMPS_OF_PREVIOUS, // the current of the slot before (its switch shares it)
};

struct ValueFormat {
  uint8_t first_type, last_type;
  ValueKind kind;
};

// The first range that holds the type wins. Types in no range get VALUE_NONE; only power main
// units and access units then add a value of their own.
const ValueFormat value_formats[] = {
    {10, 10, VALUE_TEMPERATURE},      {48, 55, VALUE_TEMPERATURE},  {100, 101, VALUE_TEMPERATURE},
    {108, 108, VALUE_TEMPERATURE},    {11, 11, VALUE_WITH_UNIT_TEXT}, {106, 106, VALUE_WITH_UNIT_TEXT},
    {12, 12, VALUE_PERCENT},          {102, 102, VALUE_PERCENT},    {34, 34, VALUE_PERCENT},
    {18, 18, VALUE_VOLTS},            {30, 30, VALUE_AMPS},         {82, 82, VALUE_AMPS},
    {31, 31, VALUE_AMPS_OF_PREVIOUS},
};

// Power main units report voltage (type 75) and current (type 77) of each
// channel in slots of their own; the message shows the channel's slot.
constexpr uint8_t SLOT_TYPE_MAIN_VOLTS = 75;
constexpr uint8_t SLOT_TYPE_MAIN_AMPS = 77;

ValueKind Value_Kind(uint8_t sensor_type) {
  for (const ValueFormat& f : value_formats)
    if (sensor_type >= f.first_type && sensor_type <= f.last_type) return f.kind;
  return VALUE_NONE;
}

bool Is_Power_Main_Unit(uint8_t unit_type) {
  return unit_type == UNIT_TYPE_QEL_M || unit_type == UNIT_TYPE_QEL_32 || unit_type == UNIT_TYPE_QEL_23;
}

// A temperature_unit of 1 picks Fahrenheit, any other value Celsius. The literal is split because
// a hex escape would otherwise take the following F or C as one more hex digit.
const char* Degree_Text() { return nrv_work.general_settings.temperature_unit == 1 ? "\xB0" "F" : "\xB0" "C"; }

// " (12.5 A)" from tenths, the sign in front of the whole number only.
void Print_Tenths(char* out, size_t room, int32_t value, const char* unit) {
  // Widening to 64 bits lets INT32_MIN be negated without overflow. Writing the sign separately
  // keeps it for small values: -5 gives " (-0.5 A)", where -5 / 10 alone would print 0.
  int64_t v = value;
  int64_t magnitude = v < 0 ? -v : v;
  snprintf(out, room, " (%s%lld.%lld %s)", v < 0 ? "-" : "", static_cast<long long>(magnitude / 10),
           static_cast<long long>(magnitude % 10), unit);
}

// The slot a power main unit's channel message shows; -1 beyond the slots.
int Main_Unit_Slot(uint8_t index) {
  // Channels 0..5 map to the odd slots 3, 5, ... 13. Channel 6 maps to 27 and channel 7 to 29. Any
  // slot not below UNIT_SENSORS gives -1.
  int s = index < 6 ? 2 * (index + 1) + 1 : 2 * (index + 1) + 13;
  return s < UNIT_SENSORS ? s : -1;
}

// " (42)", or " (code)" for a code that gave no user number.
void Print_Door_User(char* out, size_t room, int32_t user) {
  // DOOR_USER_CODE marks a code that matched no user number.
  if (user == DOOR_USER_CODE) {
    snprintf(out, room, " (code)");
  } else {
    snprintf(out, room, " (%d)", user);
  }
}

void Build_Unit_Value_Text(char* out, size_t room, uint8_t unit, uint8_t index) {
  // With an index beyond the sensor slots, out keeps what the caller put there (a single space
  // from Build_Value_Text).
  if (index >= UNIT_SENSORS) return;
  const UnitConfig& config = nrv_work.unit_config[unit];
  const UnitStatus& status = nrv_work.unit_status[unit];
  const int32_t value = status.sensor_value[index];
  switch (Value_Kind(config.sensor_type[index])) {
    case VALUE_TEMPERATURE:
      snprintf(out, room, " (%d%s)", Quarter_Deg_To_Display(value, nrv_work.general_settings), Degree_Text());
      return;
    case VALUE_WITH_UNIT_TEXT: {
      // One byte more than the configured field leaves room for a terminator even when the unit
      // text fills its whole width.
      char unit_text[sizeof config.unit_text[0] + 1];
      Copy_Field(unit_text, sizeof unit_text, config.unit_text[index], sizeof config.unit_text[0]);
      snprintf(out, room, " (%d %s)", value, unit_text);
      return;
    }
    case VALUE_PERCENT:
      snprintf(out, room, " (%d %%)", value);
      return;
    case VALUE_VOLTS:
      snprintf(out, room, " (%d V)", value);
      return;
    case VALUE_AMPS:
      Print_Tenths(out, room, value, "A");
      return;
    case VALUE_AMPS_OF_PREVIOUS:
      // Slot 0 has no slot before it, so nothing is added.
      if (index > 0) Print_Tenths(out, room, status.sensor_value[index - 1], "A");
      return;
    case VALUE_NONE:
      break;
  }
  // This point is reached only for types without a format. Power main units show the reading of
  // the channel's own voltage or current slot; access units show the door user.
  if (Is_Power_Main_Unit(config.unit_type)) {
    int s = Main_Unit_Slot(index);
    if (s < 0) return;
    if (config.sensor_type[s] == SLOT_TYPE_MAIN_VOLTS) Print_Tenths(out, room, status.sensor_value[s], "V");
    if (config.sensor_type[s] == SLOT_TYPE_MAIN_AMPS) Print_Tenths(out, room, status.sensor_value[s], "A");
  } else if (config.unit_type == UNIT_TYPE_ACCESS) {
    // The user whose code opened the door, while the dispatch reports it.
    if (index == 1 && status.dispatch_flag_a) Print_Door_User(out, room, door_user[unit][0]);
    if (index == 3 && status.dispatch_flag_b) Print_Door_User(out, room, door_user[unit][1]);
  }
}

// Bit items of the liquid-cooling unit's status words: the slot each shows.
enum ItemKind : uint8_t { ITEM_NONE, ITEM_FAN, ITEM_FLOW, ITEM_TEMPERATURE };

struct ItemFormat {
  ItemKind kind;
  int slot;
};

// Items come from the bit position plus 11 per status word, so 0..21. Item 3 shows fan slot 7,
// item 12 temperature slot 14, and item 22 slot 15. Items 8, 9 and 17..19 have no value.
ItemFormat Item_Format(uint8_t item) {
  if (item <= 7) return {ITEM_FAN, item + 4};
  if (item == 10) return {ITEM_FLOW, 24};
  if (item >= 11 && item <= 14) return {ITEM_TEMPERATURE, 2 * (item - 11) + 12};
  if (item == 15 || item == 16) return {ITEM_TEMPERATURE, item + 7};
  if (item == 20) return {ITEM_TEMPERATURE, 0};
  if (item >= 21 && item <= 24) return {ITEM_TEMPERATURE, 2 * (item - 21) + 13};
  return {ITEM_NONE, 0};
}

// Highest raw temperature a liquid-cooling sensor reports; above it the
// sensor is missing.
constexpr int32_t ITEM_TEMPERATURE_MAX = 240;

void Build_Item_Value_Text(char* out, size_t room, uint8_t unit, uint8_t item) {
  out[0] = '\0';
  ItemFormat f = Item_Format(item);
  if (f.kind == ITEM_NONE) return;
  const int32_t value = nrv_work.unit_status[unit].sensor_value[f.slot];
  switch (f.kind) {
    case ITEM_FAN:
      snprintf(out, room, "(%d 1/min)", value);
      break;
    case ITEM_FLOW:
      snprintf(out, room, "(%d l/min)", value);
      break;
    case ITEM_TEMPERATURE:
      // A raw value of 241 or more prints as "(-- °C)" instead of a temperature.
      if (value <= ITEM_TEMPERATURE_MAX)
        snprintf(out, room, "(%d %s)", Quarter_Deg_To_Display(value, nrv_work.general_settings), Degree_Text());
      else
        snprintf(out, room, "(-- %s)", Degree_Text());
      break;
    case ITEM_NONE:
      break;
  }
}

}  // namespace

// Starts as a single space so the caller always gets a valid text. A non-unit source with an index
// below VOLTAGE_COUNT shows that supply voltage in whole volts.
void Build_Value_Text(char* out, size_t room, uint8_t source, uint8_t index) {
  snprintf(out, room, " ");
  if (source < UNIT_COUNT) {
    Build_Unit_Value_Text(out, room, source, index);
  } else if (index < VOLTAGE_COUNT) {
    snprintf(out, room, " (%d V)", nrv_work.system_state.voltage[index]);
  }
}

void Source_Unit_Name(char* out, size_t room, uint8_t source, uint8_t index) {
  out[0] = '\0';
  if (source < UNIT_COUNT) {
    const UnitStatus& s = nrv_work.unit_status[source];
    Copy_Field(out, room, s.name, sizeof s.name);
  } else if (source == ALARM_SOURCE_VOLTAGE && index < VOLTAGE_COUNT) {
    const GeneralSettings& gs = nrv_work.general_settings;
    // Indexes 0..2 take the first supply's name, 3..5 the second.
    Copy_Field(out, room, gs.supply_name[index / 3], sizeof gs.supply_name[0]);
  }
}

void Source_Message_Name(char* out, size_t room, uint8_t source, uint8_t index) {
  out[0] = '\0';
  if (source < UNIT_COUNT && index < CONFIG_MESSAGES) {
    const UnitConfig& c = nrv_work.unit_config[source];
    Copy_Field(out, room, c.message_text[index], sizeof c.message_text[0]);
  } else if (source == ALARM_SOURCE_VOLTAGE && index < VOLTAGE_COUNT) {
    const GeneralSettings& gs = nrv_work.general_settings;
    Copy_Field(out, room, gs.voltage_input_name[index], sizeof gs.voltage_input_name[0]);
  }
}

int Source_Unit_Number(uint8_t source, uint8_t index) {
  // Units are numbered source + 1. Voltage indexes 0..2 give 5 and 3..5 give 6.
  return source == ALARM_SOURCE_VOLTAGE ? index / 3 + 5 : source + 1;
}

const char* Status_Text(uint8_t source, uint8_t status) {
  // Voltages have their own state texts; every other source uses the history state texts, offset
  // by the status number.
  return Get_Text((source == ALARM_SOURCE_VOLTAGE ? TEXT_VOLTAGE_STATE : TEXT_HISTORY_STATE) + status);
}

const char* Severity_Text(uint8_t severity) { return Get_Text(TEXT_SEVERITY + severity); }

void Build_Message_Text(char* out, size_t room, uint8_t source, uint8_t index, uint8_t status) {
  out[0] = '\0';
  char name[NAME_TEXT_SIZE];
  char message[NAME_TEXT_SIZE];
  char value[VALUE_TEXT_SIZE];
  if (source < UNIT_COUNT || source == ALARM_SOURCE_VOLTAGE) {
    Source_Unit_Name(name, sizeof name, source, index);
    Source_Message_Name(message, sizeof message, source, index);
    Build_Value_Text(value, sizeof value, source, index);
    // A unit message shows the state it stands in now.
    uint8_t shown = status;
    // For a message within UNIT_MESSAGES, the unit's current state replaces the status passed in,
    // so the text may show a newer state than the change being recorded.
    if (source < UNIT_COUNT && index < UNIT_MESSAGES) shown = nrv_work.unit_status[source].message_status[index];
    // The second number is the message number from 1 for a unit, or the supply input 1..3 for a
    // voltage. Voltage index 4 therefore gives "[06|02]".
    unsigned number = source < UNIT_COUNT ? index + 1u : index % 3u + 1u;
    snprintf(out, room, "%s[%.2u|%.2u], %s: %s%s ", name, static_cast<unsigned>(Source_Unit_Number(source, index)),
             number, message, Status_Text(source, shown), value);
  } else if (source >= ALARM_SOURCE_UNIT_STATE && source < ALARM_SOURCE_UNIT_STATE + UNIT_COUNT) {
    Source_Unit_Name(name, sizeof name, static_cast<uint8_t>(source - ALARM_SOURCE_UNIT_STATE), 0);
    // Subtracting 3 gives the unit number from 1: unit-state source 4 shows as "[01]".
    snprintf(out, room, "%s[%.2u], %s ", name, source - 3u, Get_Text(TEXT_UNIT_STATE + status));
  } else if (source == ALARM_SOURCE_SYSTEM) {
    snprintf(out, room, "NRV-LX, %s", Get_Text(TEXT_OVERALL_STATE + status));
  }
}

void Build_Item_Text(char* out, size_t room, uint8_t unit, uint8_t index, uint8_t item, uint8_t severity) {
  out[0] = '\0';
  if (unit >= UNIT_COUNT) return;
  char name[NAME_TEXT_SIZE];
  char value[VALUE_TEXT_SIZE];
  Source_Unit_Name(name, sizeof name, unit, index);
  Build_Item_Value_Text(value, sizeof value, unit, item);
  // Items above 10 skip five table entries, so item 11 takes text TEXT_ITEM_NAME + 16.
  int item_text = TEXT_ITEM_NAME + item + (item > 10 ? 5 : 0);
  // The unit and the message are shown counting from 1, so unit 0, message 2 gives "[01|03]".
  snprintf(out, room, "%s[%.2u|%.2u], %s: %s %s", name, unit + 1u, index + 1u, Get_Text(item_text),
           Severity_Text(severity), value);
}
