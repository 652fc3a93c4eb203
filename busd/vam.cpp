/*
 * Builds the requests for the rack RFID controllers and hands their answers to the
 * Befehl_*_auswerten evaluators. Per-line tag state lives in arrays indexed by line and height
 * unit, and TAG_Lesestatus decides what is asked: a height unit still being read makes N request
 * its tag data. Each access to a controller's VamUnitData or VamRequest in the segment is
 * bracketed by a take/release pair on that unit's busy_word, timed by the daemon's own ms_counter.
 * Vam_Send_Command sets the letter's poll interval, builds the payload, writes the frame and
 * resets the download receiver. Vam_Evaluate_Answer first honours a reset request, then dispatches
 * by the answer letter.
 */
#include "busd/vam.h"

#include <cstdio>
#include <cstring>

#include "busd/bus_line.h"
#include "busd/download.h"
#include "busd/frame.h"
#include "busd/vam_fields.h"
#include "busd/vam_tables.h"
#include "common/shm.h"
#include "common/shm_field.h"

// TAG_* read state of each height unit's tag; it is compared by order against TAG_DEFECT and
// TAG_NEW, so the order of the codes matters.
uint8_t TAG_Lesestatus[4][VAM_HE];
uint8_t tag_event_code[4][VAM_HE];
// 1 while a position is held; a held position is not cleared when answer a no longer names it.
uint8_t tag_held[4][VAM_HE];
uint8_t tag_error_bits[4][VAM_HE];
// VAM_REQ_* bits still to be raised for each height unit; Vam_Raise_Owed moves them into
// vam_request one height unit at a time.
uint8_t tag_owed[4][VAM_HE];
// Client slot and height unit of the request that the last Q acknowledges, used again by the
// answers q and D.
uint8_t Quit_Prozess_ID[4];
uint8_t quit_he[4];
uint8_t w_field_code[4];
uint8_t a_request_mode[4] = {1, 1, 1, 1};
uint8_t a_answer_count[4];
// A single value for all lines: the second status character of the last answer a on any line.
uint8_t last_status_char;
uint8_t n_repeats_left = 10;

// Holes go three to a height unit: holes 1, 2 and 3 give he 0 with offsets 2, 1 and 0, and hole 4
// gives he 1 with offset 2.
bool Vam_Hole_To_He(int hole, int* he, int* offset) {
  if (hole < 1 || hole > VAM_MAX_HOLE) return false;
  *he = hole % 3 == 0 ? hole / 3 - 1 : hole / 3;
  static const int OFFSET_BY_REST[3] = {0, 2, 1};
  *offset = OFFSET_BY_REST[hole % 3];
  return true;
}

// Inverse of Vam_Hole_To_He: he 0 with stored offset 2 gives hole 1.
int Vam_Hole_Of(int l, int he) { return (he + 1) * 3 - shared_segment->vam_unit_data[l].tag_hole[he]; }

// Acquire load because ms_counter is advanced by the SIGALRM handler.
static uint32_t Now_Ms() { return __atomic_load_n(&ms_counter, __ATOMIC_ACQUIRE); }
// The tick's counter, so that a hold is measured in the daemon's own time.
static const VamBusyClock bus_clock = {Now_Ms, Vam_Busy_Pause};

// Stamps the line's request time, then takes the unit's busy word for writing; each take in these
// files is paired with its release before the function returns.
void Vam_Take_Write(int l) {
  Unitbus[l].request_time = Now_Ms();
  Vam_Busy_Write_Begin(&shared_segment->vam_unit_data[l].busy_word, VAM_HOLD_MS, VAM_BUSY_BREAK, bus_clock);
}

void Vam_Release_Write(int l) { Vam_Busy_Write_End(&shared_segment->vam_unit_data[l].busy_word); }

void Vam_Take_Read(int l) {
  Unitbus[l].request_time = Now_Ms();
  Vam_Busy_Read_Begin(&shared_segment->vam_unit_data[l].busy_word, VAM_FLAG_BUS_READING, VAM_HOLD_MS, VAM_BUSY_BREAK,
                      bus_clock);
}

void Vam_Release_Read(int l) { Vam_Busy_Read_End(&shared_segment->vam_unit_data[l].busy_word, VAM_FLAG_BUS_READING); }

// Reports the handshake status and records in last_command which handshake command it answers.
void Vam_Complete(int l, uint8_t status) {
  bus_work.bus_status[l].handshake_status = status;
  Unitbus[l].last_command = bus_work.bus_command[l].handshake_command;
}

