#include "busd/qel.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "busd/answer_fields.h"
#include "busd/bus_line.h"
#include "busd/download.h"
#include "busd/download_files.h"
#include "busd/frame.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"

namespace {

// Answer lengths, letter and checksum included.
constexpr int MODULE_I_LENGTH = 42;
constexpr int MODULE_A_MIN_LENGTH = 19;
constexpr int STRIP_I_LENGTH = 82;
constexpr int STRIP_A_LENGTH = 113;
constexpr int MAIN_VALUES_LENGTH = 117;
constexpr int MAIN_OUTPUTS_LENGTH = 74;

constexpr int LIMIT_SLOTS = 40;

struct TypePair {
  uint8_t from;
  uint8_t to;
};

// Identification codes (letter - 63) of module and main-unit answers; 12, 13
// and 14 stay as they are.
constexpr TypePair MODULE_REMAP[] = {{17, 8}, {18, 9}, {15, 12}, {11, 22}, {16, 13}, {19, 10}, {20, 17}};
constexpr TypePair STRIP_REMAP[] = {{12, 18}, {13, 19}, {14, 20}};

template <size_t N>
uint8_t Type_Of_Letter(uint8_t letter, const TypePair (&pairs)[N]) {
  uint8_t raw = static_cast<uint8_t>(letter - 63);
  for (const TypePair& p : pairs)
    if (p.from == raw) return p.to;
  return raw;
}

bool Is_Main_Unit(uint8_t type) { return type == 10 || type == 17 || type == 23; }

// Module number of the answer or request, 0 when outside 1..4 (a bad or
// missing number must not index below or past the module arrays).
int Module_Number(int m) { return m >= 1 && m <= 4 ? m : 0; }

// limit_reports lives in the segment and is read by the daemon while we
// write it: every word goes in with one aligned store (Limit_Word).
void Report_Limits(int l, int slot, int32_t first, int32_t second, int32_t third) {
  if (slot < 0 || slot >= LIMIT_SLOTS) return;
  LimitSync& r = shared_segment->limit_reports[l];
  Shm_Put_Int(Limit_Word(r, offsetof(LimitSync, limit1), slot), first);
  Shm_Put_Int(Limit_Word(r, offsetof(LimitSync, limit2), slot), second);
  Shm_Put_Int(Limit_Word(r, offsetof(LimitSync, limit3), slot), third);
}

void Report_Slot_Byte(int l, int slot, uint8_t value) {
  if (slot >= 0 && slot < LIMIT_SLOTS) Shm_Put_Byte(&shared_segment->limit_reports[l].slot_byte[slot], value);
}

void Report_Serial(int l, int slot, int32_t serial) {
  if (slot < 0 || slot >= LIMIT_SLOTS) return;
  Shm_Put_Int(Limit_Word(shared_segment->limit_reports[l], offsetof(LimitSync, module_serial), slot), serial);
}

// The flag of module index (0..3)'s report: after a "B" it left unanswered
// (once; its marks are gone), whether it was away meanwhile or passed the
// "B" over.
uint8_t Report_Flag_Of(BusLine& b, int index) {
  const uint8_t bit = static_cast<uint8_t>(1u << index);
  if (!(b.limits_owed & bit)) return LIMITS_REPORTED;
  const bool silent = b.limits_silent & bit;
  b.limits_owed = static_cast<uint8_t>(b.limits_owed & ~bit);
  b.limits_silent = static_cast<uint8_t>(b.limits_silent & ~bit);
  return silent ? LIMITS_AFTER_SILENCE : LIMITS_B_PASSED_OVER;
}

// The flag of a slot's report, after its limits.
void Report_Flag(int l, int slot, uint8_t flag) {
  if (slot >= 0 && slot < LIMIT_SLOTS) Shm_Put_Byte(&shared_segment->limit_reports[l].changed[slot], flag);
}

// The answer to a "B" came, whatever it says: the module is not owed a look.
void Limits_Answered(BusLine& b) {
  if (b.limits_module >= 1 && b.limits_module <= 4) {
    const unsigned bit = 1u << (b.limits_module - 1);
    b.limits_owed = static_cast<uint8_t>(b.limits_owed & ~bit);
    b.limits_silent = static_cast<uint8_t>(b.limits_silent & ~bit);
  }
  b.limits_module = 0;
}

// The limit the daemon asked for; read in place, after the poll took the slot's flag.
int32_t Requested_Limit(int l, size_t field, int slot) {
  return Shm_Get_Int(Limit_Word(shared_segment->limit_requests[l], field, slot));
}

void Put_Requested_Limits(FrameWriter& w, int l, int slot) {
  for (size_t field : {offsetof(LimitSync, limit1), offsetof(LimitSync, limit2), offsetof(LimitSync, limit3)})
    Frame_Put_Hex(w, static_cast<uint32_t>(Requested_Limit(l, field, slot)), 4);
}

// The name as text up to 10 characters, padded with spaces.
void Put_Padded_Name(FrameWriter& w, const char* name) {
  size_t n = strnlen(name, 10);
  Frame_Put_Bytes(w, name, static_cast<int>(n));
  for (size_t i = n; i < 10; i++) Frame_Put_Char(w, ' ');
}

void Put_Word(FrameWriter& w, int32_t v) { Frame_Put_Hex(w, static_cast<uint32_t>(v), 4); }
void Put_Byte(FrameWriter& w, int32_t v) { Frame_Put_Hex(w, static_cast<uint32_t>(v), 2); }

// "J" of the ten-output modules and the strips: output bits, eight second
// values, two words. raise: second values 1..14 go out (and stay) as 15.
void Put_Ten_Outputs(FrameWriter& w, BusCommand& c, int m, bool raise) {
  int base = 10 * (m - 1);
  uint32_t bits = 0;
  for (int k = 0; k < 8; k++) bits |= (static_cast<uint32_t>(c.values[base + k]) & 1u) << k;
  Put_Byte(w, static_cast<int32_t>(bits));
  for (int k = 0; k < 8; k++) {
    if (raise && c.values2[base + k] >= 1 && c.values2[base + k] <= 14) c.values2[base + k] = 15;
    Put_Byte(w, c.values2[base + k]);
  }
  Put_Word(w, c.values[base + 8]);
  Put_Word(w, c.values[base + 9]);
}

// The line's module index steps on; past module 4 the cycle is complete.
void Next_Module(BusLine& b) {
  if (b.module >= 3) {
    b.module = 0;
    b.module_wrapped = 1;
  } else {
    b.module++;
  }
}

void Set_Value(BusStatus& s, int i, uint8_t type, int32_t v) {
  s.sensor_type[i] = type;
  s.value[i] = v;
}

void Set_Output(BusStatus& s, int i, uint8_t type, int32_t v) {
  s.output_type[i] = type;
  s.output_value[i] = v;
}

// Type, version, name and serial of a first module's answer.
void Take_Identity(int l, uint8_t type) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  s.unit_type = type;
  s.version = Payload_Byte(b, 3);
  memcpy(s.name, Answer_At(b, 5), 10);
  // The unit's own bytes: no control bytes into pages, exports and syslog.
  Blank_Control_Chars(s.name, 10);
  s.name[10] = '\0';
  s.serial = Payload_Word(b, 15);
}

