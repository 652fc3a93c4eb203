/*
 * Fills the system state's text fields for the daemon version, the kernel release and the board's
 * hardware data, and publishes the daemon's version in its slot. Publish_Daemon_Version clears
 * hardware_info_done and tries Read_Hardware_Info once. That read returns early until the
 * hardware-info slot shows ready and the region copy succeeds, so a later call can finish it. Each
 * field written sets state_dirty.
 */
#include "daemon/main/version_banner.h"

#include <cstdio>
#include <cstring>
#include <sys/utsname.h>

#include "common/shm.h"
#include "common/shm_copy.h"
#include "common/shm_field.h"
#include "common/version.h"
#include "daemon/base/debug.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"

namespace {

uint8_t hardware_info_done;

// Formats into a fixed field of the system state; the field always ends in NUL.
template <size_t N>
void Set_Text(char (&field)[N], const char* format, auto... args) {
  char text[N] = {};
  snprintf(text, sizeof text, format, args...);
  // snprintf cuts the text to N-1 characters plus NUL; the whole zeroed buffer is copied, so every
  // byte after the text is zero.
  memcpy(field, text, N);
}

void Check_Mac(const HardwareInfo& hw, const NetConfig& net) {
  const uint8_t* m = hw.mac;
  // A MAC of six zero bytes is only reported; nothing is written to the boot environment.
  if (!(m[0] | m[1] | m[2] | m[3] | m[4] | m[5])) {
    printf("Fehler MAC\n\r");
    return;
  }
  char mac[18];
  snprintf(mac, sizeof mac, "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", m[0], m[1], m[2], m[3], m[4], m[5]);
  if (strnlen(net.boot_mac, sizeof net.boot_mac) > 16) return;  // a full address is set already
  printf("MAC (uBoot):  %.18s\n\r", net.boot_mac);
  printf("MAC (EEprom): %s\n\r", mac);
  char command[40];
  snprintf(command, sizeof command, "fw_setenv ethaddr %s", mac);
  printf("%s\n\r", command);
  const char* const argv[] = {"/usr/sbin/fw_setenv", "ethaddr", mac, nullptr};
  Run_Program(argv);
}

}  // namespace

// Generation 2 gets the 5-series text; every other value gets the 2-series.
const char* Daemon_Version_Text(uint8_t hw_generation) { return hw_generation == 2 ? "V5.95.00" : "V2.95.00"; }

void Read_Hardware_Info() {
  if (hardware_info_done) return;
  if (!Shm_Get_Byte(&shared_segment->client_slots[SLOT_HWINFO].hwinfo_ready)) return;
  const RegionId region = REGION_HARDWARE_INFO;
  if (Shm_Copy_In(&nrv_work, nullptr, &region, 1) < 0) return;  // again in a later pass
  const HardwareInfo& hw = nrv_work.hardware_info;
  SystemState& st = nrv_work.system_state;
  // A stored 123 gives 1 and 23, so "V1.23".
  Set_Text(st.hw_version, "V%.1u.%.2u", hw.hw_version / 100u, hw.hw_version % 100u);
  Set_Text(st.serial, "%.5u", hw.serial);
  // The date packs month and two-digit year: 1223 gives "12/2023".
  Set_Text(st.manufacture_date, "%2d/%4d", hw.manufacture_date / 100, hw.manufacture_date % 100 + 2000);
  state_dirty = 1;
  Check_Mac(hw, nrv_work.net_config);
  hardware_info_done = 1;
  if (nrv_debug_mask & 2) {
    printf("HW:%.20s, SN:%.7s, ManufactureDate:%.20s\n\r", st.hw_version, st.serial, st.manufacture_date);
  }
}

void Publish_Daemon_Version() {
  // Cleared so the hardware data is read again.
  hardware_info_done = 0;
  Read_Hardware_Info();
  struct utsname names;
  if (uname(&names) == 0) Set_Text(nrv_work.system_state.kernel_release, "%.19s", names.release);  // bounded: 20-byte field
  const char* version = Daemon_Version_Text(nrv_work.system_state.hw_generation);
  Set_Text(nrv_work.system_state.daemon_version, "%s", version);
  state_dirty = 1;
  Publish_Daemon_Slot();
  const ProgramVersion v = {"nrv_main", version, DAEMON_BUILD_TIME, SLOT_DAEMON, 0};
  char date[32];
  Print_Version(v, date, sizeof date);
  printf("nrv_main, Version: %s, Build Date: %s\n\r", version, date);
}

void Publish_Daemon_Slot() {
  const ProgramVersion v = {"nrv_main", Daemon_Version_Text(nrv_work.system_state.hw_generation), DAEMON_BUILD_TIME,
                            SLOT_DAEMON, 0};
  Publish_Version(v);
}
