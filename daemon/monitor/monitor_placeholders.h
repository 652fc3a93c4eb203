// Steps of unit monitoring that the daemon's start-up, main loop and
// slow-task rotation call before their modules are built. Each stands in
// under its real name and does the least its caller needs: nothing is sent,
// written or started. The module that brings the real function deletes its
// line here.
#pragma once
#include <cstdint>

// SNMP library set-up: 1. (Send_Link_Trap of snmp_traps.h stands in here too.)
int Snmp_Init();

// Combinations of a changed message and the active-input list.
void Evaluate_Combinations(uint8_t source_unit, uint8_t source_index);
void Update_Active_Inputs();

// Set by unit detection: the supply monitor evaluates its units again.
extern uint8_t supply_recheck;

// Supply monitor: start-up states and the slow task.
void Init_Voltage_States();
void Power_Monitor_Task();
// Supply monitor's per-voltage flag that, with the fourth voltage-trap switch
// (GeneralSettings +35) off, keeps a voltage change out of the alarm history:
// stands in as 0 for all six, so every voltage change is recorded.
extern uint8_t voltage_history_hold[6];
