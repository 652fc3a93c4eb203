// VamRequest: requests of the daemon and the status pages to a rack RFID
// controller; unitbus reads only the flag word, in place.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t VAM_REQ_LED_ON = 0x10000000;
constexpr uint32_t VAM_REQ_LED_OFF = 0x08000000;
constexpr uint32_t VAM_REQ_U = 0x80000000;  // bit 31 asks for request "U"

#pragma pack(push, 1)
struct VamRequest {
  uint32_t flags;
  uint8_t raw[784];
};
#pragma pack(pop)

static_assert(sizeof(VamRequest) == 788);
static_assert(offsetof(VamRequest, raw) == 4);
