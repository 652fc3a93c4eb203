// Views of the cooling, power, supply, rack-inventory and wireless-32 units,
// and their placeholders. Until those views exist these print nothing and
// know no placeholder, so their pages stay empty rather than wrong.
#pragma once
#include "web/status/status_template.h"

bool Place_Cooling(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Power(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Vam(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Supply(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Wl32(PageLine& line, unsigned code, unsigned unit, unsigned index);

// Applies the rack-inventory form of pages 172 and 174; 1 when a request was stored.
int Vam_Post(unsigned unit, unsigned height_unit);

void Show_Access_Unit(unsigned page, unsigned unit);
void Show_Liquid_Cooling(unsigned page, unsigned unit);
void Show_Cooling(unsigned page, unsigned unit, unsigned index);
void Show_Power_Main(unsigned page, unsigned unit, unsigned variant);
void Show_Power_Modules(unsigned page, unsigned unit);
void Show_Power_Modules_S(unsigned page, unsigned unit, unsigned variant);
void Show_Supply_Units(unsigned page);
void Show_Vam_Page(unsigned kind, unsigned unit, unsigned height_unit, unsigned read_first);
void Print_Rack_Picture(unsigned unit, unsigned height_unit);
void Print_Tag_List(unsigned unit, unsigned height_unit);
void Show_Wl32_Page(unsigned page, unsigned unit);
void Show_Wl32_Devices(unsigned kind, unsigned unit, unsigned sensor);
