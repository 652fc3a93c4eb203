/*
 * Drives cooling units over the bus as a per-line walk through their devices. An "I" request
 * selects the device in cool_device (one hex digit). Its "v" answer fills that device's sensor
 * slots and its "p" answer its output slots, and the walk moves on until it wraps to 0 and the
 * data is reported ready. Identification ("l") stores the unit's name, serial and counts. After
 * every answer, After_Answer derives cool_devices from value_count and normalizes the unit state.
 * "O" writes the selected device's outputs, stepping through the devices the same way.
 */
#include "busd/cooling.h"

#include <cstdio>

#include "busd/answer.h"
#include "busd/bus_line.h"
#include "busd/frame.h"
#include "busd/std_protocol.h"

namespace {

// Slot arrays are indexed device * 4 + sensor and device * 2 + output, so 10 devices bound both.
constexpr uint8_t COOL_MAX_DEVICES = 10;
constexpr int COOL_SENSORS = 4;   // per device
constexpr int COOL_OUTPUTS = 2;
constexpr uint8_t COOL_HOLD_BACK = 60;  // state-3 answers shown as state 1

void Next_Device(BusLine& b) { b.cool_device++; }

// True when the walk is past the last device: it starts again at 0.
bool Wrap_Device(BusLine& b) {
  // cool_devices comes from After_Answer, so a walk over 3 devices wraps when the index reaches 3.
  if (b.cool_device < b.cool_devices) return false;
  b.cool_device = 0;
  return true;
}

// "l": identification; accepted when long enough for what it reads.
bool Evaluate_Identification(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  // A short identification is rejected and asked for again with "L".
  if (b.rx_count < 26) {
    b.next_letter = 'L';
    return false;
  }
  s.unit_type = Std_Type_From_L(b.rx_buffer[1]);
  s.version = Answer_Byte(b, 2);
  Answer_Name(b, 4, s.name);
  s.serial = Answer_Word(b, 14);
  s.value_count = Answer_Byte(b, 18);
  s.output_count = Answer_Byte(b, 20);
  s.unit_state = Answer_Byte(b, 22);
  b.identified = 1;
  // Without values there are no devices to walk, so the data counts as ready at once.
  if (s.value_count == 0) {
    s.handshake_status = BUS_STATUS_DATA_READY;
  } else {
    Next_Device(b);
    // Each identification answer advances the device, and the ident part is flagged once the walk
    // wraps.
    if (Wrap_Device(b)) s.received_parts |= BUS_PART_IDENT;
  }
  b.next_letter = 'I';
  return true;
}

// "v": the sensors of the selected device.
bool Evaluate_Sensors(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int n = Answer_Byte(b, 7);
  // Each sensor takes 7 bytes after an 11-byte frame: with n = 4 the answer must hold 39 bytes.
  if (b.rx_count != 7 * n + 11) {
    b.next_letter = 'V';
    if (Line_Debug(l, DBG_CHARS)) printf("Wrong datalen 'V' (at pos 11): %d\n", b.rx_count);
    return false;
  }
  s.serial = Answer_Word(b, 1);
  s.unit_state = Answer_Byte(b, 5);
  int d = b.cool_device;
  // Out-of-range counts or devices store nothing, but the answer is still accepted; device 2,
  // sensor 1 lands in slot 4 * 2 + 1 = 9.
  if (n >= 1 && n <= COOL_SENSORS && d < COOL_MAX_DEVICES) {
    for (int j = 0; j < n; j++) {
      int p = 9 + 7 * j;
      s.sensor_type[COOL_SENSORS * d + j] = Sensor_Code_Table[Answer_Byte(b, p)];
      s.value[COOL_SENSORS * d + j] = Answer_Signed(b, p + 2);
    }
  }
  // Values count as received only with the answer for the last device.
  if (b.cool_devices != 0 && d == b.cool_devices - 1) s.received_parts |= BUS_PART_VALUES;
  b.next_letter = 'P';
  return true;
}

// "p": the outputs of the selected device; then the next device.
bool Evaluate_Outputs(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int n = Answer_Byte(b, 7);
  // Each output takes 11 bytes: n = 2 needs 33.
  if (b.rx_count != 11 * n + 11) {
    b.next_letter = 'P';
    if (Line_Debug(l, DBG_CHARS)) printf("Wrong datalen 'P' (at pos 12): %d\n", b.rx_count);
    return false;
  }
  s.serial = Answer_Word(b, 1);
  s.unit_state = Answer_Byte(b, 5);
  int d = b.cool_device;
  if (n >= 1 && n <= COOL_OUTPUTS && d < COOL_MAX_DEVICES) {
    for (int j = 0; j < n; j++) {
      int p = 9 + 11 * j;
      int k = COOL_OUTPUTS * d + j;
      s.output_type[k] = Output_Code_Table[Answer_Byte(b, p)];
      int32_t word = Answer_Word(b, p + 3);
      uint8_t kind = b.rx_buffer[p + 2];
      // The byte before the word picks its meaning: '-' negates it, 'D' keeps only bit 0, any
      // other byte takes it as it is.
      s.output_value[k] = kind == '-' ? -word : kind == 'D' ? (word & 1) : word;
      s.output_value2[k] = Answer_Word(b, p + 7);
    }
  }
  if (b.cool_devices != 0 && d >= b.cool_devices - 1) s.received_parts |= BUS_PART_OUTPUTS;
  // In state 3 the walk stays on this device and goes back to identification; entering state 3
  // from another state first drops the received parts.
  if (s.unit_state == 3) {
    if (b.prev_unit_state != 3) s.received_parts = 0;
    b.next_letter = 'L';
    Answer_Done(l, BUS_STATUS_DATA_READY);
  } else {
    Next_Device(b);
    if (Wrap_Device(b)) Answer_Done(l, BUS_STATUS_DATA_READY);
    b.next_letter = 'I';
  }
  b.prev_unit_state = s.unit_state;
  return true;
}

// After every answer: the device count, the unit state's range, and a unit
// state 3 held back as 1 for the first 60 accepted answers.
void After_Answer(int l, bool accepted) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  // value_count 12 gives 3 devices; 50 gives 12, clamped to 10.
  uint8_t devices = s.value_count / COOL_SENSORS;
  // An unchecked count would make "O" read outputs past the command record.
  b.cool_devices = devices > COOL_MAX_DEVICES ? COOL_MAX_DEVICES : devices;
  // States outside 1..4 read as 2.
  if (s.unit_state == 0 || s.unit_state > 4) s.unit_state = 2;
  // This runs before the accepted check, so even a rejected answer with no values resets to
  // identification.
  if (s.value_count == 0) {
    b.next_letter = 'L';
    s.unit_state = 2;
    return;
  }
  if (!accepted) return;
  // Trace: the first accepted state 3 sets the count to 60, and the next 59 count it down to 1,
  // all shown as 1. At 1, state 3 shows through, and a state 1 answer then clears the count so a
  // later 3 is held back again.
  switch (s.unit_state) {
    case 1:
      if (b.cool_new_count == 1) b.cool_new_count = 0;
      break;
    case 3:
      if (b.cool_new_count == 0) {
        b.cool_new_count = COOL_HOLD_BACK;
        s.unit_state = 1;
      } else if (b.cool_new_count > 1) {
        b.cool_new_count--;
        s.unit_state = 1;
      }
      break;
    default:
      if (b.cool_new_count > 0) b.cool_new_count--;
      break;
  }
}

}  // namespace

