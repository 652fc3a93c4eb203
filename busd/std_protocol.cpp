/*
 * Speaks the standard unit protocol. Std_Build_Command frames the requests, and
 * Std_Evaluate_Answer dispatches each answer by its letter in b.Cmd to the evaluators. These fill
 * the line's BusStatus in bus_work and set b.next_letter to choose the next request. The usual
 * cycle is identification 'L', values 'V', outputs 'P', then 'V' again, or 'L' when the unit
 * reports state 3. Unit codes become system codes through two 256-entry tables built at compile
 * time from pair lists, and identification letters become unit types through short remap lists.
 */
#include "busd/std_protocol.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "busd/answer.h"
#include "busd/bus_line.h"
#include "busd/frame.h"
#include "common/text_format.h"

namespace {

// Pairs of unit sensor code and system code fed to Build_Code_Table; several unit codes may share
// one system code.
constexpr CodePair SENSOR_CODES[] = {
    {2, 2},     {3, 3},     {0x11, 4},  {0x13, 5},  {0x15, 6},  {0x17, 7},  {0x19, 8},  {0x21, 13},
    {0x22, 14}, {0x23, 16}, {0x25, 19}, {0x27, 33}, {0x29, 17}, {0x31, 10}, {0x33, 11}, {0x34, 34},
    {0x35, 12}, {0x37, 18}, {0x51, 35}, {0x52, 36}, {0x53, 37}, {0x59, 23}, {0x71, 15}, {0x73, 15},
    {0x74, 15}, {0x75, 15}, {0x76, 15}, {0xB1, 20}, {0xB2, 20}, {0xB3, 20}, {0xD1, 24}, {0xD2, 25},
    {0xD3, 10}, {0xD4, 26}, {0xD5, 10}, {0xD6, 27}, {0xD7, 28}, {0xD8, 29}, {0xE1, 21}, {0xE2, 22},
};

constexpr CodePair OUTPUT_CODES[] = {
    {2, 2},     {3, 3},     {0x71, 4},  {0x73, 5},  {0x74, 6},  {0x75, 12}, {0x76, 13},
    {0x77, 10}, {0x91, 9},  {0x92, 24}, {0x93, 11}, {0x94, 23}, {0xC1, 7},  {0xC2, 8},
    {0xDA, 21}, {0xDB, 22}, {0xDC, 14}, {0xDD, 16}, {0xDE, 15}, {0xDF, 17},
};

// Raw identification codes (letter - 63) that the answers rename.
constexpr CodePair L_REMAP[] = {{21, 6}, {24, 11}, {25, 21}};
constexpr CodePair I_REMAP[] = {{11, 22}, {12, 18}, {13, 19}, {14, 20}, {15, 12},
                                {16, 13}, {17, 8},  {18, 9},  {19, 10}, {20, 17}};

// Linear search in which the first matching pair wins and an unlisted code passes through
// unchanged: letter 'T' gives 84 - 63 = 21, which L_REMAP turns into 6.
template <size_t N>
uint8_t Remap(uint8_t raw, const CodePair (&pairs)[N]) {
  for (const CodePair& p : pairs)
    if (p.from == raw) return p.to;
  return raw;
}

// Upper bound on the outputs sent in O and K, whatever output_count says.
constexpr int MAX_OUTPUTS_SENT = 40;

// Payload position p of the line's answer (position 0 follows the letter).
const uint8_t* At(const BusLine& b, int p) { return &b.rx_buffer[1 + p]; }
// Answer_Byte and Answer_Word count positions from the letter, so payload positions are shifted by
// one.
uint8_t Byte_At(const BusLine& b, int p) { return Answer_Byte(b, p + 1); }
int32_t Word_At(const BusLine& b, int p) { return Answer_Word(b, p + 1); }

void Wrong_Length(int l, int pos) { Answer_Wrong_Length(l, pos); }

void Answered(int l, uint8_t status) { Answer_Done(l, status); }

void Evaluate_Identification(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  uint8_t letter = *At(b, 0);
  // 26 bytes is the standard length; 27 is accepted only for the letters W and X.
  bool accepted = b.rx_count == 26 || (b.rx_count == 27 && (letter == 'W' || letter == 'X'));
  if (!accepted) {
    // A 32-byte answer with letter H marks the line as a VAM unit and leaves next_letter as it
    // was; any other length repeats 'L'.
    if (b.rx_count == 32 && letter == 'H') {
      s.unit_type = UNIT_TYPE_VAM;
    } else {
      b.next_letter = 'L';
      Wrong_Length(l, 1);
    }
    return;
  }
  s.unit_type = Std_Type_From_L(letter);
  s.version = Byte_At(b, 1);
  Answer_Name(b, 4, s.name);
  s.serial = Word_At(b, 13);
  s.value_count = Byte_At(b, 17);
  s.output_count = Byte_At(b, 19);
  s.unit_state = Byte_At(b, 21);
  // Counts identifications made while the unit reports state 3.
  if (s.unit_state == 3) b.state3_count++;
  s.received_parts |= BUS_PART_IDENT;
  b.identified = 1;
  // Wireless units go on with identification; all others continue with values.
  b.next_letter = (s.unit_type == UNIT_TYPE_WIRELESS_16 || s.unit_type == UNIT_TYPE_WIRELESS_32) ? 'L' : 'V';
}

}  // namespace

