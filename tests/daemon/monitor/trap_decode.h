// A small decoder of SNMPv1 trap datagrams for the trap tests: the fields of
// the message and each binding as dotted identifier, type letter and value;
// and a receiver on the board's port 162 that hands out what arrives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedBinding {
  std::string name;   // dotted
  char type;          // 's' octet string, 'i' integer, '?' other
  std::string value;  // text, or the integer in decimal
  bool operator==(const DecodedBinding&) const = default;
};

struct DecodedTrap {
  long version = -1;
  std::string community;
  std::string enterprise;
  std::string agent;  // dotted quad
  long generic = -1;
  long specific = -1;
  long time = -1;
  std::vector<DecodedBinding> bindings;
};

// False when the bytes are no well-formed v1 trap.
bool Decode_Trap(const uint8_t* data, size_t size, DecodedTrap& out);

// A socket bound to the board's 127.0.0.1:162 (a trap receiver's address in
// the tests) for as long as it lives.
class TrapListener {
 public:
  TrapListener();
  ~TrapListener();
  TrapListener(const TrapListener&) = delete;
  TrapListener& operator=(const TrapListener&) = delete;
  // Empty when bound, else why not.
  const std::string& Fault() const { return fault; }
  // The next datagram within wait_ms, decoded (a datagram that is no trap
  // fails the test); false when none came.
  bool Receive(DecodedTrap& trap, int wait_ms = 2000);

 private:
  int fd = -1;
  std::string fault;
};
