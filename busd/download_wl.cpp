// Firmware of the wireless base: a start command, one data command per
// S-record line and an end command, each a "W" frame that the unit
// acknowledges before the next goes out.
#include <cstring>

#include "busd/bus_line.h"
#include "busd/dispatch.h"
#include "busd/download.h"
#include "busd/download_files.h"
#include "busd/frame.h"
#include "busd/wireless.h"
#include "common/shm.h"
#include "common/shm_field.h"

namespace {

constexpr const char* WL_PATH = "/home/nrv/upload/wl_base.srec";
constexpr const char* WL_LOG = "/home/nrv/upload/wl_update.log";
constexpr uint32_t ANSWER_WAIT_MS = 500;
constexpr int WL_LINE_MAX = 128;

enum : uint8_t {
  WL_IDLE = 0,
  WL_START = 1,
  WL_BEGIN = 2,
  WL_DATA = 3,
  WL_END = 4,
  WL_CLOSE = 8,
  WL_REMOVE = 9,
};

bool Is_Wireless(int k) {
  uint8_t t = bus_work.bus_status[k].unit_type;
  return t == UNIT_TYPE_WIRELESS_16 || t == UNIT_TYPE_WIRELESS_32;
}

void Log_Number(const char* format, int n) {
  char text[96];
  snprintf(text, sizeof text, format, n);
  Wl_Log(text);
}

void Look_For_File() {
  if (!Wl_Download_Check()) return;
  int selected = 0;
  for (int k = 0; k < LINE_COUNT; k++) {
    if (!Is_Wireless(k)) continue;
    wl_download[k].state = WL_START;
    wl_download[k].data_lines = 0;
    wl_download[k].timer = DOWNLOAD_WAIT_TICKS;
    selected++;
  }
  if (selected == 0) {
    Download_Remove(WL_PATH);
    return;
  }
  Wl_Log_Start();
  Wl_Log("File 'wl_base.srec' found...\n\r");
}

void Open_File(int l) {
  WlDownload& d = wl_download[l];
  BusLine& b = Unitbus[l];
  Tty_Flush_Input(l);
  b.module = 0;
  b.tries[0] = TRIES_FULL;
  if (d.file) fclose(d.file);
  d.file = Download_Open(WL_PATH);
  d.confirmed = 0;
  d.acknowledged = 0;
  d.awaited = 0;
  if (d.file == nullptr) {
    Wl_Log("File open failure...\n\r");
    d.state = WL_REMOVE;
  } else {
    Log_Number("Download unit %d started...\n\r", l + 1);
    Shm_Put_Byte(Download_Progress(l), 1);
    d.state = WL_BEGIN;
  }
  b.awaiting_answer = 0;
}

void Send(int l, uint8_t awaited, const char* payload) {
  wl_download[l].awaited = awaited;
  Wl_Build_Command(l, 'W', payload);
}

// The wait for the answer of the command out: what arrived is evaluated;
// after 500 ms the budget pays for a resend, or the download ends.
void Wait_For_Answer(int l) {
  WlDownload& d = wl_download[l];
  BusLine& b = Unitbus[l];
  if (ms_counter - b.request_time <= ANSWER_WAIT_MS) {
    Bus_Receive(l);
    if (!b.answer_complete) return;
    b.answer_complete = 0;
    Bus_Family(bus_work.bus_status[l].unit_type).evaluate(l);
    // Another command's late acknowledgement: this one's answer is still due.
    bool download_answer = b.Cmd == 'w' && b.rx_buffer[1] == 'd' && b.rx_buffer[2] == 'l';
    if (download_answer && !d.acknowledged) b.awaiting_answer = 1;
    return;
  }
  b.request_time = ms_counter;
  b.timed_out = 1;
  b.awaiting_answer = 0;
  if (b.tries[0] == 0) {
    Log_Number("Download unit %d timeout...\n\r", l + 1);
    d.state = WL_CLOSE;
  } else {
    b.tries[0]--;
  }
}

void Data_Step(int l) {
  WlDownload& d = wl_download[l];
  if (Unitbus[l].awaiting_answer) {
    Wait_For_Answer(l);
    return;
  }
  if (!d.acknowledged) {
    // The last command timed out: the same text again.
    Send(l, 'd', d.line);
    return;
  }
  if (d.awaited == 'd') d.data_lines++;
  int n = Wl_Read_Line(l);
  if (n == 0) {
    printf("File end...\n\r");
    d.state = WL_END;
    return;
  }
  // Formatted apart: the line is part of its own payload.
  char payload[sizeof d.line];
  snprintf(payload, sizeof payload, "DLD%.2X%.128s", n, d.line);
  memcpy(d.line, payload, sizeof d.line);
  Send(l, 'd', d.line);
}

// Start and end command: sent, resent after a time-out, done once acknowledged.
bool Command_Step(int l, uint8_t awaited, const char* payload) {
  WlDownload& d = wl_download[l];
  if (d.awaited == awaited && d.acknowledged) return true;
  if (!Unitbus[l].awaiting_answer) Send(l, awaited, payload);
  else Wait_For_Answer(l);
  return d.awaited == awaited && d.acknowledged;
}

uint8_t State_Of(int k) { return wl_download[k].state; }

void Remove_File(int l) {
  WlDownload& d = wl_download[l];
  bool removed = Download_Remove(WL_PATH);
  Log_Number("'%d' data lines downloaded...\n\r", static_cast<int>(d.data_lines));
  if (removed) Wl_Log("File 'wl_base.srec' removed...\n\r");
  // Only a download whose end the unit acknowledged is reported as loaded.
  if (d.confirmed) download_done[l] = 1;
  d.confirmed = 0;
  d.state = WL_IDLE;
  d.timer = DOWNLOAD_WATCH_TICKS;
}

}  // namespace

