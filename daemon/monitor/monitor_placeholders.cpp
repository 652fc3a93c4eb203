#include "daemon/monitor/monitor_placeholders.h"

#include "daemon/monitor/snmp_traps.h"

int Snmp_Init() { return 1; }
// Sends nothing and reports done, as for a disabled receiver.
int Send_Link_Trap(uint8_t, uint8_t) { return 1; }
int Send_Alarm_Trap(int, int, int) { return 1; }
// No schedule holds a receiver back.
uint8_t Schedule_Allows_Unit(uint8_t) { return 1; }

void Update_Alarm_List_Bits(uint8_t, uint8_t) {}
