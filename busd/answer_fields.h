// Reading fields of the line's received answer by payload position
// (position 0 is the first character after the letter), for the families
// whose answer tables count that way; busd/answer.h counts from the letter.
#pragma once
#include <cstdint>

#include "busd/answer.h"
#include "busd/bus_line.h"

// The characters at payload position p.
inline const uint8_t* Answer_At(const BusLine& b, int p) { return &b.rx_buffer[1 + p]; }
// Hex byte (two digits) at payload position p; 255 for a bad digit.
inline uint8_t Payload_Byte(const BusLine& b, int p) { return Answer_Byte(b, p + 1); }
// Hex word (four digits) at payload position p.
inline int32_t Payload_Word(const BusLine& b, int p) { return Answer_Word(b, p + 1); }
