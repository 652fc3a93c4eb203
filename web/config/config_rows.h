// The rows of one item on the unit page: the row kinds (hidden field, info,
// state, text, number, combination), the groups that several items share
// (type, value, battery and name rows, the message block) and the fixed
// number fields. Labels, units and ranges are HTML already (language texts
// or literals); names and texts from the records are escaped and bounded
// here. Every index is checked by the caller: u < 4, s < 60, item < 40.
#pragma once
#include <cstdint>

// Temperature unit and range texts by the Fahrenheit flag ("&deg;F", "-22...212&deg;F" or Celsius).
const char* Temperature_Unit_Text();
const char* Temperature_Range_Text();

// Slot s of unit u holds a fan-control unit's switching threshold (its
// limit p024). The unit keeps it within FAN_THRESHOLD_MIN...MAX, and the
// limits above (p023) and below (p025) keep their order with it: the range
// texts of those three fields, and the ranges of limit field n in quarter
// degrees (lo and hi narrowed, other fields left alone).
bool Fan_Threshold_Slot(unsigned u, unsigned s);
const char* Fan_Threshold_Range_Text(unsigned field);
void Narrow_Fan_Threshold_Range(unsigned field, int32_t& lo, int32_t& hi);

// 1 while the unit page shows its information view (page_state of the CGI slot, in place).
bool Config_Info_View();

// SensorTypeCode of slot s of unit u; 0 for a unit or slot out of range.
unsigned Config_Slot_Type(unsigned u, unsigned s);

// "#rrggbb" of message status m.
const char* Config_Status_Colour(unsigned status);

// --- Row kinds ---
// <input type=hidden name="pNNN" value="%u">.
void Put_Hidden_Field(unsigned field, unsigned value);
// Label and plain value on grey; Put_Blank_Rows prints n rows with both cells empty.
void Put_Info_Row(const char* label, const char* value);
void Put_Blank_Rows(unsigned n);
// Label and a value in colour.
void Put_State_Row(const char* label, const char* colour, const char* value);
// Text input of at most n bytes of text (escaped), size/maxlength size, a small suffix.
void Put_Text_Row(const char* label, unsigned field, const char* text, unsigned n, unsigned size,
                  const char* suffix);
// Number input "%d" with its unit in bold and "[range label: range]".
void Put_Number_Row(const char* label, unsigned field, int32_t value, unsigned size, const char* unit,
                    const char* range);
// The same with the value "%u.%u" (whole and tenths).
void Put_Decimal_Row(const char* label, unsigned field, unsigned whole, unsigned tenths, unsigned size,
                     const char* unit, const char* range);
// Button "combi" to the combination page of item (from 0) of unit u after
// the leading HTML; without an item (NO_ITEM) the leading HTML alone.
void Put_Combination_Row(unsigned u, unsigned item, const char* leading);

// --- Fixed number fields ---
enum NumberFieldId : uint8_t {
  FIELD_OUTPUT_TIME,   // p032
  FIELD_DOOR_TIME,     // p039
  FIELD_DELAY,         // p038
  FIELD_HYSTERESIS,    // p3004
  FIELD_SCALE_LOW,     // p3002
  FIELD_SCALE_HIGH,    // p3003
  FIELD_DEVICE_ST,     // p2302
  FIELD_DEVICE_FI,     // p2303
  FIELD_DEVICE_H1,     // p2306
  FIELD_DEVICE_H2,     // p2307
};
// The number row of a fixed field with value.
void Put_Number_Field(NumberFieldId id, int32_t value);

// --- Shared groups ---
// Info row: label text 1025, value text 300 + the slot's sensor type.
void Put_Type_Row(unsigned u, unsigned s);
// State row, label text 30, in the slot's colour: "value unit [status word]".
void Put_Value_Row(unsigned u, unsigned s, int32_t value, const char* unit_text);
// State row, label text 32: "OK" or "Low" by the slot's battery level.
void Put_Battery_Row(unsigned u, unsigned s);
// Text row p022 with the slot's name.
void Put_Name_Row(unsigned u, unsigned s);

// Items of the message block, in the order printed.
enum MessageRows : uint8_t {
  MSG_DELAY = 1,       // p038
  MSG_RELAY = 2,       // p026
  MSG_BUZZER = 4,      // p027
  MSG_LATCH = 8,       // p028
  MSG_TARGETS = 16,    // p029
  MSG_SCHEDULE = 32,   // p030
  MSG_TEXT_A = 64,     // p031
  MSG_TEXT_B = 128,    // p037
};
constexpr uint8_t MSG_BLOCK = 0xFE;                      // all but the delay
constexpr uint8_t MSG_BLOCK_DELAY = 0xFF;
constexpr uint8_t MSG_TARGETS_TEXTS = MSG_TARGETS | MSG_SCHEDULE | MSG_TEXT_A | MSG_TEXT_B;
// The rows of the message block of slot s that rows selects.
void Put_Message_Block(unsigned u, unsigned s, uint8_t rows);

// p3004 and p3005 of the information view, the offset shown by the slot's type
// (temperatures in display degrees; other types with unit_text).
void Put_Offset_Rows(unsigned u, unsigned s, const char* unit_text);
