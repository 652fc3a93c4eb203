/*
 * Builds request frames in fixed buffers, writes them to a line and puts together the answers that
 * come back. Bus_Send_Request picks the letter and payload, and FrameWriter bounds every append.
 * Frame_End adds the XOR checksum and ETX, and Bus_Write_Frame writes the frame and arms the line
 * through Bus_Arm_Line. Bus_Receive then drains the line and passes each byte to Receive_Byte,
 * which collects what follows STX. At ETX, Frame_Ended checks the checksum and sets Cmd and
 * answer_complete for the caller, while frames begun by another master are recognised by their
 * letter and not collected.
 */
#include "busd/frame.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "busd/bus_line.h"
#include "busd/wireless.h"
#include "common/shm_field.h"
#include "common/shm.h"

// cap must be at least 5 for a frame with no payload: STX, the letter, two checksum digits and
// ETX.
void Frame_Begin(FrameWriter& w, uint8_t* buf, int cap, uint8_t letter) {
  w.buf = buf;
  w.cap = cap;
  w.len = 0;
  w.overflow = false;
  Frame_Put_Char(w, STX);
  Frame_Put_Char(w, letter);
}

void Frame_Put_Char(FrameWriter& w, uint8_t c) {
  // Past the capacity a character is dropped and overflow is set, so Frame_End refuses the whole
  // frame instead of sending it cut short.
  if (w.len >= w.cap) {
    w.overflow = true;
    return;
  }
  w.buf[w.len++] = c;
}

void Frame_Put_Bytes(FrameWriter& w, const void* text, int n) {
  const uint8_t* p = static_cast<const uint8_t*>(text);
  for (int i = 0; i < n; i++) Frame_Put_Char(w, p[i]);
}

// Most significant digit first, and higher bits are not written: value 0x1A5 with digits 2 gives
// 'A' then '5'.
void Frame_Put_Hex(FrameWriter& w, uint32_t value, int digits) {
  static const char HEX[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; i--) Frame_Put_Char(w, HEX[(value >> (4 * i)) & 0xF]);
}

int Frame_End(FrameWriter& w) {
  // Refused when a character was dropped, when fewer than STX and the letter are held, or when two
  // digits and ETX no longer fit. The checksum is the XOR of every byte after STX, the letter
  // included: letter 'I' (0x49) with payload "01" (0x30, 0x31) gives 0x48, sent as "48".
  if (w.overflow || w.len < 2 || w.cap - w.len < 3) {
    w.overflow = true;
    return -1;
  }
  uint8_t sum = 0;
  for (int i = 1; i < w.len; i++) sum ^= w.buf[i];
  Frame_Put_Hex(w, sum, 2);
  Frame_Put_Char(w, ETX);
  return w.len;
}

void Bus_Arm_Line(int l) {
  BusLine& b = Unitbus[l];
  b.rx_count = 0;
  b.request_time = ms_counter;
  b.awaiting_answer = 1;
  b.timed_out = 0;
  b.answer_complete = 0;
  b.frame_ended = 0;
}

int Bus_Write_Frame(int l, FrameWriter& w) {
  int len = Frame_End(w);
  if (len < 0) {
    printf("Befehl '%c' an ttyS%u zu lang, nicht gesendet\n", w.cap > 1 ? w.buf[1] : '?', tty_port[l]);
    len = 0;
  } else {
    // Short writes are covered by the answer time-out.
    ssize_t n = write(Unitbus[l].fd, w.buf, static_cast<size_t>(len));
    (void)n;
  }
  Bus_Arm_Line(l);
  return len;
}

static bool Is_Hex_Digit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

