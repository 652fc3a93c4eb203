#include "daemon/monitor/monitor_placeholders.h"

#include "daemon/monitor/snmp_traps.h"

int Snmp_Init() { return 1; }
// Sends nothing and reports done, as for a disabled receiver.
int Send_Link_Trap(uint8_t, uint8_t) { return 1; }
int Send_Alarm_Trap(int, int, int) { return 1; }
// No schedule holds a receiver back.
uint8_t Schedule_Allows_Unit(uint8_t) { return 1; }

void Evaluate_Combinations(uint8_t, uint8_t) {}
void Update_Active_Inputs() {}


uint8_t supply_recheck;

void Init_Voltage_States() {}
void Power_Monitor_Task() {}
uint8_t voltage_history_hold[6];
