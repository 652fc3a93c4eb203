// Wireless base stations with 16 (type 11) and 32 (type 21) radio sensors:
// their requests, the evaluation of their answers into the bus image, the
// sensor details (UnitValues), what 32-sensor units report about their
// sensors (ExtUnitData, written in place) and the settings that the pages ask
// to send (WirelessSensorTable, read and cleared in place).
#pragma once
#include <array>
#include <cstdint>

// The units' sensor kind bytes to SensorTypeCode; 1 (no sensor) where not listed.
extern const std::array<uint8_t, 256> Wireless_Code_Table;

// Builds and writes one request: K, S, O, the 32-sensor "V" with its sensor
// number, and "W" with text (a firmware download's payload, sent unchanged;
// clears the download's answer flag). Every other letter goes through the
// general request builder. Returns the frame length.
int Wl_Build_Command(int l, uint8_t letter, const char* text);
// Evaluates one answer of a 16-sensor unit.
void Wl_Evaluate_Answer(int l);
// Evaluates one answer of a 32-sensor unit.
void Wl32_Evaluate_Answer(int l);
// Queues slot for a "W" "L" unless it is queued already or the queue is full.
void Wl_Queue_Slot(int l, uint8_t slot);
// Lowest slot of the unit whose settings are to be sent, else -1.
int Wl_Find_Request(int unit);
// Value of 1..8 hex digits of either case, 0 for more digits or a bad one;
// with is_signed and a first digit above 7 the value is sign-extended.
int32_t Hex_To_Long(const uint8_t* text, int digits, bool is_signed);
