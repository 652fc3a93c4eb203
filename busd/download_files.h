// What the three firmware downloads share: the look at the upload folder
// every 500 ticks, the firmware files and their progress logs (opened without
// following links: FTP users write the upload folder), the removal of a
// processed file, the line reader and the drain of a line's input.
#pragma once
#include <cstdint>
#include <cstdio>

// Ticks between two looks at the upload folder (about 10 s).
constexpr uint16_t DOWNLOAD_WATCH_TICKS = 500;
// Ticks before a download starts and before its file is removed (3 s).
constexpr uint16_t DOWNLOAD_WAIT_TICKS = 150;
// A log of this size or more gets no further entries.
constexpr long DOWNLOAD_LOG_CAP = 10000;

// One tick of a line's watch countdown: counts down, and at 0 starts it again
// and returns true (time to look for the firmware files).
bool Download_Watch_Due(uint16_t* countdown);

// The firmware file opened for reading, or nullptr (a link is refused).
FILE* Download_Open(const char* path);
// True when the firmware file opens for reading; it is closed again.
bool Download_File_Exists(const char* path);
// Removes a processed firmware file; true when it is gone by this call.
bool Download_Remove(const char* path);

// Creates or empties a log.
void Download_Log_Start(const char* path);
// Appends "date time  text" (system state's date and time texts) while the log
// is below DOWNLOAD_LOG_CAP; with echo the text also goes to the console once
// the log opened. Nothing happens when the log does not open.
void Download_Log_Entry(const char* path, const char* text, bool echo);

// Reads the next line of a firmware file into buf: bytes 0x20..0x7F kept, a
// line feed ends the line (stored as CR LF with crlf), every other byte
// dropped, at most max characters before the line end (the rest follows as
// the next line). Returns the characters stored; 0 at the end of the file,
// also after an unfinished last line. buf holds max + 3 bytes.
int Download_Read_Line(FILE* file, char* buf, int max, bool crlf);

// download_progress of line l's unit in client slot 1 (written in place).
uint8_t* Download_Progress(int l);
// The unit of line l identified again: when a download of it ended, reports 9
// in its download_progress and clears download_done. The version just read
// goes into the segment's bus image first, so the daemon, which takes the
// version when it sees the 9, never gets the old one.
void Report_Download_End(int l);
// True when a line other than l is in a state from 1 to last (state_of(k)
// gives line k's state): the file stays until every line is done with it.
bool Download_Others_Busy(int l, uint8_t (*state_of)(int), uint8_t last);

// Discards what waits on line l's input; the result of the last read.
int Tty_Flush_Input(int l);
