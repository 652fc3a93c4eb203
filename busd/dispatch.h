// Dispatch of requests and answers to the protocol family of a line's
// identified unit type.
#pragma once
#include <cstdint>

struct BusFamily {
  int (*build)(int l, uint8_t letter);  // builds, writes, arms; frame length
  void (*evaluate)(int l);              // evaluates Cmd and rx_buffer; clears awaiting_answer
};

// The family of a unit type; the standard protocol for every type without one.
const BusFamily& Bus_Family(uint8_t unit_type);

// Cyclic requests: controllers through their own builder, the 32-sensor
// wireless "V" through the wireless builder, all else as plain requests.
int Bus_Send_Cyclic(int l, uint8_t letter);
// The family builder of the identified type.
int Bus_Send_Typed(int l, uint8_t letter);
// The family evaluator of the identified type, with the debug lines around it.
void Bus_Evaluate_Answer(int l);
