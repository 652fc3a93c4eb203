#include "busd/wireless.h"

#include <cstddef>
#include <cstring>

#include "busd/answer.h"
#include "busd/bus_line.h"
#include "busd/download.h"
#include "busd/download_files.h"
#include "busd/frame.h"
#include "common/shm.h"
#include "common/shm_field.h"

namespace {

constexpr CodePair WIRELESS_CODES[] = {
    {2, 2},      {3, 3},      {0x11, 103}, {0x1F, 111}, {0x21, 104}, {0x22, 105}, {0x31, 100},
    {0x32, 101}, {0x34, 106}, {0x35, 102}, {0xF0, 110}, {0xF1, 111}, {0xF7, SENSOR_TYPE_WL_COOLING_DEVICE},
};

constexpr int SLOTS_16 = 16;
constexpr int SLOTS_32 = 32;
constexpr uint8_t NO_SLOT = 255;

// Where a "w" answer keeps the sensor's detail fields: the 16-sensor unit's
// two forms (by software version) and the 32-sensor unit's.
struct DetailLayout {
  int length;
  bool has_state;    // positions 8-9 carry the unit state
  int byte_c;        // position of the third detail byte
  int byte_d;        // position of the fourth: a nibble or a hex byte
  bool nibble_d;
  int detail;        // ten hex bytes from here
};
constexpr DetailLayout LAYOUT_E = {69, true, 44, 46, true, 47};
constexpr DetailLayout LAYOUT_F = {70, true, 44, 46, false, 48};
constexpr DetailLayout LAYOUT_H = {72, false, 46, 48, false, 50};
constexpr uint8_t VERSION_LONG_DETAILS = 20;

// What a register code of a 32-sensor unit's "v" does with its value.
enum RegisterKind : uint8_t { REG_TENTH, REG_PLAIN, REG_ROUNDED, REG_TWO_BIT, REG_LOW_HALF, REG_HIGH_HALF };

struct RegisterItem {
  uint8_t code;
  RegisterKind kind;
  size_t offset;  // per-slot array in ExtUnitData
  uint8_t first;  // two-bit settings: first byte and count
  uint8_t count;
  bool setting;   // one of the settings "W" "S" sends
};

constexpr RegisterItem REGISTERS[] = {
    {0x20, REG_TENTH, offsetof(ExtUnitData, reg20), 0, 0, true},
    {0x21, REG_TENTH, offsetof(ExtUnitData, reg21), 0, 0, true},
    {0x22, REG_TENTH, offsetof(ExtUnitData, reg22), 0, 0, true},
    {0x23, REG_TENTH, offsetof(ExtUnitData, reg23), 0, 0, true},
    {0x24, REG_PLAIN, offsetof(ExtUnitData, reg24), 0, 0, false},
    {0x25, REG_PLAIN, offsetof(ExtUnitData, reg25), 0, 0, false},
    {0x26, REG_PLAIN, offsetof(ExtUnitData, reg26), 0, 0, false},
    {0x27, REG_ROUNDED, offsetof(ExtUnitData, reg27), 0, 0, false},
    {0x28, REG_PLAIN, offsetof(ExtUnitData, reg28), 0, 0, false},
    {0x29, REG_TWO_BIT, offsetof(ExtUnitData, two_bit), 0, 8, true},
    {0x2A, REG_TWO_BIT, offsetof(ExtUnitData, two_bit), 8, 8, true},
    {0x2B, REG_TWO_BIT, offsetof(ExtUnitData, two_bit), 16, 3, true},
    {0x38, REG_LOW_HALF, offsetof(ExtUnitData, status_word1), 0, 0, false},
    {0x39, REG_HIGH_HALF, offsetof(ExtUnitData, status_word1), 0, 0, false},
    {0x3A, REG_LOW_HALF, offsetof(ExtUnitData, status_word2), 0, 0, false},
    {0x3B, REG_HIGH_HALF, offsetof(ExtUnitData, status_word2), 0, 0, false},
};

bool Is_Wide(int l) { return bus_work.bus_status[l].unit_type == UNIT_TYPE_WIRELESS_32; }

// The 32-bit word of slot in a per-slot array of the unit's ExtUnitData. The
// pages read these in place, so each goes in with one aligned store.
uint32_t* Ext_Word(int l, size_t offset, int slot) {
  uint8_t* base = reinterpret_cast<uint8_t*>(&shared_segment->ext_unit_data[l]);
  return reinterpret_cast<uint32_t*>(base + offset + 4 * static_cast<size_t>(slot));
}

void Put_Ext_Int(int l, size_t offset, int slot, int32_t v) {
  Shm_Put_Int(reinterpret_cast<int32_t*>(Ext_Word(l, offset, slot)), v);
}

// pending: the page has changed the slot's settings and they are not yet
// confirmed sent; the unit's answer predates them and the page's current
// values stay until it reports the ones it was sent.
void Apply_Register(int l, int slot, uint8_t code, int32_t v, bool pending) {
  for (const RegisterItem& r : REGISTERS) {
    if (r.code != code) continue;
    if (r.setting && pending) return;
    switch (r.kind) {
      case REG_TENTH: Put_Ext_Int(l, r.offset, slot, v / 10); break;
      case REG_PLAIN: Put_Ext_Int(l, r.offset, slot, v); break;
      case REG_ROUNDED:
        Put_Ext_Int(l, r.offset, slot, v);
        bus_work.bus_status[l].value[slot] = v / 10 + (v % 10 > 5 ? 1 : 0);
        break;
      case REG_TWO_BIT: {
        uint8_t* bytes = &shared_segment->ext_unit_data[l].two_bit[slot][r.first];
        for (int i = 0; i < r.count; i++)
          Shm_Put_Byte(&bytes[i], static_cast<uint8_t>(static_cast<uint32_t>(v) >> (2 * i) & 3));
        break;
      }
      case REG_LOW_HALF: Shm_Put_Word(Ext_Word(l, r.offset, slot), static_cast<uint32_t>(v) & 0xFFFF); break;
      case REG_HIGH_HALF: Shm_Set_Word_Bits(Ext_Word(l, r.offset, slot), static_cast<uint32_t>(v) << 16); break;
    }
    return;
  }
}

// The items of six characters from position p up to end: a code byte and a
// signed value of four hex digits; a code of 255 ends the block.
void Evaluate_Registers(int l, int slot, int p, int end) {
  const BusLine& b = Unitbus[l];
  const bool pending = Shm_Get_Int(&shared_segment->wireless_sensors[l].settings_request[slot]) != 0;
  for (; p + 6 <= end; p += 6) {
    uint8_t code = Answer_Byte(b, p);
    if (code == 255) break;
    Apply_Register(l, slot, code, Hex_To_Long(&b.rx_buffer[p + 2], 4, true), pending);
  }
}

// The flag character of a sensor: true when its details are to be fetched.
bool Wants_Details(int l, int slot, uint8_t flag) {
  BusStatus& s = bus_work.bus_status[l];
  switch (flag) {
    case '1': return true;
    case '0': return bus_work.unit_values[l].slot_id[slot] == 0 && s.sensor_type[slot] != 1;
    case '2': s.sensor_type[slot] = 2; return false;
    default: return false;
  }
}

// The kind byte's type for slot; true when it is neither the configured type nor 2.
bool Set_Slot_Type(int l, int slot, uint8_t type) {
  bus_work.bus_status[l].sensor_type[slot] = type;
  return type != bus_work.unit_config[l].sensor_type[slot] && type != 2;
}

void Clear_Slot(BusStatus& s, int slot) {
  s.value[slot] = 0;
  s.sensor_type[slot] = 0;
  s.slot_byte_a[slot] = 0;
  s.slot_byte_b[slot] = 0;
}

void Set_Nibbles(int l, int slot, int p) {
  const BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  s.slot_byte_a[slot] = Hex_Digit_Value(b.rx_buffer[p]);
  s.slot_byte_b[slot] = Hex_Digit_Value(b.rx_buffer[p + 1]);
}

// The answers of the handshake jobs and of the connection; every other
// letter identifies the unit again. "q" after a handshake "R" gives 7.
void Evaluate_Common(int l, uint8_t r_status) {
  BusLine& b = Unitbus[l];
  if (Answer_Common(l, r_pending[l] == 1 ? BUS_STATUS_R_DONE : BUS_STATUS_Q_DONE)) return;
  switch (b.Cmd) {
    case 'o': Answer_Done(l, BUS_STATUS_O_DONE); break;
    case 'r': Answer_Done(l, r_status); break;
    default: b.next_letter = 'L'; break;
  }
}

void Evaluate_Identification(int l, int wrong_pos) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  if (b.rx_count != 27) {
    b.next_letter = 'L';
    Answer_Wrong_Length(l, wrong_pos);
    return;
  }
  bool wide = Is_Wide(l);
  uint8_t code = static_cast<uint8_t>(b.rx_buffer[1] - 63);
  if (!wide && code == 24) code = UNIT_TYPE_WIRELESS_16;
  if (wide && code == 25) code = UNIT_TYPE_WIRELESS_32;
  s.unit_type = code;
  s.version = Answer_Byte(b, 2);
  Answer_Name(b, 4, s.name);
  s.serial = Answer_Word(b, 14);
  s.value_count = Answer_Byte(b, 18);
  s.output_count = Answer_Byte(b, 20);
  s.unit_state = Answer_Byte(b, 22);
  if (s.unit_state == 3) b.state3_count++;
  Report_Download_End(l);
  s.received_parts |= BUS_PART_IDENT;
  b.identified = 1;
  bool short_of_slots = wide ? s.value_count < SLOTS_32 : s.value_count > SLOTS_16;
  b.next_letter = short_of_slots ? 'Y' : 'V';
}

