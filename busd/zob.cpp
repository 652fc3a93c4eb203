/*
 * Builds the requests of the liquid-cooling units and turns their answers into the line's
 * BusStatus, keeping per-line state in Unitbus. Each evaluator sets the next letter: "l" leads to
 * "V", "v" to "Z", "z" to "P". The "z" answer scales value 24 from the raw value that the last "v"
 * left in zob_raw24, then derives value 1 from it. The output write is a two-step cycle:
 * output_step_letter turns "O" into "Y" after an "o" answer, and back to "O" after "y".
 */
#include "busd/zob.h"

#include <cstring>

#include "busd/answer.h"
#include "busd/bus_line.h"
#include "busd/frame.h"
#include "busd/std_protocol.h"

namespace {

constexpr uint8_t ZOB_VALUES = 36;
constexpr uint8_t ZOB_OUTPUTS = 16;
constexpr int ZOB_RAW_SCALED = 24;    // value scaled by the flow output
constexpr int ZOB_POWER = 1;          // value derived from flow and temperature
constexpr int ZOB_FLOW_OUTPUT = 8;
constexpr int ZOB_MODE_OUTPUT = 3;    // output with the 0x55 high-byte marker

void Evaluate_Identification(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  if (b.rx_count != 26) {
    b.next_letter = 'L';
    Answer_Wrong_Length(l, 7);
    return;
  }
  // For example, a type byte of 70 gives unit type 7.
  s.unit_type = static_cast<uint8_t>(b.rx_buffer[1] - 63);
  s.version = Answer_Byte(b, 2);
  Answer_Name(b, 4, s.name);
  s.serial = Answer_Word(b, 14);
  s.unit_state = Answer_Byte(b, 22);
  s.output_count = ZOB_OUTPUTS;
  s.value_count = ZOB_VALUES;
  if (s.unit_state == 3) b.state3_count++;
  s.received_parts |= BUS_PART_IDENT;
  b.identified = 1;
  b.next_letter = 'V';
  b.output_step_letter = 'O';
}

// "v" as the standard units give it, but value 1 is derived from "z" (its type stays).
void Evaluate_Values(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  // Std_Evaluate_Values overwrites value 1, so the value derived from the last "z" is saved here
  // and put back after it.
  int32_t derived = s.value[ZOB_POWER];
  if (!Std_Evaluate_Values(l, 8)) return;
  s.value[ZOB_POWER] = derived;
  // "z" scales value 24 from what the unit sent, however often "z" comes
  // (a short "v" leaves the last value sent).
  if (s.value_count > ZOB_RAW_SCALED) b.zob_raw24 = s.value[ZOB_RAW_SCALED];
  b.next_letter = 'Z';
}

void Evaluate_Derived(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  // Only a 99-byte answer is read; on any other length "z" is asked again.
  if (b.rx_count != 99) {
    b.next_letter = 'Z';
    Answer_Wrong_Length(l, 9);
    return;
  }
  // Payload position p is answer position p + 1.
  for (int k = 0; k < 8; k++) {
    // Each byte takes two answer positions, so these eight bytes span positions 1..16.
    s.value[4 + k] = Answer_Byte(b, 1 + 2 * k) * 10;
    s.sensor_type[4 + k] = static_cast<uint8_t>(40 + k);
  }
  for (int k = 0; k < 16; k++) {
    s.value[12 + k] = Answer_Byte(b, 17 + 2 * k);
    s.sensor_type[12 + k] = static_cast<uint8_t>(48 + k);
  }
  s.value[28] = Answer_Word(b, 49);
  s.sensor_type[28] = 64;
  for (int k = 0; k < 4; k++) {
    s.value[29 + k] = Answer_Byte(b, 53 + 2 * k);
    s.sensor_type[29 + k] = static_cast<uint8_t>(65 + k);
  }
  s.value[33] = Answer_Word(b, 61);
  s.sensor_type[33] = 69;
  for (int k = 0; k < 8; k++) {
    s.output_value[4 + k] = Answer_Byte(b, 65 + 2 * k);
    s.output_type[4 + k] = static_cast<uint8_t>(30 + k);
  }
  for (int k = 0; k < 4; k++) {
    s.output_value[12 + k] = Answer_Word(b, 81 + 4 * k);
    s.output_type[12 + k] = static_cast<uint8_t>(38 + k);
  }
  // A flow output outside 10..250 is forced to 77, so the division below never divides by zero.
  // For example, zob_raw24 = 770 and flow 77 give 770 * 65 / 77 = 650.
  if (s.output_value[ZOB_FLOW_OUTPUT] < 10 || s.output_value[ZOB_FLOW_OUTPUT] > 250) s.output_value[ZOB_FLOW_OUTPUT] = 77;
  s.value[ZOB_RAW_SCALED] = b.zob_raw24 * 65 / s.output_value[ZOB_FLOW_OUTPUT];
  // Three factors of up to 16 bits overflow 32 bits.
  int64_t power = static_cast<int64_t>(s.output_value[12]) * s.value[28] * s.value[ZOB_RAW_SCALED] / 600;
  if (power > INT32_MAX) power = INT32_MAX;
  if (power < INT32_MIN) power = INT32_MIN;
  s.value[ZOB_POWER] = static_cast<int32_t>(power);
  s.value_count = ZOB_VALUES;
  b.next_letter = 'P';
}

void Evaluate_Outputs(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  if (!Std_Evaluate_Outputs(l, 10)) return;
  if (s.output_count > ZOB_MODE_OUTPUT) {
    // The word of output 3 sits at answer position 45. A high byte of 0x55 means the low byte is
    // the value. Any other high byte adds 256, so 0x0112 gives 0x12 + 256 = 274.
    int32_t word = Answer_Word(b, 1 + 8 + 11 * ZOB_MODE_OUTPUT + 3);
    s.output_value[ZOB_MODE_OUTPUT] = (word >> 8) == 0x55 ? (word & 0xFF) : (word & 0xFF) + 256;
  }
  s.output_count = ZOB_OUTPUTS;
  b.output_step_letter = 'O';
}

}  // namespace

