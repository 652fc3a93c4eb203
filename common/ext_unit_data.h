// ExtUnitData: what 32-sensor wireless units report about their sensors
// (registers, second values, two-bit settings, status words), plus the one
// request word per unit shared by the RFID controller protocol and the
// configuration pages. Written in place by unitbus; per-slot arrays of 32.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t EXT_REQUEST_CONTROLLER_RESET = 123;

#pragma pack(push, 1)
struct ExtUnitData {
  int32_t reg27[32];
  int32_t reg26[32];
  int32_t reg25[32];
  int32_t reg24[32];
  int32_t second_value[32];      // of a cooling-device sensor
  int32_t reg20[32];             // register value / 10
  int32_t reg21[32];             // register value / 10
  int32_t fifth_setting[32];     // the pages' own setting 0..19
  uint8_t reserved_1024[128];
  int32_t reg22[32];             // register value / 10
  int32_t reg23[32];             // register value / 10
  int32_t ext_request;           // 123: controller reset; 1 or 2: view mode of the pages
  int32_t reg28[32];
  uint8_t two_bit[32][20];       // bytes 0..7 from 0x29, 8..15 from 0x2A, 16..18 from 0x2B
  uint32_t status_word1[32];     // bits 0..15 register 0x38, 16..31 register 0x39
  uint32_t status_word2[32];     // bits 0..15 register 0x3A, 16..31 register 0x3B
  uint8_t reserved_2436[1024];
};
#pragma pack(pop)

static_assert(sizeof(ExtUnitData) == 3460);
static_assert(offsetof(ExtUnitData, reg26) == 128);
static_assert(offsetof(ExtUnitData, reg25) == 256);
static_assert(offsetof(ExtUnitData, reg24) == 384);
static_assert(offsetof(ExtUnitData, second_value) == 512);
static_assert(offsetof(ExtUnitData, reg20) == 640);
static_assert(offsetof(ExtUnitData, reg21) == 768);
static_assert(offsetof(ExtUnitData, fifth_setting) == 896);
static_assert(offsetof(ExtUnitData, reg22) == 1152);
static_assert(offsetof(ExtUnitData, reg23) == 1280);
static_assert(offsetof(ExtUnitData, ext_request) == 1408);
static_assert(offsetof(ExtUnitData, reg28) == 1412);
static_assert(offsetof(ExtUnitData, two_bit) == 1540);
static_assert(offsetof(ExtUnitData, status_word1) == 2180);
static_assert(offsetof(ExtUnitData, status_word2) == 2308);
