// A small decoder of SNMPv1 trap datagrams for the trap tests: the fields of
// the message and each binding as dotted identifier, type letter and value.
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
