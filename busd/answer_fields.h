// Reading fields of the line's received answer by payload position
// (position 0 is the first character after the letter). A digit that is no
// upper-case hex digit reads as 255 in its byte, as Hex_To_Byte gives it.
#pragma once
#include <cstdint>

#include "busd/bus_line.h"
#include "busd/frame.h"

// The characters at payload position p.
inline const uint8_t* Answer_At(const BusLine& b, int p) { return &b.rx_buffer[1 + p]; }
// Hex byte (two digits) at p.
inline uint8_t Answer_Byte(const BusLine& b, int p) { return Hex_To_Byte(Answer_At(b, p)); }
// Hex word (four digits) at p.
inline int32_t Answer_Word(const BusLine& b, int p) {
  return Answer_Byte(b, p) << 8 | Answer_Byte(b, p + 2);
}