// Answers the three families share.
void Common_Answer(int l) {
  BusLine& b = Unitbus[l];
  switch (b.Cmd) {
    case 'C':
      b.QEL_Connect = 1;
      b.next_letter = 'L';
      break;
    case 'D':
    case 'c':
    case 'd':
      b.QEL_Connect = 0;
      b.next_letter = 'L';
      break;
    case 'E':
    case 'F':
    case 'e':
    case 'f': b.next_letter = 'L'; break;
    case 'j':
      bus_work.bus_status[l].handshake_status = b.k_after_j ? BUS_STATUS_K_DONE : BUS_STATUS_O_DONE;
      b.k_after_j = 0;
      b.last_command = bus_work.bus_command[l].handshake_command;
      b.next_letter = 'I';
      break;
    default: b.next_letter = 'I'; break;
  }
}

void Module_Identification(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int m = Module_Number(Payload_Byte(b, 0));
  if (b.rx_count != MODULE_I_LENGTH || m == 0) return;
  int index = m - 1;
  if (m == 1) {
    Take_Identity(l, Type_Of_Letter(*Answer_At(b, 2), MODULE_REMAP));
    s.unit_state = Payload_Byte(b, 19);
  }
  UnitValues& v = bus_work.unit_values[l];
  for (int k = 0; k < 3; k++) v.slot_id[3 * index + k] = Payload_Word(b, 15);
  uint8_t type = s.unit_type;
  if (Is_Main_Unit(type)) return;
  Set_Value(s, 3 * index, 30, Payload_Word(b, 21));
  Set_Value(s, 3 * index + 1, 31, Payload_Byte(b, 25));
  Set_Value(s, 3 * index + 2, 32, Payload_Byte(b, 27));
  if (type == 8) {
    Set_Output(s, 3 * index, 18, Payload_Byte(b, 29));
    Set_Output(s, 3 * index + 1, 19, Payload_Word(b, 31));
    Set_Output(s, 3 * index + 2, 20, Payload_Word(b, 35));
  } else {
    int base = 10 * index;
    uint8_t bits = Payload_Byte(b, 29);
    for (int k = 0; k < 8; k++) Set_Output(s, base + k, 18, bits >> k & 1);
    if (type == 12 || type == 13) Set_Output(s, base + 6, 1, 0);
    if (type == 12 || type == 13 || type == 22) Set_Output(s, base + 7, 1, 0);
    Set_Output(s, base + 8, 19, Payload_Word(b, 31));
    Set_Output(s, base + 9, 20, Payload_Word(b, 35));
  }
  s.module_mask = static_cast<uint8_t>(s.module_mask | 1u << index);
  // Back after a "B" it left unanswered: the daemon sends it again (a module
  // tells its limits only in its answer to "B").
  const uint8_t flag = Report_Flag_Of(b, index);
  if (flag != LIMITS_REPORTED) Report_Flag(l, index, flag);
  Next_Module(b);
}

