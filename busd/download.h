// Firmware downloads to rack RFID controllers and their antenna modules, to
// power main units and to the wireless base. Each runs per line inside the
// 20 ms tick as a state machine: it looks for its file in the upload folder,
// streams it line by line to every eligible unit, logs its progress, removes
// the file once every line is done and reports through download_progress of
// client slot 1 (and download_done, which the unit's next identification or
// status answer turns into the final progress value). While a download holds
// a line, the line is not polled.
#pragma once
#include <cstdint>
#include <cstdio>

// Per line: downloads that ended with the unit's confirmation (rack
// controller: bit 1 controller file, bit 2 antenna file; others 1).
extern uint8_t download_done[4];

// Rack controller download, one record per line.
constexpr uint8_t VAM_FILE_CONTROLLER = 1;
constexpr uint8_t VAM_FILE_ANTENNA = 2;
constexpr uint8_t VAM_FILE_DONE = 3;
// STX, 100 characters, CR LF, two checksum characters, ETX.
constexpr int VAM_FRAME_SIZE = 106;

struct VamDownload {
  uint8_t frame[VAM_FRAME_SIZE];  // STX, one file line, checksum, ETX
  FILE* file;                     // the firmware file being sent, or none
  uint8_t state;
  uint8_t file_kind;              // 0 none or VAM_FILE_*; also picks the log
  uint8_t rx_state;               // 0 nothing, 1 STX seen, 2 good frame, 3 bad or refused
  uint8_t repeats;                // new T left for this file
  uint8_t line_out;               // a firmware line (not a T) awaits its t01
  uint8_t completed;              // VAM_FILE_* bits of the files this line sent whole
  uint32_t repeat_stamp;          // ms of the last refusal
  uint32_t download_lines;        // lines sent from the current file
  uint16_t countdown;             // ticks of the start and end delays
};
extern VamDownload vam_download[4];

// Power main unit download, one record per line.
constexpr int QEL_LINE_MAX = 128;
struct QelDownload {
  uint8_t state;
  uint8_t confirmed;  // the unit answered "@"
  uint16_t timer;
  FILE* file;
  char line[148];
  uint32_t lines_sent;
};
extern QelDownload qel_download[4];

// Wireless base download, one record per line. The wireless evaluators set
// acknowledged when the answer the download awaits ("dl" + awaited) comes.
struct WlDownload {
  uint8_t acknowledged;  // the awaited answer came; cleared when a command goes out
  uint8_t awaited;       // 's', 'd' or 'e' of the command sent last
  uint8_t state;
  uint8_t confirmed;     // the unit acknowledged the end command
  uint16_t timer;
  FILE* file;
  char line[148];        // the data command's payload, kept for a resend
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

// One step of a download on line l; non-zero while the download holds the
// line in this tick.
int Wl_Download(int l);
int Qel_Download(int l);
int Vam_Download(int l);

// The rack controller download's pieces.
// True when the file opens for reading (closed again).
bool Vam_File_Exists(const char* path);
// Creates or empties the log of a file kind (2 antenna, else controller).
void Vam_Log_Init(uint8_t kind);
// One entry in the log of a file kind.
void Vam_Log_Write(const char* text, uint8_t kind);
// Next line of line l's file into its frame from byte 1, CR LF appended;
// its length, 0 at the end.
int Vam_Read_Line(int l);

// The power main unit download's pieces.
bool Qel_Download_Check();
void Qel_Log_Start();
void Qel_Log(const char* text);
int Qel_Read_Line(int l);

// The wireless base download's pieces.
bool Wl_Download_Check();
void Wl_Log_Start();
void Wl_Log(const char* text);
int Wl_Read_Line(int l);