// A download command's acknowledgement ("dls", "dld", "dle"); the next letter
// stays. Only the one the download awaits counts: a late "dls" must not stand
// for a data line. The download counts its data lines as it takes them.
bool Evaluate_Download_Answer(int l) {
  const uint8_t* p = &Unitbus[l].rx_buffer[1];
  if (p[0] != 'd' || p[1] != 'l' || (p[2] != 's' && p[2] != 'd' && p[2] != 'e')) return false;
  if (p[2] == wl_download[l].awaited) wl_download[l].acknowledged = 1;
  return true;
}

void Store_Details(int l, int slots, const DetailLayout& f) {
  const BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  UnitValues& v = bus_work.unit_values[l];
  int slot = Answer_Byte(b, 2);
  if (b.rx_buffer[1] != 'l' || slot >= slots) return;
  s.serial = Answer_Word(b, 4);
  if (f.has_state) s.unit_state = Answer_Byte(b, 8);
  v.slot_id[slot] = Answer_Byte(b, 14) << 16 | Answer_Word(b, 16);
  v.slot_version[slot] = Answer_Byte(b, 20);
  v.slot_value[slot] = static_cast<int32_t>(static_cast<uint32_t>(Answer_Word(b, 22)) << 16 |
                                            static_cast<uint32_t>(Answer_Word(b, 26)));
  v.slot_word_a[slot] = Answer_Word(b, 32);
  v.slot_word_b[slot] = Answer_Word(b, 36);
  v.slot_byte_a[slot] = Answer_Byte(b, 40);
  v.slot_byte_b[slot] = Answer_Byte(b, 42);
  v.slot_byte_c[slot] = Answer_Byte(b, f.byte_c);
  v.slot_byte_d[slot] = f.nibble_d ? Hex_Digit_Value(b.rx_buffer[f.byte_d]) : Answer_Byte(b, f.byte_d);
  for (int i = 0; i < 10; i++) v.slot_detail[slot][i] = Answer_Byte(b, f.detail + 2 * i);
}

