/*
 * Models one simulated unit's side of the line protocol. Sim_Unit_Answer takes a request body and
 * hands it to the rack, power or cooling model when one claims it; otherwise it builds the
 * standard answer in a Body, then spoils it with the faults whose counts are nonzero and frames
 * it. Requests K, O, S and Q change the unit, so the same SimUnit has to be passed to every call,
 * in order. Sensor values come from their script or from a follow entry, both read against now_ms.
 * Fault and late counts work alike: -1 applies to every answer, a positive count runs down to 0
 * (off).
 */
#include "sim/unitsim/sim_unit.h"

#include <cstdlib>
#include <cstring>

#include "sim/unitsim/sim_frame.h"

// Value-initialisation leaves everything not set here at zero: no sensors, outputs or follows, no
// faults, no late delay, turnaround 0. The 11-byte copy writes the ten spaces and the terminating
// NUL.
SimUnit Sim_Unit_Default() {
  SimUnit u{};
  u.present = false;
  u.type = 2;
  u.version = 0x10;
  memcpy(u.name, "          ", 11);
  u.serial = 1;
  u.state = 1;
  u.module_answer = 'd';
  u.query_answer = 'q';
  u.unknown_answer = SIM_NO_ANSWER;
  u.ack_clears_new = true;
  u.line_pace = true;
  u.late_count = -1;
  Sim_Cool_Init(&u.cool);
  return u;
}

// A late_count of -1 is never decremented, so every answer is late. With "late 200 2" the answers
// get 200, 200, then 0 from the third on.
uint32_t Sim_Unit_Take_Late(SimUnit* unit) {
  if (unit->late_ms == 0 || unit->late_count == 0) return 0;
  if (unit->late_count > 0) unit->late_count--;
  return unit->late_ms;
}

// With every_ms the time wraps: every_ms 10000 and now 23500 give t 3500. The last point in list
// order with at_ms <= t wins, so with points 1000=5 and 3000=7, t 3500 yields 7 and t 500 yields
// start.
int32_t Sim_Sensor_Value(const SimSensor& s, uint32_t now_ms) {
  uint32_t t = now_ms;
  if (s.every_ms) t %= s.every_ms;
  int32_t v = s.start;
  for (const SimPoint& p : s.points) {
    if (t >= p.at_ms) v = p.value;
  }
  return v;
}

// Other types map to type + 63, so type 2 sends 'A'. The scenario caps type at 255 - 63 so that
// the sum fits in a char.
char Sim_Type_Letter(uint8_t type) {
  switch (type) {
    case 6: return 'T';
    case 11: return 'W';
    case 21: return 'X';
    case 15: return 'H';
    default: return static_cast<char>(type + 63);
  }
}

