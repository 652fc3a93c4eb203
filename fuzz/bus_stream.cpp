// The byte stream of one serial line into unitbus: the frame receiver, the
// answer evaluation of the family the unit type selects (every family), and,
// when asked, the poll engine around them.
//
// Input: [unit type][control][stream...]. The control byte gives the module
// (bits 0-1), the handshake command (bits 2-5) and whether the poll engine
// runs (bit 6). The stream is fed in pieces that each end with ETX, so every
// frame is received and evaluated on its own, as on the line.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "busd/bus_line.h"
#include "busd/dispatch.h"
#include "busd/frame.h"
#include "busd/poll.h"
#include "fuzz/fuzz_bus.h"
#include "fuzz/fuzz_target.h"

namespace {

int line_end[2];  // [0] unitbus's end, [1] the unit's end

void Drain_Requests() {
  char buf[1024];
  while (read(line_end[1], buf, sizeof buf) > 0) {
  }
}

void Unit_Sends(const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(line_end[1], data, size);
    if (n <= 0) {
      // The socket is full: let unitbus read what waits.
      Bus_Receive(0);
      continue;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

int Hex_Value(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A frame taken as an answer ends in two hex digits that are the XOR of the
// characters before them.
bool Checksum_Holds(const BusLine& b) {
  if (b.rx_count < 3) return false;
  const int n = b.rx_count - 2;
  uint8_t sum = 0;
  for (int i = 0; i < n; i++) sum ^= b.rx_buffer[i];
  const int high = Hex_Value(b.rx_buffer[n]);
  const int low = Hex_Value(b.rx_buffer[n + 1]);
  return high >= 0 && low >= 0 && (high << 4 | low) == sum;
}

bool Other_Units_Untouched() {
  static const BusStatus zero_status{};
  static const UnitValues zero_values{};
  for (int u = 1; u < UNIT_COUNT; u++) {
    if (memcmp(&bus_work.bus_status[u], &zero_status, sizeof zero_status) != 0) return false;
    if (memcmp(&bus_work.unit_values[u], &zero_values, sizeof zero_values) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz_Quiet_Console();
  Fuzz_Require(socketpair(AF_UNIX, SOCK_STREAM, 0, line_end) == 0, "socketpair");
  fcntl(line_end[0], F_SETFL, O_NONBLOCK);
  fcntl(line_end[1], F_SETFL, O_NONBLOCK);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Fuzz_Bus_Start();
  BusLine& b = Unitbus[0];
  b.fd = line_end[0];
  Drain_Requests();

  const uint8_t type = data[0];
  const uint8_t control = data[1];
  bus_work.bus_status[0].unit_type = type;
  b.identified = type != 0;
  b.module = control & 3;
  const bool engine = control & 0x40;
  bus_work.bus_command[0].handshake_command = static_cast<uint8_t>((control >> 2) & 15);

  const uint8_t* p = data + 2;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t* etx = static_cast<const uint8_t*>(memchr(p, ETX, static_cast<size_t>(end - p)));
    const uint8_t* piece_end = etx ? etx + 1 : end;
    if (!engine) Bus_Arm_Line(0);
    Unit_Sends(p, static_cast<size_t>(piece_end - p));
    if (engine) {
      ms_counter = ms_counter + 20;
      Bus_Poll_Unit(0);
    } else {
      Bus_Receive(0);
      if (b.answer_complete) {
        Fuzz_Require(Checksum_Holds(b), "an answer's checksum is two hex digits of its XOR");
        Bus_Evaluate_Answer(0);
        b.answer_complete = 0;
      }
    }
    Drain_Requests();
    Fuzz_Require(b.rx_count <= RX_KEEP, "rx_count within the kept characters");
    Fuzz_Require(b.rx_buffer[RX_KEEP] == 0 && b.rx_buffer[RX_KEEP + 1] == 0, "rx_buffer ends in two NULs");
    Fuzz_Require(b.module <= 3, "module 0..3");
    p = piece_end;
  }
  // Whatever a piece left unread.
  Bus_Receive(0);
  Fuzz_Require(Other_Units_Untouched(), "line 0 writes only its own unit");
  return 0;
}