void Module_Limits(int l) {
  BusLine& b = Unitbus[l];
  int m = Module_Number(Payload_Byte(b, 0));
  // A short answer would leave the rest of an earlier one in the buffer.
  if (b.rx_count < MODULE_A_MIN_LENGTH || m == 0) return;
  Report_Limits(l, m - 1, Payload_Word(b, 2), Payload_Word(b, 6), Payload_Word(b, 10));
  Report_Slot_Byte(l, m - 1, Payload_Byte(b, 14));
  // The daemon sees its edit through by this answer.
  Report_Flag(l, m - 1, LIMITS_REPORTED);
}

void Strip_Identification(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int m = Module_Number(Payload_Byte(b, 0));
  if (b.rx_count != STRIP_I_LENGTH || m == 0) return;
  int base = 10 * (m - 1);
  if (m == 1) {
    Take_Identity(l, Type_Of_Letter(*Answer_At(b, 2), STRIP_REMAP));
    s.unit_state = 1;
  }
  for (int k = 0; k < 10; k++) Report_Serial(l, base + k, Payload_Word(b, 15));
  for (int k = 0; k < 8; k++) {
    Set_Value(s, base + k, 82, Payload_Word(b, 25 + 6 * k));
    Report_Slot_Byte(l, base + k, Payload_Byte(b, 29 + 6 * k));
  }
  Set_Value(s, base + 8, 30, Payload_Word(b, 73));
  Report_Slot_Byte(l, base + 8, Payload_Byte(b, 77));
  Set_Value(s, base + 9, 32, (Payload_Byte(b, 21) & 1) + 1);
  uint8_t bits = Payload_Byte(b, 23);
  for (int k = 0; k < 8; k++) Set_Output(s, base + k, 18, bits >> k & 1);
  s.output_type[base + 8] = 19;
  s.output_type[base + 9] = 20;
  if (s.unit_type == 19 || s.unit_type == 20) {
    for (int k = 6; k < 8; k++) {
      Set_Value(s, base + k, 1, 0);
      Report_Slot_Byte(l, base + k, 0);
      Set_Output(s, base + k, 1, 0);
    }
  }
  s.module_mask = static_cast<uint8_t>(s.module_mask | 1u << (m - 1));
  // Back after a "B" it left unanswered: its limits are read back too.
  if (Payload_Byte(b, 19) == 1 && !(b.limits_owed >> (m - 1) & 1)) {
    b.next_letter = 'I';
    Next_Module(b);
  } else {
    b.next_letter = 'A';  // the module has news: fetch its limits, same module
  }
}

void Strip_Limits(int l) {
  BusLine& b = Unitbus[l];
  int m = Module_Number(Payload_Byte(b, 0));
  if (b.rx_count != STRIP_A_LENGTH || m == 0) return;
  int base = 10 * (m - 1);
  for (int k = 0; k < 9; k++)
    Report_Limits(l, base + k, Payload_Word(b, 2 + 12 * k), Payload_Word(b, 6 + 12 * k), Payload_Word(b, 10 + 12 * k));
  // The flags last: the daemon takes a flag before it reads the limits.
  const uint8_t flag = Report_Flag_Of(b, m - 1);
  for (int k = 0; k < 9; k++) Report_Flag(l, base + k, flag);
  b.next_letter = 'I';
}

// Field kinds of the main units' answers.
enum MainField : uint8_t {
  FIELD_BYTE,    // two digits
  FIELD_WORD,    // four digits
  FIELD_THREE,   // three digits behind a leading zero
  FIELD_WIDE,    // six digits, three bytes high first
};

