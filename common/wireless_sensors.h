// WirelessSensorTable: settings that the configuration pages ask unitbus to
// send to the radio sensors of a 32-sensor wireless unit; read and cleared in
// place by unitbus.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct WirelessSensorTable {
  uint8_t program_request;       // 1 asks for "W" "P"
  uint8_t reserved_1[3];
  int32_t settings_request[32];  // non-zero while the slot's settings are to be sent
  int32_t reg20[32];             // requested register values, sent "%04X"
  int32_t reg21[32];
  int32_t fifth_setting[32];     // never sent
  uint8_t reserved_516[128];
  int32_t reg22[32];
  int32_t reg23[32];
  uint8_t two_bit[32][20];       // bytes 0..18 values 0..3, sent packed
  uint8_t reserved_1540[1024];
};
#pragma pack(pop)

static_assert(sizeof(WirelessSensorTable) == 2564);
static_assert(offsetof(WirelessSensorTable, settings_request) == 4);
static_assert(offsetof(WirelessSensorTable, reg20) == 132);
static_assert(offsetof(WirelessSensorTable, reg21) == 260);
static_assert(offsetof(WirelessSensorTable, fifth_setting) == 388);
static_assert(offsetof(WirelessSensorTable, reg22) == 644);
static_assert(offsetof(WirelessSensorTable, reg23) == 772);
static_assert(offsetof(WirelessSensorTable, two_bit) == 900);
