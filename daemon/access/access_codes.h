// Access code checks against the code list "/home/nrv/upload/access.nrv".
// The daemon's start-up probes the list (probe 1) to publish whether it
// exists; the checks of entered codes and card keys come with the door control.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t ACCESS_NO_MATCH = 255;

// Reader slots of the two doors of an access unit.
constexpr int ACCESS_READER_DOOR_1 = 6;
constexpr int ACCESS_READER_DOOR_2 = 7;

// Standard code list. With probe 1: records in system_state whether the list
// exists and, in card mode, logs and clears a pending unmatched card key.
// Result: the permission value or ACCESS_NO_MATCH.
uint8_t Check_Access_Code(uint8_t unit, uint8_t reader_slot, uint8_t probe);

// The code list in the second line format (option access_ec). With probe 1:
// records whether the list exists and resets the reader's entered code.
void Check_Access_Code_Ec(uint8_t unit, uint8_t reader_slot, uint8_t probe);

// Appends a card key that matched nothing to the unknown-card log.
void Log_Unknown_Card();

// 1 when the entered code value matches one code text of the access table
// (text is width bytes, NUL-terminated or not): "a-b" a range (up to four
// digits after the dash, ends in either order), "a;b" or "a,b" two codes,
// else one code. A text without any digit is an unset code and matches
// nothing, not even 0.
int Code_Text_Matches(const char* text, size_t width, int value);