int Cooling_Build_Command(int l, uint8_t letter) {
  BusLine& b = Unitbus[l];
  const BusCommand& c = bus_work.bus_command[l];
  // K and S requests use the standard protocol's builder.
  if (letter == 'K' || letter == 'S') return Std_Build_Command(l, letter);
  FrameWriter w;
  Frame_Begin(w, b.tx_buffer, sizeof b.tx_buffer, letter);
  if (letter == 'I') {
    Frame_Put_Hex(w, b.cool_device, 1);
  } else if (letter == 'O') {
    Frame_Put_Hex(w, COOL_OUTPUTS, 2);
    // An index beyond the slot arrays falls back to device 0.
    int d = b.cool_device < COOL_MAX_DEVICES ? b.cool_device : 0;
    for (int k = COOL_OUTPUTS * d; k < COOL_OUTPUTS * d + COOL_OUTPUTS; k++) {
      // Sign and magnitude: -3 goes out as "-0003".
      int64_t v = c.values[k];
      Frame_Put_Char(w, v < 0 ? '-' : '+');
      // The magnitude keeps 15 bits: 40000 goes out as 1C40.
      Frame_Put_Hex(w, static_cast<uint32_t>(v < 0 ? -v : v) & 0x7FFF, 4);
      Frame_Put_Hex(w, static_cast<uint32_t>(c.values2[k]), 4);
    }
  }
  return Bus_Write_Frame(l, w);
}

void Cooling_Evaluate_Answer(int l) {
  BusLine& b = Unitbus[l];
  bool accepted = false;
  // The letter switch runs only when Answer_Common returns false.
  if (!Answer_Common(l, BUS_STATUS_Q_DONE)) switch (b.Cmd) {
    case 'l': accepted = Evaluate_Identification(l); break;
    case 'i': b.next_letter = 'V'; break;
    case 'v': accepted = Evaluate_Sensors(l); break;
    case 'p': accepted = Evaluate_Outputs(l); break;
    case 'o':
      Next_Device(b);
      // After "o", the next device gets its outputs too, until every device had them.
      if (b.cool_device < b.cool_devices) {
        b.next_letter = 'I';
      } else {
        Answer_Done(l, BUS_STATUS_O_DONE);
        // The unit still has the last device selected: the next fetch
        // selects device 0 first, else its values land under device 0.
        b.cool_device = 0;
        b.next_letter = 'I';
      }
      break;
    case 'r': Answer_Done(l, BUS_STATUS_Q_DONE); break;
    case 'S': b.QEL_Connect = 1; break;
    // These answers restart the walk at device 0.
    case 'E':
    case 'F':
    case 'e':
    case 'f':
      b.cool_device = 0;
      b.next_letter = 'I';
      break;
    default:
      b.next_letter = 'L';
      b.output_step_letter = 'O';
      break;
  }
  // This runs for every answer, accepted or not, so cool_devices follows the latest value_count.
  After_Answer(l, accepted);
  b.awaiting_answer = 0;
}
