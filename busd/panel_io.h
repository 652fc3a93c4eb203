// The board devices that unitbus drives: the per-line LEDs on "/dev/dualled"
// and the RS-485 line switch on "/dev/sw_rs485".
#pragma once
#include <cstdint>

// LED blink phase: ticks modulo 32, first half 0..15.
extern uint8_t tick_count;
// LED word last written; 0xFFFE forces the first write.
extern uint32_t led_last;

// The start: blink phase 0, the first LED word written whatever it is, no
// failure reported yet, no start of the switch owed.
void Panel_Io_Init();

// The LED word for the unit states of the working copy (before the colour swap of line 0).
uint32_t Leds_Word();
// Writes the LED word when it changed; a missing device is reported once.
void Leds_Update();

// The switch bits to toggle so that each line's bit is set for an unidentified
// or multi-module unit and clear otherwise: at start (or a start that could
// not be written yet) for every line, later for each line whose type changed.
uint16_t Rs485_Change_Word(uint16_t switch_word, int start);
// Sets each line's RS-485 bit for an unidentified or multi-module unit and
// clears it for every other type; a toggle that failed is tried again.
void Rs485_Switch_Update(int start);
