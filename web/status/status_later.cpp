/*
 * Gives empty bodies to the page-placing and page-showing functions. Each Place_ function returns
 * false and Vam_Post returns 0, while each Show_ and Print_ function returns at once, printing
 * nothing.
 */
#include "web/status/status_later.h"

// The parameters are unnamed, so the line, unit and slot passed in are left as they were.
bool Place_Cooling(PageLine&, unsigned, unsigned, unsigned) { return false; }
bool Place_Power(PageLine&, unsigned, unsigned, unsigned) { return false; }
bool Place_Vam(PageLine&, unsigned, unsigned, unsigned) { return false; }
bool Place_Supply(PageLine&, unsigned, unsigned, unsigned) { return false; }
bool Place_Wl32(PageLine&, unsigned, unsigned, unsigned) { return false; }

int Vam_Post(unsigned, unsigned) { return 0; }

void Show_Access_Unit(unsigned, unsigned) {}
void Show_Liquid_Cooling(unsigned, unsigned) {}
void Show_Cooling(unsigned, unsigned, unsigned) {}
void Show_Power_Main(unsigned, unsigned, unsigned) {}
void Show_Power_Modules(unsigned, unsigned) {}
void Show_Power_Modules_S(unsigned, unsigned, unsigned) {}
void Show_Supply_Units(unsigned) {}
void Show_Vam_Page(unsigned, unsigned, unsigned, unsigned) {}
void Print_Rack_Picture(unsigned, unsigned) {}
void Print_Tag_List(unsigned, unsigned) {}
void Show_Wl32_Page(unsigned, unsigned) {}
void Show_Wl32_Devices(unsigned, unsigned, unsigned) {}
