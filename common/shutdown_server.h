// ShutdownServer: one server of a shut-down group (4 groups x 10, region
// shutdown_servers, server n of group g at 440g + 44n). The texts are
// NUL-terminated inside their room once the daemon has loaded them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SHUTDOWN_GROUPS = 4;
constexpr int SHUTDOWN_SERVERS_PER_GROUP = 10;
constexpr int SHUTDOWN_NAME_SIZE = 21;
constexpr int SHUTDOWN_ADDRESS_SIZE = 17;

#pragma pack(push, 1)
struct ShutdownServer {
  char name[SHUTDOWN_NAME_SIZE];        // "Server gg:nn" by default
  char address[SHUTDOWN_ADDRESS_SIZE];  // IPv4 address text
  uint16_t port;                        // 6003 by default
  uint8_t enabled;
  uint8_t byte_41;
  uint16_t delay;                       // seconds
};
#pragma pack(pop)

static_assert(sizeof(ShutdownServer) == 44);
static_assert(offsetof(ShutdownServer, name) == 0);
static_assert(offsetof(ShutdownServer, address) == 21);
static_assert(offsetof(ShutdownServer, port) == 38);
static_assert(offsetof(ShutdownServer, enabled) == 40);
static_assert(offsetof(ShutdownServer, byte_41) == 41);
static_assert(offsetof(ShutdownServer, delay) == 42);
