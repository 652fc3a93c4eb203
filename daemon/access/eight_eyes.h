// Several persons together: with option access_eight_eyes the doors of a
// unit pair (units 1-2, units 3-4) open only when all four readers of the
// pair gave a code within the time window; with option eight_eyes_se four
// single built-in codes of the pair, registered by the code check, open all
// four doors when they pair up by their code texts.
#pragma once
#include <cstdint>

// Collects the granted codes of the unit's two readers (door code states 1
// or 2; 3 an invalid code ends the round): 1 once the pair is complete.
uint8_t Eight_Eyes_Check(uint8_t unit, uint8_t door1_state, uint8_t door2_state);

// Registers a single built-in code entered at the door (option eight_eyes_se).
void Eight_Eyes_Se_Register(uint8_t unit, uint8_t door, uint16_t code, uint8_t text_index, uint8_t reader_slot);

// The pairs' registered codes: opens all four doors of a pair whose codes
// pair up, or forgets them after the window.
void Eight_Eyes_Se_Check();

// Forgets the four registered codes of pair q.
void Eight_Eyes_Reset(uint8_t pair);

// Back to the process-start state (tests).
void Reset_Eight_Eyes();
