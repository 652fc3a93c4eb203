// BusCommand: what nrv_main asks of unitbus for one unit (the handshake
// command and the name, values and arguments that go with it).
#pragma once
#include <cstddef>
#include <cstdint>

// Handshake commands in BusCommand.handshake_command.
enum BusCommandCode : uint8_t {
  BUS_CMD_IDLE = 1,
  BUS_CMD_FETCH = 2,
  BUS_CMD_SEND_K = 3,
  BUS_CMD_SEND_OUTPUTS = 4,
  BUS_CMD_SEND_S = 5,
  BUS_CMD_SEND_Q = 6,
  BUS_CMD_QUERY = BUS_CMD_SEND_Q,
  BUS_CMD_SEND_R = 7,
};

#pragma pack(push, 1)
struct BusCommand {
  uint8_t handshake_command;     // BusCommandCode
  char name[11];                 // unit name to send, NUL-terminated
  uint8_t summary;               // sent with command 5
  uint8_t item_bytes[40];        // per output a configuration byte (request K)
  uint8_t reserved_53[3];
  int32_t values[40];
  int32_t values2[40];
  uint8_t value_flags[40];       // 1 signed value, 2 switch value, other: none
  uint8_t group;                 // module or group number of the values
  uint8_t r_argument;            // argument of command 7
  uint8_t reserved_418[2];
};
#pragma pack(pop)

static_assert(sizeof(BusCommand) == 420);
static_assert(offsetof(BusCommand, name) == 1);
static_assert(offsetof(BusCommand, summary) == 12);
static_assert(offsetof(BusCommand, item_bytes) == 13);
static_assert(offsetof(BusCommand, values) == 56);
static_assert(offsetof(BusCommand, values2) == 216);
static_assert(offsetof(BusCommand, value_flags) == 376);
static_assert(offsetof(BusCommand, group) == 416);
static_assert(offsetof(BusCommand, r_argument) == 417);