namespace {

// Builds an answer body; hex fields follow the lower-hex fault.
struct Body {
  std::string text;
  // Set when the lower-hex fault is active for this answer; every Hex call then writes lower-case
  // digits.
  bool lower;
  void Hex(uint32_t v, int digits) { text += Sim_Hex(v, digits, lower); }
};

// Kind character and 16-bit word of a value as the unit sends it.
void Put_Value(Body* b, char kind, int32_t v) {
  // A signed value sends its sign and its magnitude clamped to 0xFFFF, so -5 gives "-0005" and
  // -70000 gives "-FFFF". A digital value sends only bit 0, and any other kind sends the low 16
  // bits.
  if (kind == '+') {
    b->text += v < 0 ? '-' : '+';
    int64_t m = v < 0 ? -static_cast<int64_t>(v) : v;
    b->Hex(static_cast<uint32_t>(m > 0xFFFF ? 0xFFFF : m), 4);
  } else if (kind == 'D') {
    b->text += 'D';
    b->Hex(static_cast<uint32_t>(v) & 1, 4);
  } else {
    b->text += kind;
    b->Hex(static_cast<uint32_t>(v) & 0xFFFF, 4);
  }
}

void Put_Serial_State(Body* b, const SimUnit& u) {
  b->Hex(u.serial, 4);
  b->Hex(u.state, 2);
}

void Identify(Body* b, const SimUnit& u) {
  char letter = Sim_Type_Letter(u.type);
  b->text += letter;
  b->Hex(u.version, 2);
  b->text.append(u.name, 10);
  b->Hex(u.serial, 4);
  b->Hex(static_cast<uint32_t>(u.sensors.size()), 2);
  b->Hex(static_cast<uint32_t>(u.outputs.size()), 2);
  b->Hex(u.state, 2);
  // Wireless bases send one more character, the rack controller a longer text.
  if (letter == 'W' || letter == 'X') b->text += '0';
  if (u.type == 15) b->text.append(6, '0');
}

// "K": name, output count, one configuration byte per output.
bool Take_K(SimUnit* u, const std::string& p) {
  // The payload is a 10-character name, a 2-hex output count n and n config bytes, so n 3 needs 18
  // characters. All of it is checked before anything is written, which leaves the unit unchanged
  // on a bad request. Bytes beyond the unit's own outputs are checked and then dropped.
  if (p.size() < 12) return false;
  long n = Sim_Hex_Value(p, 10, 2);
  if (n < 0 || p.size() != 12 + 2 * static_cast<size_t>(n)) return false;
  for (long i = 0; i < n; i++) {
    if (Sim_Hex_Value(p, 12 + 2 * static_cast<size_t>(i), 2) < 0) return false;
  }
  memcpy(u->name, p.data(), 10);
  for (long i = 0; i < n && i < static_cast<long>(u->outputs.size()); i++) {
    u->outputs[static_cast<size_t>(i)].config =
        static_cast<uint8_t>(Sim_Hex_Value(p, 12 + 2 * static_cast<size_t>(i), 2));
  }
  return true;
}

// "O": output count, then kind, value and second value per output.
bool Take_O(SimUnit* u, const std::string& p) {
  // Each output takes 9 characters (kind, 4-hex value, 4-hex second value), so n 2 needs 20. A
  // first pass checks them all before the second pass writes.
  long n = Sim_Hex_Value(p, 0, 2);
  if (n < 0 || p.size() != 2 + 9 * static_cast<size_t>(n)) return false;
  for (long i = 0; i < n; i++) {
    size_t at = 2 + 9 * static_cast<size_t>(i);
    char kind = p[at];
    long v = Sim_Hex_Value(p, at + 1, 4);
    long v2 = Sim_Hex_Value(p, at + 5, 4);
    if ((kind != '+' && kind != '-' && kind != 'D') || v < 0 || v2 < 0) return false;
  }
  for (long i = 0; i < n && i < static_cast<long>(u->outputs.size()); i++) {
    size_t at = 2 + 9 * static_cast<size_t>(i);
    SimOutput& o = u->outputs[static_cast<size_t>(i)];
    long v = Sim_Hex_Value(p, at + 1, 4);
    // The master sends a negative value as "-" and its low 15 bits, so the
    // unit reads it back as a 16-bit value with the top bit set.
    o.value = p[at] == '-' ? static_cast<int16_t>(v | 0x8000) : static_cast<int32_t>(v);
    o.value2 = static_cast<int32_t>(Sim_Hex_Value(p, at + 5, 4));
  }
  return true;
}

// A following sensor shows its output's value once the delay has passed
// since the output last changed; any other its scripted value.
int32_t Followed_Value(SimUnit* u, size_t sensor, uint32_t now_ms) {
  // Only the first follow entry for the sensor counts. seen and changed_ms are updated when the
  // value is read, so the delay runs from the first request that notices the change. With delay
  // 500 and a 0→1 change first noticed at 1000, reads before 1500 show 0 and reads from 1500 on
  // show 1.
  for (SimFollow& f : u->follows) {
    if (f.sensor != sensor || f.output >= u->outputs.size()) continue;
    const int32_t value = u->outputs[f.output].value != 0;
    if (value != f.seen) {
      f.seen = value;
      f.changed_ms = now_ms;
    }
    const int32_t shown = now_ms - f.changed_ms >= f.delay_ms ? value : !value;
    return f.invert ? !shown : shown;
  }
  return Sim_Sensor_Value(u->sensors[sensor], now_ms);
}

// The answer body to a request, before any fault; false: no answer.
bool Answer_Body(SimUnit* u, const std::string& req, uint32_t now_ms, Body* b) {
  // The rack controller answers every letter but "I" itself; "I" falls through to the module
  // answer. Power types come next, then the cooling model, which returns -1 when it does not take
  // the request.
  if (u->type == 15 && req[0] != 'I') return Sim_Rack_Answer(&u->rack, u->name, u->serial, u->state, req, &b->text);
  char letter = req[0];
  std::string p = req.substr(1);
  if (Sim_Power_Type(u->type))
    return Sim_Power_Answer(&u->power, {u->type, u->version, u->name, &u->state, u->ack_clears_new, u->serial}, req, b->lower, &b->text);
  int cool = Sim_Cool_Answer(u, req, now_ms, &b->text);
  if (cool >= 0) return cool == 1;
  switch (letter) {
    case 'I':
      if (u->module_answer == SIM_NO_ANSWER) return false;
      b->text += u->module_answer;
      return true;
    case 'L':
      b->text += 'l';
      Identify(b, *u);
      return true;
    case 'V':
      b->text += 'v';
      Put_Serial_State(b, *u);
      b->Hex(static_cast<uint32_t>(u->sensors.size()), 2);
      for (size_t i = 0; i < u->sensors.size(); i++) {
        const SimSensor& s = u->sensors[i];
        b->Hex(s.code, 2);
        Put_Value(b, s.kind, Followed_Value(u, i, now_ms));
      }
      return true;
    case 'P':
      b->text += 'p';
      Put_Serial_State(b, *u);
      b->Hex(static_cast<uint32_t>(u->outputs.size()), 2);
      for (const SimOutput& o : u->outputs) {
        b->Hex(o.code, 2);
        Put_Value(b, o.kind, o.value);
        b->Hex(static_cast<uint32_t>(o.value2) & 0xFFFF, 4);
      }
      return true;
    case 'K':
      if (!Take_K(u, p)) return false;
      b->text += 'k';
      return true;
    case 'O':
      if (!Take_O(u, p)) return false;
      b->text += 'o';
      return true;
    case 'S': {
      long s = Sim_Hex_Value(p, 0, 1);
      if (p.size() != 1 || s < 0) return false;
      u->summary = static_cast<uint8_t>(s);
      b->text += 's';
      return true;
    }
    // "Q" without an argument always gets the q answer. With one, it can be left unanswered or get
    // another letter instead. Only the q answer resets state 4, and it does so after the state is
    // written, so that answer still reports 4 and the next one reports 1.
    case 'Q':
      if (!p.empty()) {
        if (u->query_answer == SIM_NO_ANSWER) return false;
        if (u->query_answer != 'q') {
          b->text += u->query_answer;
          return true;
        }
      }
      b->text += 'q';
      Put_Serial_State(b, *u);
      if (u->ack_clears_new && u->state == 4) u->state = 1;
      return true;
    case 'R':
      b->text += 'r';
      return true;
    default:
      if (u->unknown_answer == SIM_NO_ANSWER) return false;
      b->text += u->unknown_answer;
      return true;
  }
}

// Takes one use of a fault; true when it applies to this answer.
bool Use_Fault(SimUnit* u, SimFault f) {
  // A count of -1 never runs down, so the fault applies to every answer.
  int32_t& n = u->fault_count[f];
  if (n == 0) return false;
  if (n > 0) n--;
  return true;
}

}  // namespace

