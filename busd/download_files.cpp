/*
 * Shared helpers of the firmware downloads: a per-line countdown that says when to look for files,
 * opening and removing firmware files, date-stamped log entries capped by size, a filtering line
 * reader, the end-of-download report into the shared segment, and the check whether other lines
 * still use a file.
 */
#include "busd/download_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "busd/bus_line.h"
#include "busd/download.h"
#include "common/output_file.h"
#include "common/shm.h"
#include "common/shm_field.h"

// Starting from 500 it returns false for 500 calls and true on the 501st, then starts again.
bool Download_Watch_Due(uint16_t* countdown) {
  if (*countdown > 0) {
    (*countdown)--;
    return false;
  }
  *countdown = DOWNLOAD_WATCH_TICKS;
  return true;
}

FILE* Download_Open(const char* path) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "r");
  // The descriptor is closed when fdopen fails, so it does not leak.
  if (f == nullptr) close(fd);
  return f;
}

bool Download_File_Exists(const char* path) {
  FILE* f = Download_Open(path);
  if (f == nullptr) return false;
  fclose(f);
  return true;
}

bool Download_Remove(const char* path) { return unlink(path) == 0; }

void Download_Log_Start(const char* path) {
  int fd = Open_Output_File(path, O_WRONLY | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}

void Download_Log_Entry(const char* path, const char* text, bool echo) {
  int fd = Open_Output_File(path, O_WRONLY | O_APPEND, 0644);
  if (fd < 0) return;
  struct stat st;
  // A failed fstat writes nothing, like a full log.
  if (fstat(fd, &st) == 0 && st.st_size < DOWNLOAD_LOG_CAP) {
    const SystemState& s = bus_work.system_state;
    char entry[320];
    int n = snprintf(entry, sizeof entry, "%.*s %.*s  %s", static_cast<int>(strnlen(s.date_text, sizeof s.date_text)),
                     s.date_text, static_cast<int>(strnlen(s.time_text, sizeof s.time_text)), s.time_text, text);
    // snprintf returns the untruncated length, so it is clamped and only the 319 stored bytes are
    // written.
    if (n > static_cast<int>(sizeof entry) - 1) n = sizeof entry - 1;
    // A short write leaves a short entry; the next one follows it.
    ssize_t w = write(fd, entry, static_cast<size_t>(n));
    (void)w;
  }
  close(fd);
  if (echo) printf("%s", text);
}

int Download_Read_Line(FILE* file, char* buf, int max, bool crlf) {
  // max + 3 bytes leave room for CR LF and the terminator after max characters.
  memset(buf, 0, static_cast<size_t>(max) + 3);
  int n = 0;
  int c;
  while ((c = fgetc(file)) != EOF) {
    if (c == '\n') {
      // Without a line end of its own an empty line would read as the file's end.
      if (n == 0 && !crlf) continue;
      if (crlf) {
        buf[n++] = '\r';
        buf[n++] = '\n';
      }
      return n;
    }
    // CR and other control bytes are dropped here, so CR LF files read like LF files.
    if (c >= 0x20 && c <= 0x7F) {
      buf[n++] = static_cast<char>(c);
      // A line longer than max returns its first max characters; the rest comes with the next
      // read.
      if (n >= max) return n;
    }
  }
  return 0;
}

uint8_t* Download_Progress(int l) { return &shared_segment->client_slots[SLOT_BUS].download_progress[l]; }

void Report_Download_End(int l) {
  // Nothing is reported unless download_done is set.
  if (download_done[l] == 0) return;
  // The tick's copy-out comes after the 9; the version must not wait for it.
  Shm_Put_Byte(&shared_segment->bus_status[l].version, bus_work.bus_status[l].version);
  Shm_Put_Byte(Download_Progress(l), 9);
  download_done[l] = 0;
}

bool Download_Others_Busy(int l, uint8_t (*state_of)(int), uint8_t last) {
  for (int k = 0; k < LINE_COUNT; k++) {
    uint8_t s = state_of(k);
    if (k != l && s >= 1 && s <= last) return true;
  }
  return false;
}

int Tty_Flush_Input(int l) {
  uint8_t c;
  ssize_t r;
  // Reads one byte at a time until read returns 0 or fails; that 0 or -1 is returned.
  while ((r = read(Unitbus[l].fd, &c, 1)) == 1) {
  }
  return static_cast<int>(r);
}
