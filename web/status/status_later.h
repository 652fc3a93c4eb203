// Views of the cooling, access, power, supply, rack-inventory and wireless-32
// units, and their placeholder handlers (third to sixth in the chain, and the
// wireless-32 one asked last).
#pragma once
#include <cstddef>
#include <cstdint>

#include "web/status/status_template.h"

bool Place_Cooling(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Power(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Vam(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Supply(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Wl32(PageLine& line, unsigned code, unsigned unit, unsigned index);

// Applies the rack-inventory form of pages 172 (rack_form: the rack texts)
// and 174 (a height unit's details); 1 when a height-unit or clear request
// was stored.
int Vam_Post(unsigned unit, unsigned height_unit, bool rack_form);

// Module and outlet the power placeholders are printed for.
extern unsigned current_module;  // 0..3
extern unsigned current_outlet;  // 0..7, set by codes 1570..1577

void Show_Access_Unit(unsigned page, unsigned unit);
void Show_Liquid_Cooling(unsigned page, unsigned unit);
// Index above 15 selects cooling device index & 15 (the master when it does not exist).
void Show_Cooling(unsigned page, unsigned unit, unsigned index);
void Show_Power_Main(unsigned page, unsigned unit, unsigned variant);
// The module pages of types 8, 9, 13, 18, 19 and 20 by the unit's type.
void Show_Power_Modules(unsigned page, unsigned unit);
// Types 12 (variant 0) and 22 (variant 1).
void Show_Power_Modules_S(unsigned page, unsigned unit, unsigned variant);
void Show_Supply_Units(unsigned page);
// The rack pages by kind (0 main, 1 texts, 2 detail, 4 next detail, 5 picture or list, 9 wait).
void Show_Vam_Page(unsigned kind, unsigned unit, unsigned height_unit, unsigned read_first);
void Print_Rack_Picture(unsigned unit, unsigned height_unit);
void Print_Tag_List(unsigned unit, unsigned height_unit);
void Show_Wl32_Page(unsigned page, unsigned unit);
void Show_Wl32_Devices(unsigned kind, unsigned unit, unsigned sensor);
// The 32 sensor links, the selected one marked.
void Print_Wl32_Grid(unsigned unit, unsigned selected);
// v tenths as "21.5 &deg;C"; a negative value as "- 0.5 &deg;C".
void Format_Tenths(char* text, size_t room, int32_t v, const char* unit_word);
