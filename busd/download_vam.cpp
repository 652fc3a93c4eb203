// Firmware of the rack RFID controllers and their antenna modules: the
// controller file first, then the antenna file, each line as a frame of its
// own (no letter: the line is the payload) that the controller acknowledges
// with t01, inside the download mode that request T opens and closes.
#include <unistd.h>

#include <cstring>

#include "busd/bus_line.h"
#include "busd/download.h"
#include "busd/download_files.h"
#include "busd/frame.h"
#include "busd/vam.h"
#include "common/shm.h"
#include "common/shm_field.h"

namespace {

constexpr const char* VAM_C_PATH = "/home/nrv/upload/vam_c.hex";
constexpr const char* VAM_A_PATH = "/home/nrv/upload/vam_a.hex";
constexpr const char* VAM_C_LOG = "/home/nrv/download/vam_c.log";
constexpr const char* VAM_A_LOG = "/home/nrv/download/vam_a.log";
// The limit passed to Download_Read_Line for one firmware line. Send_Line uses four more bytes of
// frame around the payload.
constexpr int VAM_LINE_MAX = 100;
// After a t02 refusal, Send_T holds back the next T until this many milliseconds have passed since
// repeat_stamp.
constexpr uint32_t REFUSAL_PAUSE_MS = 2000;

// The states a line passes through.
enum : uint8_t {
  VAM_IDLE = 0,
  VAM_OPEN = 1,
  VAM_SEND_T = 2,
  VAM_WAIT = 3,
  VAM_SEND_LINE = 6,
  VAM_CLOSE = 22,
  // Waits out the countdown and Download_Others_Busy, then Remove_Files returns the line to
  // VAM_IDLE.
  VAM_REMOVE = 100,
};

bool Is_Vam(int l) { return bus_work.bus_status[l].unit_type == UNIT_TYPE_VAM; }

// Look_For_Files runs only when this is true, so a new search cannot restart a line that is in the
// middle of a download.
bool Vam_All_Idle() {
  for (const VamDownload& d : vam_download)
    if (d.state != VAM_IDLE) return false;
  return true;
}

void Log_Unit(const char* format, int l, uint8_t kind) {
  char text[128];
  snprintf(text, sizeof text, format, l + 1);
  Vam_Log_Write(text, kind);
}

// Selects every VAM line once either file exists. With no VAM line at all, the files found are
// removed at once instead of waiting for a unit.
void Look_For_Files() {
  bool c = Vam_File_Exists(VAM_C_PATH), a = Vam_File_Exists(VAM_A_PATH);
  if (!c && !a) return;
  int selected = 0;
  for (int k = 0; k < LINE_COUNT; k++) {
    if (!Is_Vam(k)) continue;
    vam_download[k].state = VAM_OPEN;
    // Each selected line waits DOWNLOAD_WAIT_TICKS calls in VAM_OPEN before its file is opened.
    vam_download[k].countdown = DOWNLOAD_WAIT_TICKS;
    vam_download[k].completed = 0;
    selected++;
  }
  if (selected == 0) {
    if (c) Download_Remove(VAM_C_PATH);
    if (a) Download_Remove(VAM_A_PATH);
    return;
  }
  if (c) {
    Vam_Log_Init(VAM_FILE_CONTROLLER);
    Vam_Log_Write("File 'vam_c.hex' found...\n", VAM_FILE_CONTROLLER);
  }
  if (a) {
    Vam_Log_Init(VAM_FILE_ANTENNA);
    Vam_Log_Write("File 'vam_a.hex' found...\n", VAM_FILE_ANTENNA);
  }
}

void Open_File(int l) {
  VamDownload& d = vam_download[l];
  Tty_Flush_Input(l);
  d.download_lines = 0;
  d.repeats = 10;
  if (d.file) fclose(d.file);
  d.file = nullptr;
  // The controller file goes first. The antenna file is opened only once End_Of_File has set
  // file_kind to antenna, or when no controller file exists.
  if (d.file_kind != VAM_FILE_ANTENNA && Vam_File_Exists(VAM_C_PATH)) {
    d.file = Download_Open(VAM_C_PATH);
    if (d.file) d.file_kind = VAM_FILE_CONTROLLER;
  } else if (Vam_File_Exists(VAM_A_PATH)) {
    d.file = Download_Open(VAM_A_PATH);
    if (d.file) d.file_kind = VAM_FILE_ANTENNA;
  }
  if (d.file == nullptr) {
    Vam_Log_Write("File open failure\n", d.file_kind);
    d.state = VAM_REMOVE;
  } else {
    Log_Unit(d.file_kind == VAM_FILE_CONTROLLER ? "Controller Update unit %d started\n" : "Antenna Update unit %d started\n",
             l, d.file_kind);
    d.state = VAM_SEND_T;
  }
  // Clears the flag for an outstanding answer, so no earlier request counts as still waiting.
  Unitbus[l].awaiting_answer = 0;
}

void Send_T(int l) {
  VamDownload& d = vam_download[l];
  Shm_Put_Byte(Download_Progress(l), 1);
  bus_work.bus_status[l].unit_state = UNIT_STATE_9;
  // After a refusal the line stays here until REFUSAL_PAUSE_MS has passed since repeat_stamp, then
  // the T goes out on the following call. A refusal at 10000 ms gives a new T on the first call
  // after 12000 ms.
  if (d.rx_state == 3) {
    if (ms_counter - d.repeat_stamp > REFUSAL_PAUSE_MS) d.rx_state = 0;
    return;
  }
  // Drained before the command, so that a quick answer is not drained too.
  Tty_Flush_Input(l);
  Vam_Send_Command(l, 'T');
  Unitbus[l].request_time = ms_counter;
  d.line_out = 0;
  d.state = VAM_WAIT;
}

// A firmware line lost: the image in the unit is incomplete.
void Line_Failed(int l) {
  VamDownload& d = vam_download[l];
  char text[96];
  snprintf(text, sizeof text,
           d.file_kind == VAM_FILE_ANTENNA ? "Antenna Update unit %d failed at line %d\n"
                                           : "Controller Update unit %d failed at line %d\n",
           l + 1, static_cast<int>(d.download_lines));
  Vam_Log_Write(text, d.file_kind);
  Shm_Put_Byte(Download_Progress(l), 0);
  d.state = VAM_CLOSE;
}

// A refusal (t02) or silence: a new T, or the end once the repeats are spent.
void Repeat_Or_Give_Up(int l, const char* final_text, const char* repeat_text) {
  VamDownload& d = vam_download[l];
  // A firmware line left without t01 ends the file at once; only a T is ever repeated.
  if (d.line_out) {
    Line_Failed(l);
  } else if (d.repeats == 0) {
    Log_Unit(final_text, l, d.file_kind);
    d.state = VAM_CLOSE;
    Shm_Put_Byte(Download_Progress(l), 0);
  } else {
    d.repeats--;
    Log_Unit(repeat_text, l, d.file_kind);
    d.state = VAM_SEND_T;
  }
}

// Reads one byte per call until a frame with a matching checksum is held (rx_state 2) or nothing
// is waiting. rx_state 1 means inside a frame, and 3 means a checksum failed. For an answer t01
// and its two digits, rx_count is 5 and n is 3.
void Receive(int l) {
  VamDownload& d = vam_download[l];
  BusLine& b = Unitbus[l];
  uint8_t c;
  while (d.rx_state != 2 && read(b.fd, &c, 1) == 1) {
    if (c == STX) {
      b.rx_count = 0;
      d.rx_state = 1;
    } else if (c == ETX) {
      // An ETX outside a frame, or with nothing before the two checksum digits, is skipped.
      if (d.rx_state != 1 || b.rx_count <= 2) continue;
      int n = b.rx_count - 2;
      uint8_t sum = 0;
      for (int i = 0; i < n; i++) sum ^= b.rx_buffer[i];
      if (sum == Hex_To_Byte(&b.rx_buffer[n])) {
        d.rx_state = 2;
      } else {
        d.rx_state = 3;
        if (Line_Debug(l, DBG_CHARS)) printf("Wrong chksum: %.2X\n", sum);
      }
    } else if (b.rx_count < RX_KEEP) {
      b.rx_buffer[b.rx_count++] = c;
    }
  }
}

void Evaluate(int l) {
  VamDownload& d = vam_download[l];
  BusLine& b = Unitbus[l];
  const uint8_t* r = b.rx_buffer;
  // Only the first three bytes are examined.
  bool t = r[0] == 't' && r[1] == '0';
  if (t && r[2] == '1') {
    d.state = d.file_kind == VAM_FILE_DONE ? VAM_CLOSE : VAM_SEND_LINE;
    d.rx_state = 0;
  } else if (t && r[2] == '2') {
    d.rx_state = 3;
    d.repeat_stamp = ms_counter;
    Repeat_Or_Give_Up(l, "Download Mode not avail. (answer 't02' from RFID-Ctrl.), unit %d\n",
                      "Repeat Download Mode (answer 't02' from RFID-Ctrl.), unit %d...\n");
  } else {
    // Not ours: the time-out goes on.
    d.rx_state = 0;
  }
  // Cleared so that a shorter later answer is not read together with this frame's leftover bytes.
  memset(b.rx_buffer, 0, sizeof b.rx_buffer);
}

void Wait_For_Answer(int l) {
  VamDownload& d = vam_download[l];
  BusLine& b = Unitbus[l];
  Receive(l);
  if (d.rx_state == 2) {
    Evaluate(l);
    return;
  }
  // The wait is poll_interval[l] milliseconds, counted from the T or the firmware line last sent.
  if (ms_counter - b.request_time <= static_cast<uint32_t>(poll_interval[l])) return;
  b.request_time = ms_counter;
  b.timed_out = 1;
  b.awaiting_answer = 0;
  Repeat_Or_Give_Up(l, "Download Mode not avail. (no answer from RFID-Ctrl.), unit %d\n",
                    "Repeat Download Mode (no answer from RFID-Ctrl.), unit %d...\n");
}

void End_Of_File(int l) {
  VamDownload& d = vam_download[l];
  char text[96];
  if (d.file_kind == VAM_FILE_CONTROLLER) {
    snprintf(text, sizeof text, "Controller Update unit %d completed, %d lines\n", l + 1,
             static_cast<int>(d.download_lines));
    Vam_Log_Write(text, VAM_FILE_CONTROLLER);
    d.completed |= VAM_FILE_CONTROLLER;
    if (Vam_File_Exists(VAM_A_PATH)) {
      Vam_Log_Init(VAM_FILE_ANTENNA);
      Vam_Log_Write("File 'vam_a.hex' found\n", VAM_FILE_ANTENNA);
      d.file_kind = VAM_FILE_ANTENNA;
      // countdown was left at 0 when VAM_OPEN last ended, so Open_File runs on the next call and
      // now picks the antenna file.
      d.state = VAM_OPEN;
      return;
    }
  } else if (d.file_kind == VAM_FILE_ANTENNA) {
    snprintf(text, sizeof text, "Antenna Update unit %d completed, %d lines\n", l + 1,
             static_cast<int>(d.download_lines));
    Vam_Log_Write(text, VAM_FILE_ANTENNA);
    d.completed |= VAM_FILE_ANTENNA;
  } else {
    // Any other file_kind ends the line without a closing T.
    d.state = VAM_REMOVE;
    return;
  }
  // With file_kind VAM_FILE_DONE, the next t01 closes the line instead of asking for another
  // firmware line.
  d.file_kind = VAM_FILE_DONE;
  d.state = VAM_SEND_T;
}

void Send_Line(int l) {
  VamDownload& d = vam_download[l];
  // The payload sits in frame[1..n]. STX goes at 0, the XOR of the payload as two hex digits at
  // n+1 and n+2, and ETX at n+3. A 43-character line goes out as 47 bytes.
  int n = Vam_Read_Line(l);
  if (n == 0) {
    End_Of_File(l);
    return;
  }
  uint8_t sum = 0;
  for (int i = 1; i <= n; i++) sum ^= d.frame[i];
  d.frame[0] = STX;
  // snprintf's terminating zero lands at n+3, so ETX must be stored after it.
  snprintf(reinterpret_cast<char*>(&d.frame[n + 1]), 3, "%.2X", sum);
  d.frame[n + 3] = ETX;
  // A short write is covered by the acknowledgement's time-out.
  ssize_t w = write(Unitbus[l].fd, d.frame, static_cast<size_t>(n + 4));
  (void)w;
  Unitbus[l].request_time = ms_counter;
  d.download_lines++;
  // line_out 1 makes a lost acknowledgement fail the file instead of repeating the T.
  d.line_out = 1;
  d.rx_state = 0;
  d.state = VAM_WAIT;
}

void Remove_Files(int l) {
  static const struct {
    const char* path;
    const char* text;
    uint8_t kind;
  } FILES[] = {{VAM_C_PATH, "File vam_c.hex removed\n", VAM_FILE_CONTROLLER},
               {VAM_A_PATH, "File vam_a.hex removed\n", VAM_FILE_ANTENNA}};
  // Each firmware file still present is removed. Every VAM line gains that file's bit in
  // download_done if it completed it, so a bit is carried only for a file that still exists here.
  for (const auto& f : FILES) {
    if (!Vam_File_Exists(f.path)) continue;
    if (Download_Remove(f.path)) Vam_Log_Write(f.text, f.kind);
    for (int k = 0; k < LINE_COUNT; k++)
      if (Is_Vam(k)) download_done[k] |= vam_download[k].completed & f.kind;
  }
  for (int k = 0; k < LINE_COUNT; k++) vam_download[k].completed = 0;
  // Other lines in VAM_REMOVE come here through their own calls. By then the files are gone and
  // completed is zero, so nothing more reaches download_done.
  VamDownload& d = vam_download[l];
  d.state = VAM_IDLE;
  d.countdown = DOWNLOAD_WATCH_TICKS;
  Unitbus[l].next_letter = 'L';
  for (int k = 0; k < LINE_COUNT; k++) {
    Shm_Put_Byte(Download_Progress(k), 0);
    vam_download[k].file_kind = 0;
  }
}

// Lets Download_Others_Busy read the VAM state of any line by index.
uint8_t State_Of(int k) { return vam_download[k].state; }

}  // namespace

