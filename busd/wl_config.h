// The wireless configuration file "/home/hb2/wireless.nrv", placed on the
// board from outside and read on its own schedule: per line and radio sensor
// slot 1..16 a measuring cycle, a live-check value and a contact type, kept
// in the line records.
#pragma once
#include <cstdint>

constexpr char WL_CONFIG_PATH[] = "/home/hb2/wireless.nrv";

// Ticks until the next read; the download set-up starts it at 500.
extern uint16_t wl_config_countdown;
// Line selected by the file's last "[Unit<n>]" line, 255 for none; kept between reads.
extern uint8_t wl_config_unit;

// Once per tick after the lines were served; reads the file every 1501 ticks.
void Wl_Config_Tick();
// Reads one configuration file (up to 99 lines); false when it cannot be opened.
bool Wl_Config_Read(const char* path);
// Applies one key and value of the file; line_no is not used.
void Wl_Config_Line(int line_no, const char* key, const char* value);
// Called on each poll step whose handshake command is idle; does nothing.
void Unit_Reset_Hook(int l);
