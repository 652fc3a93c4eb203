// Steps of unit monitoring that the daemon's start-up, main loop and
// slow-task rotation call before their modules are built. Each stands in
// under its real name and does the least its caller needs: nothing is sent,
// written or started. The module that brings the real function deletes its
// line here.
#pragma once
#include <cstdint>

// Alarm list of the bit-word messages (liquid cooling, messages 2 and 3): entries bit by bit.
void Update_Alarm_List_Bits(uint8_t unit, uint8_t index);