bool Vam_Debug(int l) { return vam_debug[l] & 0x01; }

void Vam_Wrong_Length(int l, char letter, int should) {
  if (Line_Debug(l, DBG_CHARS))
    printf("Wrong datalen (VAM - Command '%c') Ist: %d, Soll: %d\n", letter, Unitbus[l].rx_count, should);
}

// Two hex characters at rx_buffer[p] as one byte.
uint8_t Vam_Hex(int l, int p) { return Hex_To_Byte(&Unitbus[l].rx_buffer[p]); }

const char* Vam_Rx(int l, int p) { return reinterpret_cast<const char*>(&Unitbus[l].rx_buffer[p]); }

namespace {

// The hole number of the lowest height unit that is being read, or -1.
int Reading_Position(int l) {
  // The scan runs from index 0, so lower height units are read first.
  for (int he = 0; he < VAM_HE; he++)
    if (Vam_Reading(TAG_Lesestatus[l][he])) return he;
  return -1;
}

void Vam_Build_A(int l, FrameWriter& w) {
  // A mode other than 1 or 2 is reset to 1 before it is sent.
  if (a_request_mode[l] != 1 && a_request_mode[l] != 2) a_request_mode[l] = 1;
  Frame_Put_Hex(w, a_request_mode[l], 2);
}

// A plain poll in place of a request that has nothing to carry.
void Become_A01(int l, FrameWriter& w) {
  // Rewrites the frame in place: the letter after the start byte becomes 'A', and the length drops
  // back to those two bytes, discarding anything already put.
  w.buf[1] = 'A';
  w.len = 2;
  a_request_mode[l] = 1;
  Vam_Build_A(l, w);
}

void Vam_Build_K(int l, FrameWriter& w) { Frame_Put_Bytes(w, bus_work.bus_command[l].name, 10); }

void Vam_Build_N(int l, FrameWriter& w) {
  Vam_Take_Read(l);
  int he = Reading_Position(l);
  if (he < 0) {
    // Nothing left to read: poll instead.
    Become_A01(l, w);
    poll_interval[l] = 1000;
  } else {
    uint8_t start = 0, count = 0;
    // The read stage picks the start address and byte count sent after the hole; a stage not
    // listed sends 0 and 0.
    switch (TAG_Lesestatus[l][he]) {
      case TAG_READ_UID:
      case TAG_NEW: start = 0xFF, count = 0x04; break;
      case TAG_READ_50: start = 0x32, count = 0x32; break;
      case TAG_READ_100: start = 0x64, count = 0x3B; break;
      case TAG_READ_159: start = 0x9F, count = 0x30; break;
      default: break;
    }
    Frame_Put_Hex(w, static_cast<uint32_t>(Vam_Hole_Of(l, he)), 2);
    Frame_Put_Hex(w, start, 2);
    Frame_Put_Hex(w, count, 2);
  }
  Vam_Release_Read(l);
}

// False when no client asks for an acknowledgement: no frame then.
bool Vam_Build_Q(int l, FrameWriter& w) {
  Vam_Take_Write(l);
  bool found = false;
  // The first set bit 0 wins, in height-unit order and then client-slot order; its slot and height
  // unit are kept for the answers q and D.
  for (int he = 0; he < VAM_HE && !found; he++) {
    for (int slot = 0; slot < CLIENT_SLOT_COUNT && !found; slot++) {
      uint8_t* request = &shared_segment->set_requests[l][slot].tag_requests[he];
      if (!(Shm_Get_Byte(request) & 1)) continue;
      found = true;
      quit_he[l] = static_cast<uint8_t>(he);
      Quit_Prozess_ID[l] = static_cast<uint8_t>(slot);
      uint8_t code = TAG_Lesestatus[l][he];
      // Removed tags are acknowledged with mode 2, and defect, new or present tags with mode 1.
      int mode = code == TAG_REMOVED ? 2 : (code == TAG_DEFECT || code == TAG_NEW || code == TAG_PRESENT) ? 1 : 0;
      if (mode == 0) {
        // Not a tag that can be acknowledged: the client's request is dropped.
        Become_A01(l, w);
        Shm_Clear_Bits(request, 1);
      } else {
        Frame_Put_Hex(w, static_cast<uint32_t>(Vam_Hole_Of(l, he)), 2);
        Frame_Put_Hex(w, static_cast<uint32_t>(mode), 2);
        Frame_Put_Hex(w, SENSOR_TYPE_RFID_TAG, 2);
      }
    }
  }
  Vam_Release_Write(l);
  return found;
}

void Vam_Build_S(int l, FrameWriter& w) {
  Vam_Take_Read(l);
  uint32_t flags = Shm_Get_Word(&shared_segment->vam_request[l].flags);
  Frame_Put_Hex(w, 0, 2);
  if (flags & VAM_REQ_LED_ON) {
    // With VAM_REQ_LED_ON, a 200-bit map is sent as 25 hex bytes; holes 4..6 set bits 4, 5 and 6
    // of byte 0, which gives 0x70.
    uint8_t map[25] = {};
    const UnitConfig& c = shared_segment->unit_config[l];
    for (int i = 0; i < VAM_HE; i++) {
      if (c.sensor_type[i] != SENSOR_TYPE_RFID_TAG) continue;
      int first = c.scale_low[i] & 0xFF, last = c.scale_high[i] & 0xFF;
      // Ranges with first >= last are skipped.
      if (first >= last) continue;
      // The map has room for holes 0..199 only.
      for (int h = first; h <= last && h < 200; h++) map[h / 8] |= static_cast<uint8_t>(1u << (h % 8));
    }
    Frame_Put_Hex(w, 1, 2);
    for (uint8_t b : map) Frame_Put_Hex(w, b, 2);
  } else {
    Frame_Put_Hex(w, 0, 2);
    // Without the LED request, 50 'F' characters fill the place of the map.
    for (int i = 0; i < 50; i++) Frame_Put_Char(w, 'F');
  }
  Vam_Release_Read(l);
}

void Vam_Build_T(int l, FrameWriter& w) {
  uint8_t kind = vam_download[l].file_kind;
  // Only a controller or antenna file kind is sent, with a poll interval of 30000; any other kind
  // sends 0.
  if (kind == VAM_FILE_CONTROLLER || kind == VAM_FILE_ANTENNA) {
    Frame_Put_Hex(w, kind, 2);
    poll_interval[l] = 30000;
  } else {
    Frame_Put_Hex(w, 0, 2);
  }
}

void Vam_Build_U(int l, FrameWriter& w) {
  Vam_Take_Read(l);
  const VamRequest& r = shared_segment->vam_request[l];
  Frame_Put_Bytes(w, r.location, 32);
  Frame_Put_Bytes(w, r.building, 32);
  Frame_Put_Bytes(w, r.level, 32);
  Frame_Put_Bytes(w, r.room, 32);
  Frame_Put_Bytes(w, r.row, 16);
  Frame_Put_Bytes(w, r.racknumber, 8);
  Vam_Release_Read(l);
}

// One field's data as W sends it.
void Put_Field(FrameWriter& w, const VamField& f, const uint8_t* request) {
  // Bytes go out as 4 hex digits, integers clamped to 0..99999999 as 8 zero-padded digits (42
  // gives 00000042), and text up to width bytes padded with NUL to exactly width.
  const uint8_t* p = request + f.request_offset;
  switch (f.kind) {
    case VAM_FIELD_BYTE: Frame_Put_Hex(w, *p, 4); break;
    case VAM_FIELD_INT: {
      int32_t v;
      memcpy(&v, p, sizeof v);
      // Eight digits is all the two blocks hold.
      if (v < 0) v = 0;
      if (v > 99999999) v = 99999999;
      char digits[9];
      snprintf(digits, sizeof digits, "%.8i", v);
      Frame_Put_Bytes(w, digits, 8);
      break;
    }
    case VAM_FIELD_TEXT: {
      int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(p), f.width));
      Frame_Put_Bytes(w, p, n);
      for (int i = n; i < f.width; i++) Frame_Put_Char(w, 0);
      break;
    }
  }
}

