// The parts of the request processor, called in this order by
// Process_Client_Requests.
#pragma once
#include <cstdint>

// The request bytes of one client slot (0..8), in their fixed order, then the
// firmware downloads that ended.
void Take_Slot_Requests(uint8_t slot);

// Only the requests of one slot that hand a table over to be saved (access
// codes, combinations, users): at the daemon's end.
void Take_Slot_Saves(uint8_t slot);

// First pass: the watched network settings as they stand now (the DHCP byte
// and the three passwords start as never seen).
void Remember_Watched_Settings();
// Every pass: each watched setting that changed since it was last seen is
// remembered and acted on.
void Check_Watched_Settings();