int Zob_Build_Command(int l, uint8_t letter) {
  BusLine& b = Unitbus[l];
  const BusCommand& c = bus_work.bus_command[l];
  // The caller always asks for "O", and the step letter decides whether "O" or "Y" goes out.
  if (letter == 'O') letter = b.output_step_letter;
  FrameWriter w;
  Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
  switch (letter) {
    case 'K': {
      size_t n = strnlen(c.name, 10);
      Frame_Put_Bytes(w, c.name, static_cast<int>(n));
      for (size_t i = n; i < 10; i++) Frame_Put_Char(w, ' ');
      Frame_Put_Hex(w, 4, 2);
      for (int k = 0; k < 4; k++) Frame_Put_Hex(w, c.item_bytes[k], 2);
      break;
    }
    case 'O': {
      Frame_Put_Hex(w, 4, 2);
      for (int i = 0; i < ZOB_MODE_OUTPUT; i++) Std_Put_Output_Item(w, c, i);
      // The unit reads a high byte of 0x55 as "value below 256".
      uint32_t v = static_cast<uint32_t>(c.values[ZOB_MODE_OUTPUT]) & 0xFFFF;
      Frame_Put_Char(w, '+');
      // This is the reverse of the decoding in Evaluate_Outputs: 200 is sent as 0x55C8, and 300
      // (0x12C) is sent as 0x2C.
      Frame_Put_Hex(w, v < 256 ? (v | 0x5500) : (v & 0xFF), 4);
      Frame_Put_Hex(w, static_cast<uint32_t>(c.values2[ZOB_MODE_OUTPUT]), 4);
      break;
    }
    case 'S': Frame_Put_Hex(w, c.summary, 1); break;
    case 'Y':
      for (int i = 4; i < 12; i++) Frame_Put_Hex(w, static_cast<uint32_t>(c.values[i]), 2);
      for (int i = 12; i < 16; i++) Frame_Put_Hex(w, static_cast<uint32_t>(c.values[i]), 4);
      break;
    default: break;
  }
  return Bus_Write_Frame(l, w);
}

void Zob_Evaluate_Answer(int l) {
  BusLine& b = Unitbus[l];
  // Answer_Common returning true means the answer was fully handled there, so only the waiting
  // flag is cleared.
  if (Answer_Common(l, BUS_STATUS_Q_DONE)) {
    b.awaiting_answer = 0;
    return;
  }
  switch (b.Cmd) {
    case 'l': Evaluate_Identification(l); break;
    case 'v': Evaluate_Values(l); break;
    case 'z': Evaluate_Derived(l); break;
    case 'p': Evaluate_Outputs(l); break;
    // The unit accepted "O", so the next output request sends the "Y" values.
    case 'o': b.output_step_letter = 'Y'; break;
    case 'y':
      Answer_Done(l, BUS_STATUS_O_DONE);
      b.output_step_letter = 'O';
      break;
    case 'r': Answer_Done(l, BUS_STATUS_Q_DONE); break;
    case 'E':
    case 'F':
    case 'e':
    // After an error answer the unit is identified again with "L".
    case 'f': b.next_letter = 'L'; break;
    case 'S': b.QEL_Connect = 1; break;
    default:
      // An unknown answer restarts both the poll cycle and the output write from the beginning.
      b.next_letter = 'L';
      b.output_step_letter = 'O';
      break;
  }
  b.awaiting_answer = 0;
}
