#include "daemon/monitor/monitor_placeholders.h"

void Update_Alarm_List_Bits(uint8_t, uint8_t) {}

void Evaluate_Combinations(uint8_t, uint8_t) {}
void Update_Active_Inputs() {}


uint8_t supply_recheck;

void Init_Voltage_States() {}
void Power_Monitor_Task() {}
uint8_t voltage_history_hold[6];
