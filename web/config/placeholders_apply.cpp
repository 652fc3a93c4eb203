// Stand-ins until the unit form applier and the power and cooling rows land:
// those items show as unused.
#include "web/config/config_parts.h"

// Prints the unit page's power and cooling rows as unused rows. Seven of the row printers hand
// their unit and slot to Print_Unused_Rows with a count of 12. The two liquid-cooling info and
// control printers pass the fixed slots 4 and 5 instead. The module selector and device list print
// nothing, and the device header returns 0.
void Print_Module_Selector(unsigned, unsigned, unsigned) {}
void Print_Module_Current_Rows(unsigned u, unsigned s, int) { Print_Unused_Rows(u, s, 12); }
void Print_Outlet_Group_Rows(unsigned u, unsigned s, int) { Print_Unused_Rows(u, s, 12); }
void Print_Power_Channel_Rows(unsigned u, unsigned b, unsigned, unsigned, unsigned, const char*, const char*,
                              const char*) {
  Print_Unused_Rows(u, b, 12);
}
void Print_Strip_Current_Rows(unsigned u, unsigned s) { Print_Unused_Rows(u, s, 12); }
void Print_Outlet_Rows(unsigned u, unsigned s, int) { Print_Unused_Rows(u, s, 12); }
int Print_Device_Header(unsigned, unsigned) { return 0; }
void Print_Device_List(unsigned, unsigned, const uint8_t*) {}
void Print_Cooling_Setpoint_Rows(unsigned u, unsigned s) { Print_Unused_Rows(u, s, 12); }
void Print_Liquid_Cooling_Setpoint_Rows(unsigned u, unsigned s) { Print_Unused_Rows(u, s, 12); }
void Print_Liquid_Cooling_Info_Rows(unsigned u) { Print_Unused_Rows(u, 4, 12); }
void Print_Liquid_Cooling_Control_Rows(unsigned u) { Print_Unused_Rows(u, 5, 12); }
