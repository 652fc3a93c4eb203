// Access code checks against the code list "/home/nrv/upload/access.nrv".
// The daemon's start-up probes the list (probe 1) to publish whether it
// exists; the checks of entered codes and card keys come with the door control.
#pragma once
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