// "v" of a 16-sensor unit: every sensor in one answer.
void Evaluate_List_16(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int n = Answer_Byte(b, 7);
  if (b.rx_count != 15 * n + 11) {
    b.next_letter = 'V';
    Answer_Wrong_Length(l, 5);
    return;
  }
  for (int i = 0; i < SLOTS_16; i++) Clear_Slot(s, i);
  s.serial = Answer_Word(b, 1);
  s.unit_state = Answer_Byte(b, 5);
  s.value_count = static_cast<uint8_t>(n);
  int candidate = -1;
  bool changed = false;
  for (int j = 0; j < n; j++) {
    int p = 9 + 15 * j;
    changed |= Set_Slot_Type(l, j, Wireless_Code_Table[Answer_Byte(b, p)]);
    s.value[j] = Answer_Signed(b, p + 2);
    if (Wants_Details(l, j, b.rx_buffer[p + 12]) && candidate < 0) candidate = j;
    Set_Nibbles(l, j, p + 13);
  }
  s.received_parts |= BUS_PART_VALUES | BUS_PART_OUTPUTS;
  if (changed) s.unit_state = 3;
  Answer_Done(l, BUS_STATUS_DATA_READY);
  if (candidate >= 0) {
    b.wl_detail_slot = static_cast<uint8_t>(candidate);
    b.next_letter = 'W';
  } else {
    b.next_letter = 'V';
  }
}

