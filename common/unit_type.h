// UnitType: the one-byte unit kind that unitbus identifies (BusStatus +1) and
// that every program uses to pick handlers, defaults, pages and templates.
#pragma once
#include <cstdint>

enum UnitType : uint8_t {
  UNIT_TYPE_UNKNOWN = 0,         // line not identified
  UNIT_TYPE_NONE = 1,            // no unit
  UNIT_TYPE_IO = 2,
  UNIT_TYPE_ACCESS = 3,          // two doors
  UNIT_TYPE_CLIMATE = 4,
  UNIT_TYPE_FAN_CONTROL = 5,
  UNIT_TYPE_COOLING = 6,
  UNIT_TYPE_LIQUID_COOLING = 7,
  UNIT_TYPE_QEL_4 = 8,           // power modules 8, 9, 12, 13, 22
  UNIT_TYPE_QEL_8 = 9,
  UNIT_TYPE_QEL_M = 10,          // power main units 10, 17, 23
  UNIT_TYPE_WIRELESS_16 = 11,
  UNIT_TYPE_QEL_S = 12,
  UNIT_TYPE_QEL_6 = 13,
  UNIT_TYPE_RESERVED_14 = 14,
  UNIT_TYPE_VAM = 15,            // rack RFID controller
  UNIT_TYPE_RESERVED_16 = 16,
  UNIT_TYPE_QEL_32 = 17,
  UNIT_TYPE_QEL_8X = 18,         // power strips 18, 19, 20
  UNIT_TYPE_QEL_SX = 19,
  UNIT_TYPE_QEL_6X = 20,
  UNIT_TYPE_WIRELESS_32 = 21,
  UNIT_TYPE_QEL_SB = 22,
  UNIT_TYPE_QEL_23 = 23,
};

// The power modules (8, 9, 12, 13, 22) and the power strips (18, 19, 20).
inline bool Is_Power_Module_Type(uint8_t type) {
  return type == UNIT_TYPE_QEL_4 || type == UNIT_TYPE_QEL_8 || type == UNIT_TYPE_QEL_S || type == UNIT_TYPE_QEL_6 ||
         type == UNIT_TYPE_QEL_SB;
}
inline bool Is_Power_Strip_Type(uint8_t type) {
  return type == UNIT_TYPE_QEL_8X || type == UNIT_TYPE_QEL_SX || type == UNIT_TYPE_QEL_6X;
}