// The lower-hex flag is fixed before the body is built because Body writes hex as it goes; its
// count is used up only if an answer is actually sent. The letter, length and overlong faults
// change the body, the checksum fault changes the framed bytes, and foreign and stx_inside add
// prefixes.
std::string Sim_Unit_Answer(SimUnit* unit, const std::string& request, uint32_t now_ms) {
  if (!unit->present || unit->silent || request.empty()) return {};
  Body b{{}, unit->fault_count[SIM_FAULT_LOWER_HEX] != 0};
  if (!Answer_Body(unit, request, now_ms, &b)) return {};
  if (b.lower) Use_Fault(unit, SIM_FAULT_LOWER_HEX);
  if (Use_Fault(unit, SIM_FAULT_UNKNOWN_LETTER)) b.text[0] = 'x';
  if (Use_Fault(unit, SIM_FAULT_LENGTH)) b.text += '0';
  if (Use_Fault(unit, SIM_FAULT_OVERLONG)) b.text.append(300, '0');
  std::string frame = Sim_Frame(b.text, b.lower);
  if (Use_Fault(unit, SIM_FAULT_CHECKSUM)) {
    size_t at = frame.size() - 2;  // the checksum's low digit
    // Swapping the digit between '0' and '1' changes it whatever its value, so the checksum no
    // longer matches.
    frame[at] = frame[at] == '0' ? '1' : '0';
  }
  std::string prefix;
  if (Use_Fault(unit, SIM_FAULT_FOREIGN)) prefix += Sim_Frame("I01");
  // The prefix is the frame's first byte and half the body, so a 20-character body leaves 11 bytes
  // before the whole frame starts again.
  if (Use_Fault(unit, SIM_FAULT_STX_INSIDE)) prefix += frame.substr(0, 1 + b.text.size() / 2);
  return prefix + frame;
}
