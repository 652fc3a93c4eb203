/*
 * Holds one flag, set by Ask_Reboot and taken (read and cleared) by Take_Reboot_Ask.
 */
#include "daemon/base/reboot_ask.h"

#include <cstdint>

namespace {

uint8_t reboot_asked;

}  // namespace

void Ask_Reboot() { reboot_asked = 1; }

int Take_Reboot_Ask() {
  const int asked = reboot_asked;
  reboot_asked = 0;
  return asked;
}