static uint8_t Digit(uint8_t c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

uint8_t Hex_To_Byte(const uint8_t* text) {
  if (!Is_Hex_Digit(text[0]) || !Is_Hex_Digit(text[1])) return 255;
  return static_cast<uint8_t>(Digit(text[0]) << 4 | Digit(text[1]));
}

uint8_t Hex_Digit_Value(uint8_t c) {
  if (c < '0') return 0;
  if (c <= '9') return c - '0';
  if (c < 'A') return 10;
  if (c <= 'F') return c - 'A' + 10;
  return 15;
}

// Another master's request on the line: its letters right after STX.
static bool Is_Foreign_Letter(uint8_t c) { return c == 'A' || c == 'B' || c == 'I' || c == 'J'; }

static void Frame_Ended(int l) {
  BusLine& b = Unitbus[l];
  // Bus set means another master's request: it is dropped unchecked, and frame_ended stays 0.
  if (b.Bus == 1) {
    b.Bus = 0;
  } else {
    if (b.rx_count > 2) {
      int n = b.rx_count - 2;
      uint8_t sum = 0;
      // The last two stored bytes are the checksum digits, compared against the XOR of every byte
      // before them, starting with the answer's letter in rx_buffer[0].
      for (int i = 0; i < n; i++) sum ^= b.rx_buffer[i];
      // Hex_To_Byte's 255 for a bad digit must not match an XOR of 0xFF.
      const uint8_t* check = &b.rx_buffer[n];
      if (Is_Hex_Digit(check[0]) && Is_Hex_Digit(check[1]) && sum == Hex_To_Byte(check)) {
        b.Cmd = b.rx_buffer[0];
        b.answer_complete = 1;
        Stage_Frame_Taken(l);
        // A good answer refills the try budget of module & 3, except for answers j and C.
        if (b.Cmd != 'j' && b.Cmd != 'C') b.tries[b.module & 3] = TRIES_FULL;
      } else if (Line_Debug(l, DBG_CHARS)) {
        printf("Wrong chksum Empfangene Zeichen=%d: %.2X [Cnt=%d]\n", b.rx_count + 1, sum, chksum_errors[l]);
        chksum_errors[l]++;
      }
    }
    // Set whether or not the checksum matched; answer_complete is set only when it did.
    b.frame_ended = 1;
  }
  b.receiving = 0;
}

// One byte of the line's input.
static void Receive_Byte(int l, uint8_t c) {
  BusLine& b = Unitbus[l];
  if (Line_Debug(l, DBG_CHARS)) {
    if (c == ETX) printf("\n");
    else printf("%c", c);
  }
  if (c == STX) {
    b.rx_count = 0;
    memset(b.rx_buffer, 0, sizeof b.rx_buffer);
    b.Bus = 0;
    b.receiving = 1;
  } else if (Is_Foreign_Letter(c) && b.rx_count == 0) {
    b.Bus = 1;
    b.QEL_Connect = 1;
    b.WEM_Connect = 0;
  } else if (c == ETX) {
    Frame_Ended(l);
  } else if (b.receiving == 1 && b.Bus == 0 && b.rx_count < RX_KEEP) {
    b.rx_buffer[b.rx_count++] = c;
  }
}

void Bus_Receive(int l) {
  BusLine& b = Unitbus[l];
  // All that waits on the line, a block per read: a read per byte cost a
  // system call each, some 35 per answer frame.
  uint8_t block[256];
  ssize_t n;
  while ((n = read(b.fd, block, sizeof block)) > 0) {
    for (ssize_t i = 0; i < n; i++) Receive_Byte(l, block[i]);
  }
  // For unit type 15, the QEL_Connect flag that a foreign frame sets is cleared again after each
  // drain.
  if (bus_work.bus_status[l].unit_type == 15 && b.QEL_Connect == 1) b.QEL_Connect = 0;
}

// "W" to a 32-sensor wireless unit: program request, a slot's settings, or
// the next queued detail slot; the table is read in place.
static void Put_Wireless_Request(int l, FrameWriter& w) {
  BusLine& b = Unitbus[l];
  const WirelessSensorTable& t = shared_segment->wireless_sensors[l];
  if (t.program_request == 1) {
    Frame_Put_Char(w, 'P');
    return;
  }
  int s = Wl_Find_Request(l);
  if (s >= 0) {
    // "w s" clears the word only while it still holds this value: a change
    // made while the frame is on its way goes out with the next "W".
    b.wl_sent_slot = static_cast<uint8_t>(s);
    b.wl_sent_request = Shm_Get_Int(&t.settings_request[s]);
    Frame_Put_Char(w, 'S');
    Frame_Put_Hex(w, static_cast<uint32_t>(s), 2);
    Frame_Put_Bytes(w, "A0", 2), Frame_Put_Hex(w, static_cast<uint32_t>(t.reg20[s]), 4);
    Frame_Put_Bytes(w, "A1", 2), Frame_Put_Hex(w, static_cast<uint32_t>(t.reg21[s]), 4);
    Frame_Put_Bytes(w, "A2", 2), Frame_Put_Hex(w, static_cast<uint32_t>(t.reg22[s]), 4);
    Frame_Put_Bytes(w, "A3", 2), Frame_Put_Hex(w, static_cast<uint32_t>(t.reg23[s]), 4);
    // Two bits per setting, byte 18 first; three registers of eight settings.
    uint32_t acc = 0;
    // acc is never cleared, so AB carries bytes 18, 17 and 16 in its low six bits with 18 highest.
    // The four digits of AA keep only bytes 15..8, and those of A9 bytes 7..0.
    for (int i = 18; i >= 0; i--) {
      acc = (acc << 2) | (t.two_bit[s][i] & 3u);
      if (i == 16) Frame_Put_Bytes(w, "AB", 2), Frame_Put_Hex(w, acc, 4);
      if (i == 8) Frame_Put_Bytes(w, "AA", 2), Frame_Put_Hex(w, acc, 4);
      if (i == 0) Frame_Put_Bytes(w, "A9", 2), Frame_Put_Hex(w, acc, 4);
    }
    return;
  }
  // With no settings request, the first queued entry is taken minus one, and the queue moves up
  // one place with 0 filling its last byte.
  b.wl_detail_slot = static_cast<uint8_t>(wl_pending_slots[l][0] - 1);
  memmove(&wl_pending_slots[l][0], &wl_pending_slots[l][1], sizeof wl_pending_slots[l] - 1);
  wl_pending_slots[l][sizeof wl_pending_slots[l] - 1] = 0;
  Frame_Put_Char(w, 'L');
  Frame_Put_Hex(w, b.wl_detail_slot, 2);
}

int Bus_Send_Request(int l, uint8_t letter) {
  BusLine& b = Unitbus[l];
  if (Line_Debug(l, DBG_REQUEST)) printf("Daten '%c' von %.1u [ttyS%u] anfordern...\n", letter, l + 1, tty_port[l]);
  FrameWriter w;
  switch (letter) {
    case 'A':
    case 'I':
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
      Frame_Put_Hex(w, b.module + 1u, 2);
      break;
    case 'R':
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, 'Q');
      Frame_Put_Hex(w, (bus_work.bus_command[l].r_argument - 1u) & 0xFF, 2);
      r_pending[l] = 1;
      break;
    case 'Y':
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, 'R');
      r_pending[l] = 0;
      break;
    case 'W':
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, 'W');
      if (bus_work.bus_status[l].unit_type == 21) {
        Put_Wireless_Request(l, w);
      } else {
        Frame_Put_Char(w, 'L');
        Frame_Put_Hex(w, b.wl_detail_slot, 2);
      }
      break;
    default:
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
      r_pending[l] = 0;
      break;
  }
  return Bus_Write_Frame(l, w);
}

void Print_Timestamp() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  printf("%.2d.%.2d.%.4d %.2d:%.2d:%.2d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}