bool Vam_File_Exists(const char* path) { return Download_File_Exists(path); }

// Any kind other than antenna, VAM_FILE_DONE and 0 included, selects the controller log.
void Vam_Log_Init(uint8_t kind) {
  Download_Log_Start(kind == VAM_FILE_ANTENNA ? VAM_A_LOG : VAM_C_LOG);
  if (debug_mask & DBG_SYSTEM) printf("Check Corvo logfile...\n");
}

void Vam_Log_Write(const char* text, uint8_t kind) {
  Download_Log_Entry(kind == VAM_FILE_ANTENNA ? VAM_A_LOG : VAM_C_LOG, text, debug_mask & DBG_SYSTEM);
}

// Index 0 of frame is left for STX. Send_Line takes a return of 0 as the end of the file.
int Vam_Read_Line(int l) {
  VamDownload& d = vam_download[l];
  return Download_Read_Line(d.file, reinterpret_cast<char*>(&d.frame[1]), VAM_LINE_MAX, true);
}

// Advances line l by at most one state step and returns the resulting state, VAM_IDLE when nothing
// is in progress.
int Vam_Download(int l) {
  VamDownload& d = vam_download[l];
  // Any line's call may start the search, gated by that line's own countdown.
  if (Vam_All_Idle() && Download_Watch_Due(&d.countdown)) Look_For_Files();
  switch (d.state) {
    case VAM_OPEN:
      if (d.countdown > 0) d.countdown--;
      else Open_File(l);
      break;
    case VAM_SEND_T: Send_T(l); break;
    case VAM_WAIT: Wait_For_Answer(l); break;
    case VAM_SEND_LINE: Send_Line(l); break;
    case VAM_CLOSE:
      if (d.file) fclose(d.file);
      d.file = nullptr;
      d.state = VAM_REMOVE;
      // The file is closed at once, and removal waits DOWNLOAD_WAIT_TICKS more calls.
      d.countdown = DOWNLOAD_WAIT_TICKS;
      break;
    case VAM_REMOVE:
      if (d.countdown > 0) d.countdown--;
      else if (!Download_Others_Busy(l, State_Of, 99)) Remove_Files(l);
      break;
    default: break;
  }
  return d.state;
}
