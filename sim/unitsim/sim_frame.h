// The unit simulator's own frame codec: STX, letter, upper-case hex payload,
// XOR of letter and payload as two hex digits, ETX. Kept apart from unitbus's
// codec on purpose: a fault in one shows up against the other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr char SIM_STX = 0x02;
constexpr char SIM_ETX = 0x03;

// Longest request body the simulated unit keeps; more is dropped and the frame
// is refused (no request of the master comes near it).
constexpr size_t SIM_RX_MAX = 600;

// XOR of the characters.
uint8_t Sim_Xor(const std::string& text);

// Hex digits of value, upper case ("%.*X"), or lower case for the lower-hex fault.
std::string Sim_Hex(uint32_t value, int digits, bool lower = false);

// Value of n upper-case hex digits at text[pos]; -1 when the text is short or
// any character is not 0-9 or A-F.
long Sim_Hex_Value(const std::string& text, size_t pos, int n);

// A whole frame around body (letter and payload): STX, body, checksum, ETX.
std::string Sim_Frame(const std::string& body, bool lower = false);

enum SimRxResult : uint8_t {
  SIM_RX_NONE,          // the byte was taken, no frame ended
  SIM_RX_FRAME,         // a frame with a correct checksum ended; body holds letter and payload
  SIM_RX_BAD_CHECKSUM,  // a frame ended whose checksum does not match (or is no hex)
  SIM_RX_SHORT,         // ETX with fewer than three characters after STX
  SIM_RX_OVERLONG,      // ETX of a frame that outgrew SIM_RX_MAX
};

// Receiver of one line: STX (re)starts a frame, ETX ends it, bytes outside a
// frame are ignored.
struct SimRx {
  std::string text;  // characters since STX
  bool receiving = false;
  bool overflow = false;
};

// Feeds one byte. At the end of a frame, body gets the received characters
// without the checksum (for SIM_RX_FRAME) or all of them (otherwise).
SimRxResult Sim_Rx_Byte(SimRx* rx, char c, std::string* body);

// The text of a frame for the request log: printable characters as they are,
// others as \xNN.
std::string Sim_Printable(const std::string& text);

// A number word of a scenario line or command: decimal, or hex after "0x",
// within lo..hi.
bool Sim_Number(const std::string& w, long lo, long hi, long* out);
