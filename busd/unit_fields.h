// The two fields of unit_config that unitbus reads. nrv_main's modules own
// that record; until its header carries the fields, they are read here by
// name at their fixed offsets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/segment.h"

constexpr size_t UNIT_CONFIG_UNIT_TYPE = 9;       // configured UnitType
constexpr size_t UNIT_CONFIG_MODULE_MASK = 7617;  // also the per-module time-out debug switch

static_assert(UNIT_CONFIG_MODULE_MASK < sizeof(UnitConfig));

inline uint8_t Unit_Config_Byte(const UnitConfig& c, size_t offset) {
  return reinterpret_cast<const uint8_t*>(&c)[offset];
}