bool Std_Evaluate_Values(int l, int wrong_pos) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int n = Byte_At(b, 6);
  // 11 fixed bytes plus 7 per value, the count being at payload 6, so 3 values need 32 bytes; a
  // count above BUS_VALUE_COUNT is refused as well, which keeps the loop inside the arrays.
  if (b.rx_count != 11 + 7 * n || n > BUS_VALUE_COUNT) {
    b.next_letter = 'V';
    Wrong_Length(l, wrong_pos);
    return false;
  }
  s.serial = Word_At(b, 0);
  s.unit_state = Byte_At(b, 4);
  s.value_count = static_cast<uint8_t>(n);
  for (int i = 0; i < n; i++) {
    // Each 7-byte item has its unit code at p and its signed value at p+3.
    int p = 8 + 7 * i;
    s.sensor_type[i] = Sensor_Code_Table[Byte_At(b, p)];
    s.value[i] = Answer_Signed(b, p + 3);
  }
  s.received_parts |= BUS_PART_VALUES;
  b.next_letter = 'P';
  return true;
}

bool Std_Evaluate_Outputs(int l, int wrong_pos) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int n = Byte_At(b, 6);
  // The same scheme with 11 bytes per output: 2 outputs need 33 bytes.
  if (b.rx_count != 11 + 11 * n || n > BUS_OUTPUT_COUNT) {
    b.next_letter = 'P';
    Wrong_Length(l, wrong_pos);
    return false;
  }
  s.serial = Word_At(b, 0);
  s.unit_state = Byte_At(b, 4);
  s.output_count = static_cast<uint8_t>(n);
  for (int i = 0; i < n; i++) {
    int p = 8 + 11 * i;
    s.output_type[i] = Output_Code_Table[Byte_At(b, p)];
    int32_t word = Word_At(b, p + 3);
    uint8_t kind = *At(b, p + 2);
    // Kind '-' negates the word, 'D' keeps only bit 0, and any other kind takes the word as it is.
    s.output_value[i] = kind == '-' ? -word : kind == 'D' ? (word & 1) : word;
    s.output_value2[i] = Word_At(b, p + 7);
  }
  s.received_parts |= BUS_PART_OUTPUTS;
  Answered(l, BUS_STATUS_DATA_READY);
  // A unit that reports state 3 is identified again; its parts start afresh once.
  if (s.unit_state == 3) {
    if (b.prev_unit_state != 3) s.received_parts = 0;
    b.next_letter = 'L';
  } else {
    b.next_letter = 'V';
  }
  b.prev_unit_state = s.unit_state;
  return true;
}

