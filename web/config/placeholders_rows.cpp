// Stand-ins until the sensor rows and unit bodies land: no rows.
#include "web/config/config_parts.h"

void Print_Analog_Rows(unsigned, unsigned, unsigned, unsigned, int, const char*, const char*) {}
void Print_Scaled_Rows(unsigned, unsigned) {}
void Print_Raw_Rows(unsigned, unsigned, unsigned, const char*, const char*) {}
void Print_State_Rows(unsigned, unsigned, unsigned) {}
void Print_Output_Rows(unsigned, unsigned, int, int) {}
void Print_Cooling_Device_Rows(unsigned, unsigned) {}
void Print_Unused_Rows(unsigned, unsigned, unsigned) {}
int Print_Unit_Body(unsigned, unsigned, int) { return 0; }
