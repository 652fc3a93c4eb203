// The weekly schedules' gates on what a unit's work may do: while a schedule
// is active, its action code holds back a message or a door's lock action.
// The clock evaluates the schedules; the messages and the door control ask.
#pragma once
#include <cstdint>

// 0 while an active weekly schedule suppresses the message (action codes
// 21..24, bit code - 21 of the message's schedule mask), else 1.
uint8_t Schedule_Allows_Message(uint8_t unit, uint8_t message);
// 0 while an active schedule has action code 2 * unit + door, else 1.
uint8_t Schedule_Allows_Door_A(uint8_t unit, uint8_t door);
// 0 while an active schedule has action code 8 + 2 * unit + door, else 1.
uint8_t Schedule_Allows_Door_B(uint8_t unit, uint8_t door);