void Vam_Build_W(int l, FrameWriter& w) {
  poll_interval[l] = 8000;
  Vam_Take_Read(l);
  VamRequest& r = shared_segment->vam_request[l];
  uint8_t he = r.tag_index;
  uint32_t flags = Shm_Get_Word(&r.flags);
  const VamField* field = nullptr;
  // Only the first field whose bit is set goes out per request, in VAM_FIELDS order; its start
  // block is kept in w_field_code for the answer w.
  for (int i = 0; i < VAM_FIELD_COUNT && !field; i++)
    if (flags & VAM_FIELDS[i].bit) field = &VAM_FIELDS[i];
  if (he >= VAM_HE) {
    // No such height unit: the request cannot be served and is dropped.
    printf("VAM %d: Tag-Index %u ungueltig, Anforderung verworfen\n", l + 1, he);
    if (field) Shm_Clear_Word_Bits(&r.flags, field->bit);
    Become_A01(l, w);
  } else {
    Frame_Put_Hex(w, static_cast<uint32_t>(Vam_Hole_Of(l, he)), 2);
    // With no field bit set, only the hole is sent.
    if (field) {
      Frame_Put_Hex(w, field->start_block, 2);
      Frame_Put_Hex(w, field->blocks, 2);
      Put_Field(w, *field, reinterpret_cast<const uint8_t*>(&r));
      w_field_code[l] = field->start_block;
    }
  }
  Vam_Release_Read(l);
}

