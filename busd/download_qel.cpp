// Firmware of the power main units: frame "B" starts the unit's boot loader
// ("^"), the raw sequence "@&$" its download mode ("?"), then the file's
// lines go out raw, one per "~", held while the unit sent XOFF; "@" ends it.
#include <unistd.h>

#include <cstring>

#include "busd/bus_line.h"
#include "busd/download.h"
#include "busd/download_files.h"
#include "busd/qel.h"
#include "common/shm.h"
#include "common/shm_field.h"

namespace {

constexpr const char* QEL_PATH = "/home/nrv/upload/qel_m.hex";
constexpr const char* QEL_LOG = "/home/nrv/download/qel_m_update.log";
constexpr uint32_t BOOT_WAIT_MS = 2000;
constexpr uint32_t ANSWER_WAIT_MS = 500;
constexpr uint8_t XON = 0x11;
constexpr uint8_t XOFF = 0x13;
constexpr uint8_t MIN_VERSION_ABOVE = 21;

enum : uint8_t {
  QEL_IDLE = 0,
  QEL_START = 1,
  QEL_BOOT = 2,
  QEL_WAIT_BOOT = 3,
  QEL_MODE = 4,
  QEL_WAIT_MODE = 5,
  QEL_LINE = 6,
  QEL_WAIT_LINE = 7,
  QEL_RESTART = 10,
  QEL_FILE_END = 20,
  QEL_HELD = 21,
  QEL_CLOSE = 22,
  QEL_REMOVE = 100,
};

void Log_Unit(const char* format, int l) {
  char text[96];
  snprintf(text, sizeof text, format, l + 1);
  Qel_Log(text);
}

// The selection rules: a main unit on the bus with new enough firmware, or
// one configured so that the bus does not identify now (it sits in its boot
// loader already).
uint8_t Selected_State(int k) {
  static const uint8_t TYPES[] = {UNIT_TYPE_QEL_32, UNIT_TYPE_QEL_M, UNIT_TYPE_QEL_23};
  const BusStatus& s = bus_work.bus_status[k];
  const UnitConfig& c = bus_work.unit_config[k];
  for (uint8_t t : TYPES) {
    if (s.unit_type == t && s.version > MIN_VERSION_ABOVE) return QEL_START;
    if (c.unit_type == t && s.unit_type != t && c.version > MIN_VERSION_ABOVE) return QEL_RESTART;
  }
  return QEL_IDLE;
}

void Look_For_File() {
  if (!Qel_Download_Check()) return;
  int selected = 0;
  for (int k = 0; k < LINE_COUNT; k++) {
    uint8_t state = Selected_State(k);
    if (state == QEL_IDLE) continue;
    qel_download[k].state = state;
    qel_download[k].timer = state == QEL_START ? DOWNLOAD_WAIT_TICKS : DOWNLOAD_WATCH_TICKS;
    selected++;
  }
  if (selected == 0) {
    Download_Remove(QEL_PATH);
    return;
  }
  Qel_Log_Start();
  Qel_Log("File 'qel_m.hex' found...\n\r");
}

void Open_File(int l) {
  QelDownload& d = qel_download[l];
  BusLine& b = Unitbus[l];
  Tty_Flush_Input(l);
  b.module = 0;
  b.tries[0] = TRIES_FULL;
  b.tries[1] = 5;
  if (d.file) fclose(d.file);
  d.file = Download_Open(QEL_PATH);
  d.confirmed = 0;
  if (d.file == nullptr) {
    Qel_Log("File open failure...\n\r");
    d.state = QEL_REMOVE;
  } else if (d.state == QEL_START) {
    Log_Unit("Download unit %d started...\n\r", l);
    d.state = QEL_BOOT;
  } else {
    Log_Unit("Download unit %d repeated...\n\r", l);
    // The unit's "^" is awaited from now.
    b.request_time = ms_counter;
    d.state = QEL_WAIT_BOOT;
  }
  b.awaiting_answer = 0;
}

enum TimeOut { NOT_YET, PAID, SPENT };

// One time-out after wait_ms: the budget pays for it, or it is spent.
TimeOut Timed_Out(int l, uint32_t wait_ms) {
  BusLine& b = Unitbus[l];
  if (ms_counter - b.request_time <= wait_ms) return NOT_YET;
  b.request_time = ms_counter;
  b.timed_out = 1;
  b.awaiting_answer = 0;
  if (b.tries[0] == 0) return SPENT;
  b.tries[0]--;
  return PAID;
}

void Answer_Timeout(int l) {
  QelDownload& d = qel_download[l];
  if (Timed_Out(l, ANSWER_WAIT_MS) != SPENT) return;
  char text[96];
  snprintf(text, sizeof text, "Download unit %d timeout (Step %d)...\n\r", l + 1, d.state);
  Qel_Log(text);
  d.state = QEL_CLOSE;
}

void Completed(int l) {
  QelDownload& d = qel_download[l];
  char text[96];
  snprintf(text, sizeof text, "Download unit %d completed, %d lines...\n\r", l + 1, static_cast<int>(d.lines_sent));
  Qel_Log(text);
  d.confirmed = 1;
  d.state = QEL_CLOSE;
}

// One answer byte in a waiting state.
void Take_Byte(int l, uint8_t c) {
  QelDownload& d = qel_download[l];
  switch (d.state) {
    case QEL_WAIT_BOOT:
      if (c == '^') {
        d.state = QEL_MODE;
        d.lines_sent = 0;
      }
      break;
    case QEL_WAIT_MODE:
      if (c == '?') {
        d.state = QEL_LINE;
        Shm_Put_Byte(Download_Progress(l), 1);
        bus_work.bus_status[l].unit_state = UNIT_STATE_9;
      }
      break;
    case QEL_WAIT_LINE:
      if (c == XOFF) {
        Unitbus[l].request_time = ms_counter;
        d.state = QEL_HELD;
      } else if (c == '~') {
        Unitbus[l].request_time = ms_counter;
        d.state = QEL_LINE;
      } else if (c == '@') {
        Completed(l);
      }
      break;
    case QEL_FILE_END:
      if (c == '@') {
        Completed(l);
      } else {
        Log_Unit("Repeat Download unit %d...\n\r", l);
        d.state = QEL_LINE;
      }
      break;
    case QEL_HELD:
      if (c == XON) d.state = QEL_LINE;
      break;
    default: break;
  }
}

bool Waiting(uint8_t state) {
  return state == QEL_WAIT_BOOT || state == QEL_WAIT_MODE || state == QEL_WAIT_LINE || state == QEL_FILE_END ||
         state == QEL_HELD;
}

// Reads the waiting bytes while the download waits for one; what follows a
// byte that moved it on stays for the next state.
void Read_Answers(int l) {
  uint8_t c;
  while (Waiting(qel_download[l].state) && read(Unitbus[l].fd, &c, 1) == 1) Take_Byte(l, c);
}

void Send_Line(int l) {
  QelDownload& d = qel_download[l];
  int n = Qel_Read_Line(l);
  if (n == 0) {
    d.state = QEL_FILE_END;
    return;
  }
  ssize_t w = write(Unitbus[l].fd, d.line, static_cast<size_t>(n));
  (void)w;
  Unitbus[l].request_time = ms_counter;
  d.lines_sent++;
  d.state = QEL_WAIT_LINE;
}

uint8_t State_Of(int k) { return qel_download[k].state; }

void Remove_File(int l) {
  QelDownload& d = qel_download[l];
  if (Download_Remove(QEL_PATH)) Qel_Log("File 'qel_m.hex' removed...\n\r");
  d.state = QEL_IDLE;
  d.timer = DOWNLOAD_WATCH_TICKS;
  // Only a download the unit confirmed is reported as loaded.
  if (d.confirmed) download_done[l] = 1;
  d.confirmed = 0;
}

}  // namespace

