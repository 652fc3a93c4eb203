// Texts of the alarm list, the history and the exports: the value text by
// sensor type, the message text by source, and the names and state words the
// exports print. Every text is built bounded into the caller's buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/text_format.h"
#include "common/text_numbers.h"

constexpr size_t VALUE_TEXT_SIZE = 50;
constexpr size_t MESSAGE_TEXT_SIZE = 256;
constexpr size_t NAME_TEXT_SIZE = 48;

// Language texts of the alarm texts (message states: TEXT_HISTORY_STATE).
constexpr int TEXT_ITEM_NAME = 1800;      // + bit item (items above 10: + 5 more)
constexpr int TEXT_VOLTAGE_STATE = 1950;  // + voltage state
constexpr int TEXT_UNIT_STATE = 2500;     // + UnitState
constexpr int TEXT_OVERALL_STATE = 2510;  // + overall state
constexpr int TEXT_SEVERITY = 2530;       // + severity

// " (23°C)", " (12.5 A)", ...: the value behind a message text; " " when
// nothing applies. Source 0..3 by the sensor type of slot index, source 4 and
// above the supply voltage of index.
void Build_Value_Text(char* out, size_t room, uint8_t source, uint8_t index);

// The text of an alarm entry: "<unit>[<unit nr>|<msg nr>], <message>: <state><value> "
// for units and voltages, "<unit>[<nr>], <state> " for unit states,
// "NRV-LX, <state>" for the overall state, "" for other sources.
void Build_Message_Text(char* out, size_t room, uint8_t source, uint8_t index, uint8_t status);

// The text of a bit item of a bit-word message of a unit.
void Build_Item_Text(char* out, size_t room, uint8_t unit, uint8_t index, uint8_t item, uint8_t severity);

// Names the exports print for an entry of source 0..3 or 9: the unit's (or
// supply unit's) name, the message's (or voltage's) name; "" elsewhere.
void Source_Unit_Name(char* out, size_t room, uint8_t source, uint8_t index);
void Source_Message_Name(char* out, size_t room, uint8_t source, uint8_t index);
// Unit number shown: unit + 1, or index / 3 + 5 for a supply voltage.
int Source_Unit_Number(uint8_t source, uint8_t index);
// The state word of a unit message or a voltage.
const char* Status_Text(uint8_t source, uint8_t status);
const char* Severity_Text(uint8_t severity);

