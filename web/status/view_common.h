// What the views of the other unit kinds share: bounded reads of a slot of
// the working copies (a slot past the records reads as empty) and signed
// numbers in tenths.
#pragma once
#include <cstdint>

#include "web/status/status_template.h"

// MessageStatus of slot of a bus unit; 0 for a unit or slot out of range.
unsigned View_Status(unsigned unit, unsigned slot);

// Measured value of slot (UnitStatus +76 + 4 slot); 0 out of range.
int32_t View_Value(unsigned unit, unsigned slot);

// Current word of item (UnitStatus +3520 + 4 item); 0 out of range.
uint32_t View_Word(unsigned unit, unsigned item);

// Appends the escaped name of slot (UnitConfig +5153 + 21 slot); nothing out of range.
void Place_Slot_Name_Of(PageLine& line, unsigned unit, unsigned slot);

// Appends language text 240 + status.
void Place_Status_Name(PageLine& line, unsigned status);

// Appends a value in tenths as "123.4"; a negative value gets one sign and
// then its absolute value ("-0.5").
void Place_Tenths(PageLine& line, int32_t tenths);

// Rights on the rack and device pages: web mode 0 gives 1 to everybody; web
// mode 1 gives the administrator 2 and a user 0, 1 or 2 by his rights byte;
// other web modes 0.
unsigned View_Operate_Level(unsigned unit);
