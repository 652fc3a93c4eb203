// The region no record of the units owns: nrvlogin's table of failed logins
// at its start, nrv_main's mark that the record files are loaded at its end.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ReservedArea {
  uint8_t login_guard[5884];  // web/login/login_guard.h
  // The pid of the nrv_main that loaded the record files into this segment;
  // 0 from its start until they are loaded. Until then its start would
  // overwrite a change posted to the segment. Read and written in place.
  uint32_t records_loaded;
};
#pragma pack(pop)
static_assert(sizeof(ReservedArea) == 5888);
static_assert(offsetof(ReservedArea, records_loaded) == 5884);
