/*
 * Builds and reads the simulator's frames. Sim_Frame wraps a body in STX, the body, its XOR as two
 * hex digits, and ETX. Sim_Rx_Byte collects bytes into a SimRx one at a time, and at ETX checks
 * overflow, length and checksum before returning the body. The remaining helpers escape frames for
 * the log and read number words.
 */
#include "sim/unitsim/sim_frame.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

uint8_t Sim_Xor(const std::string& text) {
  uint8_t x = 0;
  for (char c : text) x ^= static_cast<uint8_t>(c);
  return x;
}

std::string Sim_Hex(uint32_t value, int digits, bool lower) {
  static const char upper_digits[] = "0123456789ABCDEF";
  static const char lower_digits[] = "0123456789abcdef";
  const char* set = lower ? lower_digits : upper_digits;
  std::string out(static_cast<size_t>(digits), '0');
  // Digits fill from the right, and bits beyond the width are dropped, so Sim_Hex(0x1234, 2) gives
  // "34".
  for (int i = digits - 1; i >= 0; i--) {
    out[static_cast<size_t>(i)] = set[value & 0xF];
    value >>= 4;
  }
  return out;
}

// Lower-case letters give -1, so lower-case hex never reads as a value.
static int Hex_Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

long Sim_Hex_Value(const std::string& text, size_t pos, int n) {
  if (pos + static_cast<size_t>(n) > text.size()) return -1;
  long v = 0;
  for (int i = 0; i < n; i++) {
    int d = Hex_Digit(text[pos + static_cast<size_t>(i)]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

std::string Sim_Frame(const std::string& body, bool lower) {
  std::string f;
  f.reserve(body.size() + 4);
  f += SIM_STX;
  f += body;
  f += Sim_Hex(Sim_Xor(body), 2, lower);
  f += SIM_ETX;
  return f;
}

SimRxResult Sim_Rx_Byte(SimRx* rx, char c, std::string* body) {
  if (c == SIM_STX) {
    rx->text.clear();
    rx->receiving = true;
    rx->overflow = false;
    return SIM_RX_NONE;
  }
  if (!rx->receiving) return SIM_RX_NONE;
  if (c != SIM_ETX) {
    // Excess bytes are dropped but the frame still runs to ETX, so it ends as SIM_RX_OVERLONG
    // instead of splitting.
    if (rx->text.size() < SIM_RX_MAX) rx->text += c;
    else rx->overflow = true;
    return SIM_RX_NONE;
  }
  rx->receiving = false;
  *body = rx->text;
  if (rx->overflow) return SIM_RX_OVERLONG;
  if (rx->text.size() < 3) return SIM_RX_SHORT;
  // The last two characters are the checksum: for "I0148", n is 3 and the XOR of "I01", 0x48, must
  // equal 0x48.
  size_t n = rx->text.size() - 2;
  long sum = Sim_Hex_Value(rx->text, n, 2);
  if (sum < 0 || sum != Sim_Xor(rx->text.substr(0, n))) return SIM_RX_BAD_CHECKSUM;
  body->resize(n);
  return SIM_RX_FRAME;
}

std::string Sim_Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // Backslash is escaped too, so a literal "\x" in the text cannot pass for an escaped byte.
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    }
  }
  return out;
}

bool Sim_Number(const std::string& w, long lo, long hi, long* out) {
  if (w.empty()) return false;
  const char* s = w.c_str();
  int base = 10;
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
    s += 2;
    base = 16;
  }
  char* end;
  errno = 0;
  long v = strtol(s, &end, base);
  // errno catches overflow, end == s catches no digits, and *end catches trailing text, such as
  // the bare "0x" read as decimal.
  if (errno || end == s || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}