void Evaluate_Details_16(int l) {
  BusLine& b = Unitbus[l];
  if (Evaluate_Download_Answer(l)) return;
  const DetailLayout& f = bus_work.bus_status[l].version < VERSION_LONG_DETAILS ? LAYOUT_E : LAYOUT_F;
  b.next_letter = 'V';
  if (b.rx_count != f.length) {
    Answer_Wrong_Length(l, 6);
    return;
  }
  Store_Details(l, SLOTS_16, f);
}

// "v" of a 32-sensor unit: the one sensor that "V" asked for.
void Evaluate_Sensor_32(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int k = b.wl_sensor_no;
  uint8_t type = Wireless_Code_Table[Answer_Byte(b, 12)];
  bool cooling = type == SENSOR_TYPE_WL_COOLING_DEVICE;
  int items = cooling ? Answer_Byte(b, 29) : 0;
  if (k < 1 || k > SLOTS_32 || b.rx_count != 29 + items || Answer_Byte(b, 2) != k) {
    b.next_letter = 'V';
    Answer_Wrong_Length(l, 8);
    return;
  }
  int slot = k - 1;
  if (k == 1) b.wl_type_changed = 0;
  Clear_Slot(s, slot);
  s.serial = Answer_Word(b, 4);
  s.value_count = Answer_Byte(b, 10);
  if (s.value_count != 0) {
    if (Set_Slot_Type(l, slot, type)) b.wl_type_changed = 1;
    Set_Nibbles(l, slot, 25);
    s.value[slot] = Answer_Signed(b, 14);
    if (cooling) {
      uint8_t sign = b.rx_buffer[19];
      int32_t second = sign == '+' ? Answer_Word(b, 20) : sign == '-' ? -Answer_Word(b, 20) : 0;
      Put_Ext_Int(l, offsetof(ExtUnitData, second_value), slot, second);
    }
    if (Wants_Details(l, slot, b.rx_buffer[24])) Wl_Queue_Slot(l, static_cast<uint8_t>(slot));
    if (cooling) Evaluate_Registers(l, slot, 31, 27 + items);
  }
  Answer_Done(l, BUS_STATUS_DATA_READY);
  b.next_letter = 'V';
  if (k == SLOTS_32) {
    s.received_parts |= BUS_PART_VALUES | BUS_PART_OUTPUTS;
    if (wl_pending_slots[l][0] != 0 || Shm_Get_Byte(&shared_segment->wireless_sensors[l].program_request) != 0 ||
        Wl_Find_Request(l) >= 0)
      b.next_letter = 'W';
    s.unit_state = b.wl_type_changed ? 3 : Answer_Byte(b, 8);
  }
  b.wl_sensor_no = static_cast<uint8_t>(k + 1);
}

void Evaluate_Details_32(int l) {
  BusLine& b = Unitbus[l];
  if (Evaluate_Download_Answer(l)) return;
  WirelessSensorTable& t = shared_segment->wireless_sensors[l];
  if (b.rx_buffer[1] == 'p') {
    Shm_Put_Byte(&t.program_request, 0);
    b.next_letter = 'V';
    return;
  }
  if (b.rx_buffer[1] == 's') {
    // Only the slot that went out, and only while its word is as it went out.
    uint8_t slot = Answer_Byte(b, 2);
    if (slot < SLOTS_32 && slot == b.wl_sent_slot) {
      Shm_Swap_Word_If(reinterpret_cast<uint32_t*>(&t.settings_request[slot]),
                       static_cast<uint32_t>(b.wl_sent_request), 0);
      b.wl_sent_slot = NO_SLOT;
    }
    return;
  }
  // Units before version 20 give their details in the 16-sensor unit's short form.
  const DetailLayout& f = bus_work.bus_status[l].version < VERSION_LONG_DETAILS ? LAYOUT_E : LAYOUT_H;
  b.next_letter = 'V';
  if (b.rx_count != f.length) {
    Answer_Wrong_Length(l, 9);
    return;
  }
  Store_Details(l, SLOTS_32, f);
}

}  // namespace