// Flag 1 sends the sign character and the low 15 bits of the value (300 gives "+012C"), flag 2
// sends bit 0 after 'D', and any other flag sends "D0000".
void Std_Put_Output_Item(FrameWriter& w, const BusCommand& c, int i) {
  int32_t v = c.values[i];
  switch (c.value_flags[i]) {
    case 1:
      Frame_Put_Char(w, v < 0 ? '-' : '+');
      Frame_Put_Hex(w, static_cast<uint32_t>(v) & 0x7FFF, 4);
      break;
    case 2:
      Frame_Put_Char(w, 'D');
      Frame_Put_Hex(w, static_cast<uint32_t>(v) & 1, 4);
      break;
    default:
      Frame_Put_Char(w, 'D');
      Frame_Put_Hex(w, 0, 4);
      break;
  }
  Frame_Put_Hex(w, static_cast<uint32_t>(c.values2[i]), 4);
}



// constinit fills both tables at compile time, so they are ready before any dynamic initialisation
// could read them.
constinit const std::array<uint8_t, 256> Sensor_Code_Table = Build_Code_Table(SENSOR_CODES);
constinit const std::array<uint8_t, 256> Output_Code_Table = Build_Code_Table(OUTPUT_CODES);

// Letters are offset by 63, so 'A' (65) becomes 2 before the remap.
uint8_t Std_Type_From_L(uint8_t letter) { return Remap(static_cast<uint8_t>(letter - 63), L_REMAP); }

uint8_t Std_Type_From_I(uint8_t letter) { return Remap(static_cast<uint8_t>(letter - 63), I_REMAP); }

// The count sent in O and K is unit_status's output_count, capped at MAX_OUTPUTS_SENT. O carries
// one 9-character item per output, K the 10-byte name followed by one byte per output as two hex
// digits, and S a single hex digit of the summary.
int Std_Build_Command(int l, uint8_t letter) {
  BusLine& b = Unitbus[l];
  const BusCommand& c = bus_work.bus_command[l];
  int n = bus_work.unit_status[l].output_count;
  if (n > MAX_OUTPUTS_SENT) n = MAX_OUTPUTS_SENT;
  FrameWriter w;
  Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
  switch (letter) {
    case 'O':
      Frame_Put_Hex(w, static_cast<uint32_t>(n), 2);
      for (int i = 0; i < n; i++) Std_Put_Output_Item(w, c, i);
      break;
    case 'K':
      Frame_Put_Bytes(w, c.name, 10);
      Frame_Put_Hex(w, static_cast<uint32_t>(n), 2);
      for (int i = 0; i < n; i++) Frame_Put_Hex(w, c.item_bytes[i], 2);
      break;
    case 'S':
      Frame_Put_Hex(w, c.summary, 1);
      break;
    default:
      break;
  }
  return Bus_Write_Frame(l, w);
}

// Answers that finish a request (q, k, o, s, r) report completion through Answer_Done; after q and
// k the next request is identification, while o, s and r leave next_letter as it was.
void Std_Evaluate_Answer(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  switch (b.Cmd) {
    case 'l': Evaluate_Identification(l); break;
    case 'i': s.unit_type = Std_Type_From_I(*At(b, 2)); break;
    case 'v': Std_Evaluate_Values(l, 2); break;
    case 'p': Std_Evaluate_Outputs(l, 3); break;
    case 'q':
      s.serial = Word_At(b, 0);
      s.unit_state = Byte_At(b, 4);
      Answered(l, BUS_STATUS_Q_DONE);
      b.next_letter = 'L';
      break;
    case 'k':
      Answered(l, BUS_STATUS_K_DONE);
      b.next_letter = 'L';
      break;
    case 'o': Answered(l, BUS_STATUS_O_DONE); break;
    case 's': Answered(l, BUS_STATUS_S_DONE); break;
    case 'r': Answered(l, BUS_STATUS_Q_DONE); break;
    case 'C':
      b.QEL_Connect = b.QEL_Connect == 0 ? 1 : 0;
      b.next_letter = 'L';
      break;
    case 'D':
    case 'c':
    case 'd':
      b.QEL_Connect = 0;
      b.next_letter = 'L';
      break;
    case 'L':
    case 'S': b.QEL_Connect = 1; break;
    default: b.next_letter = 'L'; break;
  }
  // Cleared whatever the letter, also after a refused length.
  b.awaiting_answer = 0;
}
