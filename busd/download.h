// Firmware downloads to rack RFID controllers and antennas, power main units
// and the wireless base. (Still to come: for now no download ever holds a line.)
#pragma once
#include <cstdint>
#include <cstdio>

// Per line: 1 when a download finished and removed its file.
extern uint8_t download_done[4];

// Rack controller download, one record per line.
constexpr uint8_t VAM_FILE_CONTROLLER = 1;
constexpr uint8_t VAM_FILE_ANTENNA = 2;
constexpr uint8_t VAM_FILE_DONE = 3;

struct VamDownload {
  uint8_t frame[100];      // STX, one file line, checksum, ETX
  FILE* file;              // the firmware file being sent, or none
  uint8_t state;
  uint8_t file_kind;       // 0 none or VAM_FILE_*; also picks the log
  uint8_t rx_state;        // 0 nothing, 1 STX seen, 2 good frame, 3 bad or refused
  uint32_t repeat_stamp;   // ms of the last refusal
  uint16_t countdown;      // ticks of the start and end delays
};
extern VamDownload vam_download[4];

// The wireless base download's answer state, per line: set by the wireless
// evaluators when the unit acknowledges a download command.
struct WlDownload {
  uint8_t acknowledged;  // an answer "dls", "dld" or "dle" came; cleared when a command goes out
  uint32_t data_lines;   // data commands acknowledged in this download
};
extern WlDownload wl_download[4];

// Reset the per-line download states to idle; called once at start-up
// (Vam_Download_Init also by a controller reset: state 0, file kind 0,
// countdown 500 on all four lines). Wl_Download_Init also starts the
// wireless file countdown (first read after 10 s).
void Wl_Download_Init();
void Qel_Download_Init();
void Vam_Download_Init();

// One step of a download on line l; non-zero (for Vam_Download its low byte)
// while the download holds the line in this tick.
int Wl_Download(int l);
int Qel_Download(int l);
int Vam_Download(int l);