bool Wl_Download_Check() {
  bool found = Download_File_Exists(WL_PATH);
  if (debug_mask & DBG_SYSTEM) printf("Check S2file [%d]...\n", found ? 1 : 0);
  return found;
}

void Wl_Log_Start() {
  Download_Log_Start(WL_LOG);
  if (debug_mask & DBG_SYSTEM) printf("Check logfile...\n");
}

void Wl_Log(const char* text) { Download_Log_Entry(WL_LOG, text, true); }

int Wl_Read_Line(int l) { return Download_Read_Line(wl_download[l].file, wl_download[l].line, WL_LINE_MAX, false); }

int Wl_Download(int l) {
  WlDownload& d = wl_download[l];
  bool idle = true;
  for (const WlDownload& w : wl_download) idle = idle && w.state == WL_IDLE;
  if (idle && Download_Watch_Due(&d.timer)) Look_For_File();
  switch (d.state) {
    case WL_IDLE: return 0;
    case WL_START:
      if (d.timer > 0) d.timer--;
      else Open_File(l);
      break;
    case WL_BEGIN:
      if (Command_Step(l, 's', "DLS")) d.state = WL_DATA;
      break;
    case WL_DATA: Data_Step(l); break;
    case WL_END:
      Shm_Put_Byte(Download_Progress(l), 0);
      if (Command_Step(l, 'e', "DLE")) {
        d.confirmed = 1;
        d.state = WL_CLOSE;
        Log_Number("Download unit %d completed...\n\r", l + 1);
      }
      break;
    case WL_CLOSE:
      // A download that timed out ends here too: no longer in progress.
      Shm_Put_Byte(Download_Progress(l), 0);
      // The identification answer reports the end; the cyclic poll asks none.
      Unitbus[l].next_letter = 'L';
      if (d.file) fclose(d.file);
      d.file = nullptr;
      d.state = WL_REMOVE;
      d.timer = DOWNLOAD_WAIT_TICKS;
      break;
    case WL_REMOVE:
      if (d.timer > 0) d.timer--;
      else if (!Download_Others_Busy(l, State_Of, 8)) Remove_File(l);
      break;
    default: break;
  }
  return 1;
}
