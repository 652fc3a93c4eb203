// AccessTable: the built-in door codes of the access units (region
// access_table, body of NRV.ACC). Each door of each unit has eight code texts
// ("5806-5808", a single code, or two codes split by ";" or ",") with a mode
// byte saying which of the door's two readers may use the code.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ACCESS_TABLE_UNITS = 4;
constexpr int ACCESS_TABLE_DOORS = 2;
constexpr int ACCESS_DOOR_CODES = 8;
constexpr int ACCESS_CODE_TEXT = 10;  // NUL-terminated inside the field

#pragma pack(push, 1)
struct AccessDoorCodes {
  char code_range[ACCESS_DOOR_CODES][ACCESS_CODE_TEXT];
  uint8_t mode[ACCESS_DOOR_CODES];  // bit 0 reader 1, bit 1 reader 2
};

struct AccessTable {
  AccessDoorCodes door[ACCESS_TABLE_UNITS][ACCESS_TABLE_DOORS];
};
#pragma pack(pop)

static_assert(sizeof(AccessDoorCodes) == 88);
static_assert(offsetof(AccessDoorCodes, code_range) == 0);
static_assert(offsetof(AccessDoorCodes, mode) == 80);
static_assert(sizeof(AccessTable) == 704);
static_assert(offsetof(AccessTable, door[1][0]) == 176);
static_assert(offsetof(AccessTable, door[0][1]) == 88);
static_assert(offsetof(AccessTable, door[3][1]) == 176 * 3 + 88);
