// The daemon's version banner and the board's hardware information in the
// system state texts.
#pragma once
#include <cstdint>

// Build time stamp of the daemon (2014-02-26 12:56:50 UTC).
constexpr uint32_t DAEMON_BUILD_TIME = 0x530DE492;

// "V5.95.00" for hardware generation 2, else "V2.95.00".
const char* Daemon_Version_Text(uint8_t hw_generation);

// Takes hardware_info once the program of client slot 6 has filled it:
// version, manufacture date and serial texts, MAC check against the boot
// loader's. Does nothing once done or while the record is not ready.
void Read_Hardware_Info();

// Start-up: hardware information, kernel release, version text and build
// time into the system state and client slot 0, and the banner; the
// hardware record is taken anew once ready.
void Publish_Daemon_Version();

// Version text and build time into client slot 0 (in place).
void Publish_Daemon_Slot();