constinit const std::array<uint8_t, 256> Wireless_Code_Table = Build_Code_Table(WIRELESS_CODES);

int Wl_Build_Command(int l, uint8_t letter, const char* text) {
  BusLine& b = Unitbus[l];
  const BusCommand& c = bus_work.bus_command[l];
  FrameWriter w;
  switch (letter) {
    case 'K': {
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
      bool ended = false;
      for (int i = 0; i < 10; i++) {
        uint8_t ch = static_cast<uint8_t>(c.name[i]);
        if (ch == 0) ended = true;
        Frame_Put_Char(w, ended || ch < 0x20 ? ' ' : ch);
      }
      int slots = Is_Wide(l) ? SLOTS_32 : SLOTS_16;
      Frame_Put_Hex(w, static_cast<uint32_t>(slots), 2);
      for (int i = 0; i < slots; i++) Frame_Put_Hex(w, c.item_bytes[i], 2);
      break;
    }
    case 'S':
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
      Frame_Put_Hex(w, c.summary, 1);
      break;
    case 'O': Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter); break;
    case 'V':
      if (!Is_Wide(l)) return Bus_Send_Request(l, letter);
      if (b.wl_sensor_no == 0 || b.wl_sensor_no > SLOTS_32) b.wl_sensor_no = 1;
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
      Frame_Put_Char(w, '#');
      Frame_Put_Hex(w, b.wl_sensor_no, 2);
      break;
    case 'W':
      if (text == nullptr) return Bus_Send_Request(l, letter);
      wl_download[l].acknowledged = 0;
      Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
      Frame_Put_Bytes(w, text, static_cast<int>(strnlen(text, TX_BUFFER_SIZE)));
      break;
    default: return Bus_Send_Request(l, letter);
  }
  return Bus_Write_Frame(l, w);
}

void Wl_Evaluate_Answer(int l) {
  switch (Unitbus[l].Cmd) {
    case 'l': Evaluate_Identification(l, 4); break;
    case 'v': Evaluate_List_16(l); break;
    case 'w': Evaluate_Details_16(l); break;
    default: Evaluate_Common(l, BUS_STATUS_Q_DONE); break;
  }
  Unitbus[l].awaiting_answer = 0;
}

void Wl32_Evaluate_Answer(int l) {
  switch (Unitbus[l].Cmd) {
    case 'l': Evaluate_Identification(l, 7); break;
    case 'v': Evaluate_Sensor_32(l); break;
    case 'w': Evaluate_Details_32(l); break;
    default: Evaluate_Common(l, BUS_STATUS_DATA_READY); break;
  }
  Unitbus[l].awaiting_answer = 0;
}

void Wl_Queue_Slot(int l, uint8_t slot) {
  uint8_t* queue = wl_pending_slots[l];
  const uint8_t entry = static_cast<uint8_t>(slot + 1);
  for (int i = 0; i < SLOTS_32; i++) {
    if (queue[i] == entry) return;
    if (queue[i] == 0) {
      queue[i] = entry;
      return;
    }
  }
}

int Wl_Find_Request(int unit) {
  if (unit < 0 || unit >= LINE_COUNT) return -1;
  const WirelessSensorTable& t = shared_segment->wireless_sensors[unit];
  for (int s = 0; s < SLOTS_32; s++)
    if (Shm_Get_Int(&t.settings_request[s]) != 0) return s;
  return -1;
}

int32_t Hex_To_Long(const uint8_t* text, int digits, bool is_signed) {
  if (digits < 1 || digits > 8) return 0;
  uint32_t v = 0;
  for (int i = 0; i < digits; i++) {
    uint8_t ch = text[i];
    uint32_t d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10u;
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10u;
    else return 0;
    v = v << 4 | d;
  }
  if (is_signed && text[0] > '7' && digits < 8) v |= ~0u << (4 * digits);
  return static_cast<int32_t>(v);
}