// count entries of one type: entry k at base + first + k * step from
// position pos + k * pos_step. only_first: type 17 reads k = 0 and marks
// the others missing.
struct MainRow {
  uint8_t first;
  uint8_t count;
  uint8_t step;
  uint8_t type;
  MainField kind;
  uint8_t pos;
  uint8_t pos_step;
  bool only_first;
};

constexpr MainRow MAIN_VALUE_ROWS[] = {
    {0, 1, 1, 72, FIELD_WIDE, 21, 0, false},   {1, 1, 1, 73, FIELD_THREE, 27, 0, false},
    {2, 1, 1, 74, FIELD_THREE, 30, 0, false},  {3, 3, 2, 75, FIELD_WORD, 33, 6, true},
    {4, 3, 2, 76, FIELD_BYTE, 37, 6, true},    {9, 3, 2, 77, FIELD_WORD, 51, 6, false},
    {10, 3, 2, 78, FIELD_BYTE, 55, 6, false},  {15, 3, 1, 79, FIELD_THREE, 69, 3, false},
    {18, 3, 1, 80, FIELD_WIDE, 78, 6, false},  {21, 3, 1, 81, FIELD_WIDE, 96, 6, false},
};

constexpr MainRow MAIN_OUTPUT_ROWS[] = {
    {0, 3, 2, 42, FIELD_WORD, 21, 8, true},    {1, 3, 2, 43, FIELD_WORD, 25, 8, true},
    {6, 3, 2, 44, FIELD_WORD, 45, 8, false},   {7, 3, 2, 45, FIELD_WORD, 49, 8, false},
    {12, 1, 1, 46, FIELD_BYTE, 69, 0, false},
};

int32_t Main_Field(const BusLine& b, MainField kind, int pos) {
  switch (kind) {
    case FIELD_BYTE: return Payload_Byte(b, pos);
    case FIELD_WORD: return Payload_Word(b, pos);
    case FIELD_THREE: {
      const uint8_t* t = Answer_At(b, pos);
      const uint8_t high[2] = {'0', t[0]};
      return Hex_To_Byte(high) << 8 | Hex_To_Byte(t + 1);
    }
    case FIELD_WIDE: return Payload_Byte(b, pos) << 16 | Payload_Word(b, pos + 2);
  }
  return 0;
}

template <size_t N>
void Take_Main_Rows(int l, const MainRow (&rows)[N], int base, bool outputs) {
  const BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  bool type17 = s.unit_type == 17;
  for (const MainRow& r : rows) {
    for (int k = 0; k < r.count; k++) {
      int i = base + r.first + k * r.step;
      bool missing = type17 && r.only_first && k > 0;
      uint8_t type = missing ? 1 : r.type;
      int32_t v = missing ? 0 : Main_Field(b, r.kind, r.pos + k * r.pos_step);
      if (outputs) Set_Output(s, i, type, v);
      else Set_Value(s, i, type, v);
    }
  }
}

void Main_Answer(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int m = Module_Number(Payload_Byte(b, 0));
  if (m == 1 && b.rx_count == MAIN_VALUES_LENGTH) {
    Take_Identity(l, Type_Of_Letter(*Answer_At(b, 2), MODULE_REMAP));
    s.unit_state = Payload_Byte(b, 19);
    Report_Download_End(l);
  }
  if (!Is_Main_Unit(s.unit_type) || m == 0) return;
  int half = (m - 1) / 2;
  if (m % 2 == 1 && b.rx_count == MAIN_VALUES_LENGTH) Take_Main_Rows(l, MAIN_VALUE_ROWS, 24 * half, false);
  if (m % 2 == 0 && b.rx_count == MAIN_OUTPUTS_LENGTH) Take_Main_Rows(l, MAIN_OUTPUT_ROWS, 13 * half, true);
  s.module_mask = static_cast<uint8_t>(s.module_mask | 1u << m);
  Next_Module(b);
}

// Outputs and values per module of the module and strip types; 0 for others.
struct ModuleCounts {
  uint8_t type;
  uint8_t outputs;
  uint8_t values;
};

constexpr ModuleCounts MODULE_COUNTS[] = {
    {8, 3, 3},   {9, 10, 3},   {12, 10, 3},  {13, 10, 3},
    {22, 10, 3}, {18, 10, 10}, {19, 10, 10}, {20, 10, 10},
};

}  // namespace

