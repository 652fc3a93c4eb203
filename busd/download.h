// Firmware downloads to rack RFID controllers and antennas, power main units
// and the wireless base. (Still to come: for now no download ever holds a line.)
#pragma once
#include <cstdint>

// Per line: 1 when a download finished and removed its file.
extern uint8_t download_done[4];

// The wireless base download's answer state, per line: set by the wireless
// evaluators when the unit acknowledges a download command.
struct WlDownload {
  uint8_t acknowledged;  // an answer "dls", "dld" or "dle" came; cleared when a command goes out
  uint32_t data_lines;   // data commands acknowledged in this download
};
extern WlDownload wl_download[4];

// Reset the per-line download states to idle; called once at start-up.
// Wl_Download_Init also starts the wireless file countdown (first read after 10 s).
void Wl_Download_Init();
void Qel_Download_Init();
void Vam_Download_Init();

// One step of a download on line l; non-zero (for Vam_Download its low byte)
// while the download holds the line in this tick.
int Wl_Download(int l);
int Qel_Download(int l);
int Vam_Download(int l);
