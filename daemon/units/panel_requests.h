// Beeps that the door work asks of the front panel: set by the access checks
// and the door control, served and cleared by the panel once per main-loop
// pass (Drive_Panel_Led).
#pragma once
#include <cstdint>

extern uint8_t door_open_beep;  // access granted: tone 512, length 1000, one sound
extern uint8_t code_beep;       // first key of a code: tone 512, length 50, one sound
