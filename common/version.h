// Version registration shared by unitbus and the CGI programs: the banner on
// the console and the version text and build time in the program's client slot.
#pragma once
#include <cstddef>
#include <cstdint>

struct ProgramVersion {
  const char* program;   // name in the banner
  const char* version;   // e.g. "V2.93.01"
  uint32_t build_time;   // Unix seconds
  uint8_t slot;          // client slot of the program
  uint8_t banner;        // 1: Print_Version prints the banner (unitbus only)
};

// Formats the build time as ctime does in local time, without the line end,
// into date (at least 26 bytes); prints "\r<program>, Version: ..., Build Date: ...\r\n"
// when the program shows a banner. Returns date.
const char* Print_Version(const ProgramVersion& v, char* date, size_t size);

// Writes version text and build time into the program's client slot, in place.
void Publish_Version(const ProgramVersion& v);