int Qel_Module_Build_Command(int l, uint8_t letter) {
  BusCommand& c = bus_work.bus_command[l];
  int m = Module_Number(c.group);
  bool type8 = bus_work.bus_status[l].unit_type == 8;
  FrameWriter w;
  Frame_Begin(w, Unitbus[l].tx_buffer, sizeof Unitbus[l].tx_buffer, letter);
  if (letter == 'J' && m != 0) {
    Put_Byte(w, m);
    Frame_Put_Bytes(w, c.name, 10);
    if (type8) {
      int base = 3 * (m - 1);
      Put_Byte(w, c.values[base]);
      Put_Byte(w, c.values2[base]);
      Put_Word(w, c.values[base + 1]);
      Put_Word(w, c.values[base + 2]);
    } else {
      Put_Ten_Outputs(w, c, m, true);
    }
  } else if (letter == 'B' && !type8 && c.group < 5) {
    int slot = c.group == 0 ? 0 : c.group - 1;
    Put_Byte(w, slot + 1);
    Put_Requested_Limits(w, l, slot);
  }
  return Bus_Write_Frame(l, w);
}

void Qel_Module_Evaluate_Answer(int l) {
  BusLine& b = Unitbus[l];
  Limits_Answered(b);
  switch (b.Cmd) {
    case 'i': Module_Identification(l); break;
    case 'a': Module_Limits(l); break;
    default: Common_Answer(l); break;
  }
  b.awaiting_answer = 0;
}

int Qel_Strip_Build_Command(int l, uint8_t letter) {
  BusCommand& c = bus_work.bus_command[l];
  int m = Module_Number(c.group);
  FrameWriter w;
  Frame_Begin(w, Unitbus[l].tx_buffer, sizeof Unitbus[l].tx_buffer, letter);
  if (letter == 'J' && m != 0) {
    Put_Byte(w, m);
    Put_Padded_Name(w, c.name);
    Put_Ten_Outputs(w, c, m, false);
  } else if (letter == 'B' && m != 0) {
    Put_Byte(w, m);
    for (int k = 0; k < 9; k++) Put_Requested_Limits(w, l, 10 * (m - 1) + k);
  }
  return Bus_Write_Frame(l, w);
}

void Qel_Strip_Evaluate_Answer(int l) {
  BusLine& b = Unitbus[l];
  Limits_Answered(b);
  switch (b.Cmd) {
    case 'i': Strip_Identification(l); break;
    case 'a': Strip_Limits(l); break;
    default: Common_Answer(l); break;
  }
  b.awaiting_answer = 0;
}

int Qel_Build_Command(int l, uint8_t letter) {
  BusLine& b = Unitbus[l];
  BusCommand& c = bus_work.bus_command[l];
  memset(b.tx_buffer, 0, sizeof b.tx_buffer);
  int m = c.group;
  FrameWriter w;
  Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
  if (letter == 'J' && m >= 1 && m <= 2) {
    int base = 13 * (m - 1);
    bool type17 = bus_work.bus_status[l].unit_type == 17;
    Put_Byte(w, m);
    Put_Padded_Name(w, c.name);
    for (int k = 0; k < 12; k++) {
      // The single-phase unit carries its first pair again where the others have phases 2 and 3.
      int i = type17 && k >= 2 && k <= 5 ? base + (k & 1) : base + k;
      Put_Word(w, c.values[i] & 0x7FFF);
    }
    Put_Byte(w, c.values[base + 12]);
  }
  return Bus_Write_Frame(l, w);
}

void Qel_Evaluate_Answer(int l) {
  if (Unitbus[l].Cmd == 'i') Main_Answer(l);
  else Common_Answer(l);
  Unitbus[l].awaiting_answer = 0;
}

void Qel_Finish_Cycle(int l) {
  BusLine& b = Unitbus[l];
  if (b.module_wrapped == 0) return;
  BusStatus& s = bus_work.bus_status[l];
  if (Is_Main_Unit(s.unit_type)) {
    s.output_count = 26;
    s.value_count = 48;
    s.received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
  } else if (s.module_mask & 1) {
    int k = 3;
    while (!(s.module_mask >> k & 1)) k--;
    for (const ModuleCounts& n : MODULE_COUNTS) {
      if (n.type != s.unit_type) continue;
      s.output_count = static_cast<uint8_t>(n.outputs * (k + 1));
      s.value_count = static_cast<uint8_t>(n.values * (k + 1));
      s.received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
    }
  }
  s.handshake_status = BUS_STATUS_DATA_READY;
  b.last_command = bus_work.bus_command[l].handshake_command;
  b.module_wrapped = 0;
}
