#include "daemon/monitor/monitor_placeholders.h"

#include "daemon/monitor/snmp_traps.h"

int Snmp_Init() { return 1; }
// Sends nothing and reports done, as for a disabled receiver.
int Send_Link_Trap(uint8_t, uint8_t) { return 1; }

void Init_Unit_Status() {}
void Units_Cycle() {}

void Init_Voltage_States() {}
void Power_Monitor_Task() {}

void Clear_Active_Alarm_List() {}
void Write_Event_Log_Text() {}
void Flush_Client_Events() {}
void Save_Event_Logs_Periodic() {}
void Save_Alarm_History_Periodic() {}
