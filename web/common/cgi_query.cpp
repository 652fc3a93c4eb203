#include "web/common/cgi_query.h"

bool Cgi_Query_Fields(const char* text, const uint8_t* widths, int count, uint64_t* fields) {
  const char* p = text;
  for (int f = 0; f < count; f++) {
    uint64_t value = 0;
    for (int i = 0; i < widths[f]; i++, p++) {
      if (*p < '0' || *p > '9') return false;  // a NUL too: the text is short
      value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    fields[f] = value;
  }
  return *p == '\0';
}
