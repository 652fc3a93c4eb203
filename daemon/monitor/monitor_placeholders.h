// Steps of unit monitoring that the daemon's start-up, main loop and
// slow-task rotation call before their modules are built. Each stands in
// under its real name and does the least its caller needs: nothing is sent,
// written or started. The module that brings the real function deletes its
// line here.
#pragma once
#include <cstdint>

// SNMP library set-up: 1. (Send_Link_Trap of snmp_traps.h stands in here too.)
int Snmp_Init();

// Unit status records at start-up and the unit cycle of every pass.
void Init_Unit_Status();
void Units_Cycle();

// Supply monitor: start-up states and the slow task.
void Init_Voltage_States();
void Power_Monitor_Task();

// Alarm list, event log and their periodic saves.
void Clear_Active_Alarm_List();
void Write_Event_Log_Text();
void Flush_Client_Events();
void Save_Event_Logs_Periodic();
void Save_Alarm_History_Periodic();
