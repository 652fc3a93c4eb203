// The front panel: alarm relay and panel key ("/dev/alarm"), buzzer, the
// two-colour LED ("/dev/dualled") and the 24 V undervoltage input
// ("/dev/vcc24vlo"); and the status-change list, the ring of recent state
// changes that the pages show. The main loop polls the inputs once per pass
// (the loop's only waits) and drives the outputs just before its copy-out.
#pragma once
#include <cstdint>

// Summaries (set every pass by the summary step, read by Drive_Panel_Led).
extern uint8_t led_mode;     // 1 colour 0x200, 2 both, 3 colour 0x100, 7 cycling, other off
extern uint8_t relay_state;  // 1 relay on, 0 off
extern uint8_t buzzer_mode;  // 0 off, 1 short beep every period, 2 and 3 repeating

// The panel key as read on the last pass (1 pressed); the supply monitor's
// acknowledge and the unit detection's long press read it.
extern uint8_t panel_key;

// Status-change sources other than the units' own codes.
constexpr uint8_t STATUS_SOURCE_VOLTAGE = 9;

// Start-up: opens the four devices and reports the undervoltage input. A
// device that cannot be opened or read ends the program with status 1, so the
// result is always null (the start-up's failure text).
const char* Open_Panel_Devices();

// End of the main loop: closes the four devices.
void Close_Panel_Devices();

// Every pass: waits at most 500 us on each input, beeps on a key change, takes
// the panel key and reports a new undervoltage.
void Poll_Panel_Inputs();

// Every pass, before the copy-out: LED, relay, buzzer and the beep requests.
void Drive_Panel_Led();

// LED colour bits (0x100, 0x200, 0x300 both): 0 done, 1 the request failed.
int Led_Off(int bits);
int Led_On(int bits);  // switches both colours off first

// The short beep of a panel key: tone 512, length 50, one sound.
void Key_Beep();

// Adds an entry to the status-change ring of the working copy and marks it
// for publication.
void Add_Status_Change(uint8_t source, uint8_t index, uint8_t state);