bool Send_Debug(int l) { return (vam_debug[l] & 0x01) || Line_Debug(l, DBG_REQUEST); }

}  // namespace

int Vam_Send_Command(int l, uint8_t letter) {
  BusLine& b = Unitbus[l];
  // Zeroed over VAM_TX_SIZE before each request, so no bytes of a longer earlier frame remain
  // behind this one.
  memset(b.tx_buffer, 0, VAM_TX_SIZE);
  FrameWriter w;
  Frame_Begin(w, b.tx_buffer, VAM_TX_SIZE, letter);
  switch (letter) {
    // Each letter sets its poll interval first, so a builder can override it: N with nothing left
    // to read sets 1000 in place of 10000.
    case 'A': poll_interval[l] = 1000, Vam_Build_A(l, w); break;
    case 'K': poll_interval[l] = 2000, Vam_Build_K(l, w); break;
    case 'L': poll_interval[l] = 5000; break;
    case 'N': poll_interval[l] = 10000, Vam_Build_N(l, w); break;
    case 'Q':
      poll_interval[l] = 10000;
      if (!Vam_Build_Q(l, w)) {
        // Nothing to acknowledge: done at once, and no frame whose answer
        // could undo the report.
        Vam_Complete(l, BUS_STATUS_Q_DONE);
        b.next_letter = 'L';
        return 0;
      }
      break;
    case 'S': Vam_Build_S(l, w); break;
    case 'T': Vam_Build_T(l, w); break;
    case 'U': Vam_Build_U(l, w); break;
    case 'W': Vam_Build_W(l, w); break;
    case 'X': poll_interval[l] = 8000; break;
    default: break;
  }
  int len = Bus_Write_Frame(l, w);
  if (Send_Debug(l)) printf("Sende Befehl %c an [%d]: [STX]%s[ETX]\n", b.tx_buffer[1], l + 1, &b.tx_buffer[0]);
  vam_download[l].rx_state = 0;
  return len;
}

void Vam_Evaluate_Answer(int l) {
  BusLine& b = Unitbus[l];
  auto* reset = reinterpret_cast<uint32_t*>(&shared_segment->ext_unit_data[l].ext_request);
  // A reset is asked for by writing 123 into ext_request. The swap to 0 happens only while the
  // word holds that value, so each request resets once: all tag state of the line is cleared and
  // Vam_Download_Init is called.
  if (Shm_Swap_Word_If(reset, 123, 0)) {
    memset(tag_held[l], 0, VAM_HE);
    memset(TAG_Lesestatus[l], 0, VAM_HE);
    memset(tag_event_code[l], 0, VAM_HE);
    memset(tag_error_bits[l], 0, VAM_HE);
    memset(tag_owed[l], 0, VAM_HE);
    quit_he[l] = 0;
    Vam_Download_Init();
  }
  // 'C' and 'D' are the controller's checksum-error and refusal replies; the other answers use
  // lower-case letters.
  switch (b.Cmd) {
    case 'a': Befehl_A_auswerten(l); break;
    case 'C':
      if (Vam_Debug(l)) {
        printf("Empfangene Zeichen     : %s\n", Vam_Rx(l, 0));
        printf("C = Checksummenfehler...\n\n");
      }
      break;
    case 'D': Befehl_D_auswerten(l); break;
    case 'k': Befehl_K_auswerten(l); break;
    case 'l': Befehl_L_auswerten(l); break;
    case 'n': Befehl_N_auswerten(l); break;
    case 'q': Befehl_Q_auswerten(l); break;
    case 's': Befehl_S_auswerten(l); break;
    case 'u': Befehl_U_auswerten(l); break;
    case 'v': Befehl_V_auswerten(l); break;
    case 'w': Befehl_W_auswerten(l); break;
    case 'x': Befehl_X_auswerten(l); break;
    default:
      if (Vam_Debug(l)) printf("Unbekannte Antwort! --> Unitbus[su].Cmd = %c (HEX: 0x%X)\n", b.Cmd, b.Cmd);
      break;
  }
  b.awaiting_answer = 0;
}
