// HardwareInfo: the board record that the outside program of client slot 6
// fills (region hardware_info); it sets hwinfo_ready in its slot when done.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct HardwareInfo {
  uint32_t serial;            // printed as "%.5u"
  uint16_t hw_version;        // v/100 major, v%100 minor
  uint16_t manufacture_date;  // month*100 + (year - 2000)
  uint8_t reserved_8[20];
  uint8_t mac[6];             // Ethernet MAC address
  uint8_t reserved_34[30];
};
#pragma pack(pop)

static_assert(sizeof(HardwareInfo) == 64);
static_assert(offsetof(HardwareInfo, hw_version) == 4);
static_assert(offsetof(HardwareInfo, manufacture_date) == 6);
static_assert(offsetof(HardwareInfo, mac) == 28);