bool Qel_Download_Check() {
  bool found = Download_File_Exists(QEL_PATH);
  if (debug_mask & DBG_SYSTEM) printf("Check QELfile [%d]...\n", found ? 1 : 0);
  return found;
}

void Qel_Log_Start() {
  Download_Log_Start(QEL_LOG);
  if (debug_mask & DBG_SYSTEM) printf("Check QEL logfile...\n");
}

void Qel_Log(const char* text) { Download_Log_Entry(QEL_LOG, text, debug_mask & DBG_SYSTEM); }

int Qel_Read_Line(int l) { return Download_Read_Line(qel_download[l].file, qel_download[l].line, QEL_LINE_MAX, false); }

int Qel_Download(int l) {
  QelDownload& d = qel_download[l];
  bool idle = true;
  for (const QelDownload& q : qel_download) idle = idle && q.state == QEL_IDLE;
  if (idle && Download_Watch_Due(&d.timer)) Look_For_File();
  BusLine& b = Unitbus[l];
  switch (d.state) {
    case QEL_IDLE: return 0;
    case QEL_START:
    case QEL_RESTART:
      if (d.timer > 0) d.timer--;
      else Open_File(l);
      break;
    case QEL_BOOT:
      // Drained before the command: a boot loader quick to answer would
      // otherwise lose its "^" to the drain, and a second "B" gets none.
      Tty_Flush_Input(l);
      Qel_Build_Command(l, 'B');
      b.request_time = ms_counter;
      d.state = QEL_WAIT_BOOT;
      break;
    case QEL_WAIT_BOOT:
      Read_Answers(l);
      if (d.state != QEL_WAIT_BOOT) break;
      switch (Timed_Out(l, BOOT_WAIT_MS)) {
        case NOT_YET: break;
        case PAID:
          Log_Unit("Repeat Download Mode, unit %d...\n\r", l);
          d.state = QEL_BOOT;
          break;
        case SPENT:
          Log_Unit("Download Mode not avail., unit %d\n\r", l);
          d.state = QEL_CLOSE;
          break;
      }
      break;
    case QEL_MODE: {
      ssize_t w = write(b.fd, "@&$", 3);
      (void)w;
      b.request_time = ms_counter;
      d.state = QEL_WAIT_MODE;
      break;
    }
    case QEL_LINE: Send_Line(l); break;
    case QEL_WAIT_MODE:
    case QEL_WAIT_LINE:
    case QEL_FILE_END:
    case QEL_HELD: {
      uint8_t before = d.state;
      Read_Answers(l);
      if (d.state == before) Answer_Timeout(l);
      break;
    }
    case QEL_CLOSE:
      if (d.file) fclose(d.file);
      d.file = nullptr;
      d.state = QEL_REMOVE;
      d.timer = DOWNLOAD_WAIT_TICKS;
      Shm_Put_Byte(Download_Progress(l), 0);
      break;
    case QEL_REMOVE:
      if (d.timer > 0) d.timer--;
      else if (!Download_Others_Busy(l, State_Of, 99)) Remove_File(l);
      break;
    default: break;
  }
  return 1;
}
