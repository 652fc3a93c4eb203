#include "daemon/monitor/monitor_placeholders.h"

void Update_Alarm_List_Bits(uint8_t, uint8_t) {}
