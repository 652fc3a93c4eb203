/*
 * Turns a program's build time into a local-time date text, printing the console banner when
 * asked, and copies the version text and build time into the program's client slot of the shared
 * segment.
 */
#include "common/version.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/shm.h"

const char* Print_Version(const ProgramVersion& v, char* date, size_t size) {
  if (size == 0) return date;
  time_t t = static_cast<time_t>(v.build_time);
  char text[32];
  struct tm local;
  if (localtime_r(&t, &local) == nullptr || strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local) == 0) {
    text[0] = '\0';
  }
  snprintf(date, size, "%s", text);
  if (v.banner) printf("\r%s, Version: %s, Build Date: %s\r\n", v.program, v.version, date);
  return date;
}

void Publish_Version(const ProgramVersion& v) {
  ClientSlot& slot = shared_segment->client_slots[v.slot];
  // The zeroed buffer and the copy of one byte less keep the slot's version NUL-terminated even
  // for a longer text.
  char text[sizeof slot.version] = {};
  strncpy(text, v.version, sizeof text - 1);
  memcpy(slot.version, text, sizeof text);
  slot.build_time = v.build_time;
}
