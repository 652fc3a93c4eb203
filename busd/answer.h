// Reading an answer in the line's receive buffer, shared by the unit
// families: positions count from the answer letter (position 0), and the
// length is the one of letter, payload and the two checksum digits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "busd/bus_line.h"

// Hex byte at position p (255 for a bad digit); 16-bit word of two bytes.
uint8_t Answer_Byte(const BusLine& b, int p);
int32_t Answer_Word(const BusLine& b, int p);
// A sign character at p and a 16-bit magnitude after it: "+", "C" and "K"
// the magnitude, "-" its negative, "D" its bit 0, any other character 0.
int32_t Answer_Signed(const BusLine& b, int p);
// Copies the unit's 10-character text from position p, control bytes as
// spaces, NUL after it.
void Answer_Name(const BusLine& b, int p, char (&name)[11]);
// "Wrong datalen (at pos N): len" under the line's debug switch.
void Answer_Wrong_Length(int l, int pos);
// The handshake answer: status, and the command counts as answered.
void Answer_Done(int l, uint8_t status);
// The answers that the liquid-cooling, cooling and wireless families treat
// alike: "C" connects, "D", "c", "d" disconnect (both identify again), "k"
// and "s" end their jobs, "q" ends the query with q_status after taking
// serial and state. False when the letter is none of them.
bool Answer_Common(int l, uint8_t q_status);

// A unit's code and the system's code that it stands for.
struct CodePair {
  uint8_t from;
  uint8_t to;
};

// A 256-entry translation: the listed codes, 1 (nothing there) for every other.
template <size_t N>
constexpr std::array<uint8_t, 256> Build_Code_Table(const CodePair (&pairs)[N]) {
  std::array<uint8_t, 256> map{};
  for (uint8_t& m : map) m = 1;
  for (const CodePair& p : pairs) map[p.from] = p.to;
  return map;
}
