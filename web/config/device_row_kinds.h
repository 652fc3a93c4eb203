// The row kinds the power and cooling rows of the unit page print:
// info, state, text, number and decimal rows, the type, name,
// message and combination rows of a slot, in the form's 3-column table.
// Kept in their own namespace: the sensor rows print the same kinds.
#pragma once
#include <cstdint>

namespace device_rows {

// Label and plain value on grey; a blank row has both empty.
void Info_Row(const char* label, const char* value);
void Blank_Rows(unsigned count, unsigned height = 25);
// A black line between blank rows of height 8 (or the given height).
void Line_Rows(unsigned blank_height);
// Label and value in colour.
void State_Row(const char* label, const char* colour, const char* value);
// Text input with the stored text (escaped, at most n bytes of it).
void Text_Row(unsigned field, const char* label, const char* text, unsigned n, unsigned size, unsigned maxlength);
// Number input "%d" (or "%u.%u" of tenths, signed) with unit and range.
void Number_Row(unsigned field, const char* label, int32_t value, unsigned size, unsigned maxlength,
                const char* unit_text, const char* range_text);
void Decimal_Row(unsigned field, const char* label, int32_t tenths, unsigned size, unsigned maxlength,
                 const char* unit_text, const char* range_text);
// Sensor type, name (p022) and message settings of slot s of unit u.
void Type_Row(unsigned u, unsigned s);
void Name_Row(unsigned u, unsigned s);
void Message_Block(unsigned u, unsigned s, bool with_delay);
// Button to the combination page of item (0-based), after an optional text.
void Combination_Row(unsigned u, unsigned item, const char* text);
// Colour and status word of slot s's message status.
const char* Slot_Colour(unsigned u, unsigned s);
const char* Slot_Word(unsigned u, unsigned s);
// The requesting user may switch outputs of unit u.
bool May_Operate(unsigned u);
// Module shown on a multi-module unit: module_select when its module is present, else 0.
unsigned Module_Select(unsigned u);

}  // namespace device_rows
