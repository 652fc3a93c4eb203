#include "common/ip_address.h"

#include <cstddef>
#include <cstring>

int Check_Ip_Address(const char* text, bool accept_zero) {
  const size_t length = strnlen(text, 16);
  if (length < 7 || length > 15) return 0;
  int dots = 0;
  int digits = 0;  // of the current group
  int value = 0;
  int sum = 0;
  for (size_t i = 0; i < length; i++) {
    const char c = text[i];
    if (c == '.') {
      // Three dots already, a dot at the end, or an empty group.
      if (dots == 3 || i == length - 1 || digits == 0) return 0;
      dots++;
      sum += value;
      digits = 0;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 3) return 0;
      value = value * 10 + (c - '0');
      if (value > 255) return 0;
    } else {
      return 0;
    }
  }
  sum += value;
  return dots == 3 && (sum != 0 || accept_zero);
}
