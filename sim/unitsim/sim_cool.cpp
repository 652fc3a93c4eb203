/*
 * Builds the answers of the simulator's cooling-family units, chosen by unit type: a
 * liquid-cooling unit, a cooling unit with one or more devices, and the 16- and 32-sensor wireless
 * bases. Sim_Cool_Answer passes a request (letter plus payload) to its family's function. That
 * function fills *body and returns 1, returns 0 for a request it refuses, or -1 for a letter it
 * does not handle. The bad_length knob may then append a stray '0'. Answers draw on the unit's
 * sensors and outputs and on its SimCool state, which "O", "Y", "W S" and "K" requests write and
 * Sim_Cool_Setting changes between requests.
 */
#include "sim/unitsim/sim_cool.h"

#include <cstdlib>
#include <cstring>

#include "sim/unitsim/sim_frame.h"
#include "sim/unitsim/sim_unit.h"

namespace {

constexpr uint8_t TYPE_COOLING = 6;
constexpr uint8_t TYPE_LIQUID = 7;
constexpr uint8_t TYPE_WL16 = 11;
constexpr uint8_t TYPE_WL32 = 21;
constexpr uint8_t KIND_COOLING_DEVICE = 0xF7;

std::string Hex(uint32_t v, int digits) { return Sim_Hex(v, digits); }

// Sign or kind character and a 16-bit magnitude.
std::string Signed(char kind, int32_t v) {
  // D keeps only bit 0. Other kinds except '+' send the low 16 bits unchanged. '+' sends the sign
  // and the magnitude clamped to 0xFFFF, so -70000 goes out as '-' with 0xFFFF.
  if (kind == 'D') return "D" + Hex(static_cast<uint32_t>(v) & 1, 4);
  if (kind != '+') return std::string(1, kind) + Hex(static_cast<uint32_t>(v) & 0xFFFF, 4);
  int64_t m = v < 0 ? -static_cast<int64_t>(v) : v;
  return std::string(v < 0 ? "-" : "+") + Hex(static_cast<uint32_t>(m > 0xFFFF ? 0xFFFF : m), 4);
}

// A sensor or output the scenario lacks reads as 0, so a unit with fewer of them than its family
// reports still answers.
int32_t Sensor_Value(const SimUnit& u, size_t i, uint32_t now_ms) {
  return i < u.sensors.size() ? Sim_Sensor_Value(u.sensors[i], now_ms) : 0;
}

int32_t Output_Value(const SimUnit& u, size_t i) { return i < u.outputs.size() ? u.outputs[i].value : 0; }

std::string Serial_State(const SimUnit& u) { return Hex(u.serial, 4) + Hex(u.state, 2); }

// The "l" answer holds the type letter, version, the 10 name bytes as stored, serial, sensor and
// output counts, and state. Wide bases add a trailing '0'.
std::string Identification(const SimUnit& u, uint32_t sensors, uint32_t outputs, bool wide) {
  std::string s = "l";
  s += Sim_Type_Letter(u.type);
  s += Hex(u.version, 2);
  s.append(u.name, 10);
  s += Hex(u.serial, 4) + Hex(sensors, 2) + Hex(outputs, 2) + Hex(u.state, 2);
  if (wide) s += '0';
  return s;
}

// Output items of "O": count of 2 hex digits, then kind, value, second value.
bool Take_Outputs(SimUnit* u, const std::string& p, size_t first, size_t count) {
  // Each item is 9 characters (kind, then two 4-digit hex values) after a 2-digit count, so 2
  // items need 20 characters. Items past the unit's outputs are parsed but dropped.
  if (p.size() != 2 + 9 * count) return false;
  for (size_t i = 0; i < count; i++) {
    size_t at = 2 + 9 * i;
    long v = Sim_Hex_Value(p, at + 1, 4), v2 = Sim_Hex_Value(p, at + 5, 4);
    if (v < 0 || v2 < 0) return false;
    if (first + i >= u->outputs.size()) continue;
    SimOutput& o = u->outputs[first + i];
    // '-' negates the value, 'D' keeps bit 0, and any other kind stores it as sent.
    o.value = p[at] == '-' ? -static_cast<int32_t>(v) : p[at] == 'D' ? static_cast<int32_t>(v & 1) : static_cast<int32_t>(v);
    o.value2 = static_cast<int32_t>(v2);
  }
  return true;
}

// ---- liquid cooling ----

// A liquid-cooling unit sends its own four outputs in "p"; outputs 5..16 of
// the scenario are its control module's settings, which go out in "z".
constexpr size_t LIQUID_OWN_OUTPUTS = 4;

// What the unit reports in "z" besides its settings: three fitted fan
// modules (two fans each, rpm / 10; 304 names fan 4's 1450 rpm), the
// modules' air in and out and the water temperatures in whole degrees (255:
// no sensor), the cooling stage, the valve, the fitted parts (bits 0..3 fan
// modules, bit 4 temperatures, bit 7 the control module), the water's
// temperature rise in tenths of a kelvin and the hours run.
constexpr uint8_t LIQUID_FANS[8] = {145, 145, 145, 145, 145, 145, 0, 0};
constexpr uint8_t LIQUID_TEMPERATURES[12] = {34, 24, 35, 25, 33, 23, 255, 255, 18, 24, 22, 26};
constexpr uint8_t LIQUID_STAGE = 2, LIQUID_VALVE = 0, LIQUID_FITTED = 0x97;
constexpr uint32_t LIQUID_RISE = 60, LIQUID_HOURS = 1234;

// The "z" layout is: 8 fan bytes, 12 temperature bytes, four status bytes, the rise, four fixed
// bytes, the hours, then outputs 5..12 as bytes and 13..16 as words.
std::string Liquid_Derived(const SimUnit& u) {
  std::string z = "z";
  for (uint8_t fan : LIQUID_FANS) z += Hex(fan, 2);
  for (uint8_t t : LIQUID_TEMPERATURES) z += Hex(t, 2);
  // Value 24's place: the bus daemon puts the flow of "v" there.
  z += Hex(0, 2) + Hex(LIQUID_STAGE, 2) + Hex(LIQUID_VALVE, 2) + Hex(LIQUID_FITTED, 2);
  z += Hex(LIQUID_RISE, 4);
  for (int k = 0; k < 4; k++) z += Hex(20, 2);
  z += Hex(LIQUID_HOURS, 4);
  for (size_t k = 4; k < 12; k++) z += Hex(static_cast<uint32_t>(Output_Value(u, k)) & 0xFF, 2);
  for (size_t k = 12; k < 16; k++) z += Hex(static_cast<uint32_t>(Output_Value(u, k)) & 0xFFFF, 4);
  return z;
}

int Liquid_Answer(SimUnit* u, const std::string& req, std::string* body) {
  const std::string p = req.substr(1);
  switch (req[0]) {
    case 'L': *body = Identification(*u, 36, 16, false); return 1;
    case 'Z': *body = Liquid_Derived(*u); return 1;
    case 'P': {
      // At most the unit's four own outputs are sent.
      const size_t n = u->outputs.size() < LIQUID_OWN_OUTPUTS ? u->outputs.size() : LIQUID_OWN_OUTPUTS;
      std::string s = "p" + Serial_State(*u) + Hex(static_cast<uint32_t>(n), 2);
      for (size_t i = 0; i < n; i++) {
        const SimOutput& o = u->outputs[i];
        if (i == 3) {  // the mode output: 0x55 marks a value below 256
          // The mode value is taken as 9 bits. Below 256 it goes out as 0x55nn; otherwise only its
          // low byte is sent, so 300 is sent as 0x002C.
          uint32_t v = static_cast<uint32_t>(o.value) & 0x1FF;
          s += Hex(o.code, 2) + "+" + Hex(v < 256 ? (v | 0x5500) : (v & 0xFF), 4);
        } else {
          s += Hex(o.code, 2) + Signed(o.kind, o.value);
        }
        s += Hex(static_cast<uint32_t>(o.value2) & 0xFFFF, 4);
      }
      *body = s;
      return 1;
    }
    case 'O':
      // O carries the four own outputs, 2 + 4 * 9 = 38 characters. The fourth item's first value,
      // at 2 + 27 + 1, is read again to undo the mode encoding: 0x55nn gives nn, and any other
      // high byte gives the low byte + 256.
      if (p.size() != 38 || !Take_Outputs(u, p, 0, 4)) return 0;
      if (u->outputs.size() > 3) {
        long v = Sim_Hex_Value(p, 2 + 27 + 1, 4);
        u->outputs[3].value = (v >> 8) == 0x55 ? (v & 0xFF) : (v & 0xFF) + 256;
      }
      *body = "o";
      return 1;
    case 'Y':
      // Y sets outputs 5..16 from eight 2-digit bytes and then four 4-digit words, 16 + 16 = 32
      // characters.
      if (p.size() != 32) return 0;
      for (size_t k = 0; k < 12; k++) {
        long v = k < 8 ? Sim_Hex_Value(p, 2 * k, 2) : Sim_Hex_Value(p, 16 + 4 * (k - 8), 4);
        if (v < 0) return 0;
        if (4 + k < u->outputs.size()) u->outputs[4 + k].value = static_cast<int32_t>(v);
      }
      *body = "y";
      return 1;
    case 'K':
      // K must be 10 name bytes and then "04" at position 10, 20 characters in all. Only the name
      // is kept.
      if (p.size() != 20 || p.compare(10, 2, "04") != 0) return 0;
      memcpy(u->name, p.data(), 10);
      *body = "k";
      return 1;
    default: return -1;
  }
}

// ---- cooling ----

int Cooling_Answer(SimUnit* u, const std::string& req, uint32_t now_ms, std::string* body) {
  SimCool& c = u->cool;
  const std::string p = req.substr(1);
  // d is the device chosen by the last "I". Device d owns sensors 4d..4d+3 and outputs 2d and
  // 2d+1.
  size_t d = c.device;
  switch (req[0]) {
    case 'L': *body = Identification(*u, 4u * c.devices, 2u * c.devices, false); return 1;
    case 'I': {
      // n must be one hex digit below devices, so devices 3 accepts I0..I2 and refuses I3.
      if (p.size() != 1) return -1;  // the module request of a bus of modules
      long n = Sim_Hex_Value(p, 0, 1);
      if (p.size() != 1 || n < 0 || n >= c.devices) return 0;
      c.device = static_cast<uint8_t>(n);
      *body = "i";
      return 1;
    }
    case 'V': {
      size_t n = 0;
      while (n < 4 && 4 * d + n < u->sensors.size()) n++;
      std::string s = "v" + Serial_State(*u) + Hex(static_cast<uint32_t>(n), 2);
      for (size_t j = 0; j < n; j++) {
        const SimSensor& sensor = u->sensors[4 * d + j];
        s += Hex(sensor.code, 2) + Signed(sensor.kind, Sensor_Value(*u, 4 * d + j, now_ms));
      }
      *body = s;
      return 1;
    }
    case 'P': {
      size_t n = 0;
      while (n < 2 && 2 * d + n < u->outputs.size()) n++;
      std::string s = "p" + Serial_State(*u) + Hex(static_cast<uint32_t>(n), 2);
      for (size_t j = 0; j < n; j++) {
        const SimOutput& o = u->outputs[2 * d + j];
        s += Hex(o.code, 2) + Signed(o.kind, o.value) + Hex(static_cast<uint32_t>(o.value2) & 0xFFFF, 4);
      }
      *body = s;
      return 1;
    }
    case 'O':
      if (!Take_Outputs(u, p, 2 * d, 2)) return 0;
      *body = "o";
      return 1;
    default: return -1;
  }
}

// ---- wireless ----

uint8_t Sensor_Kind(const SimUnit& u, size_t i) { return i < u.sensors.size() ? u.sensors[i].code : 0; }

// The details of slot s: identity, version, value, words, bytes.
std::string Details(const SimUnit& u, int slot, bool wide) {
  // Everything is fixed filler except slot, serial and state. On a wide base of version 0x14 or
  // later the state is replaced by 00.
  std::string s = "wl" + Hex(static_cast<uint32_t>(slot), 2) + Hex(u.serial, 4);
  s += wide && u.version >= 0x14 ? "000000" : Hex(u.state, 2) + "0000";
  s += Hex(0x100000u + static_cast<uint32_t>(slot), 6) + "21" + Hex(0x1000u + static_cast<uint32_t>(slot), 8) + "00";
  s += Hex(0x0102, 4) + Hex(0x0304, 4) + "05" + "06";
  if (!wide && u.version < 0x14) s += "07" "8";                   // E: third byte, nibble
  else if (!wide) s += "07" "08";                                  // F: third byte, byte
  else if (u.version < 0x14) s += "07" "8";                        // an older 32-sensor base: E
  else s += "00" "07" "08";                                        // H: two unused, then the bytes
  for (int i = 0; i < 10; i++) s += Hex(static_cast<uint32_t>(i), 2);
  return s;
}

std::string List_16(SimUnit* u, uint32_t now_ms) {
  // At most 16 sensors are listed. The '9' after each one marks a slot whose details were fetched
  // with "W L".
  size_t n = u->sensors.size() > 16 ? 16 : u->sensors.size();
  std::string s = "v" + Serial_State(*u) + Hex(static_cast<uint32_t>(n), 2);
  for (size_t j = 0; j < n; j++) {
    const SimSensor& sensor = u->sensors[j];
    s += Hex(sensor.code, 2) + Signed(sensor.kind, Sensor_Value(*u, j, now_ms)) + "00000";
    s += u->cool.wl_fetched[j] ? '9' : '0';
    s += "12";
  }
  return s;
}

std::string Sensor_32(SimUnit* u, int k, uint32_t now_ms) {
  SimCool& c = u->cool;
  size_t slot = static_cast<size_t>(k - 1);
  int answered = k;
  // wrong_sensor answers with the next sensor number. A positive count is used up one answer at a
  // time; -1 ("always") never runs out.
  if (c.wrong_sensor != 0) {
    if (c.wrong_sensor > 0) c.wrong_sensor--;
    answered = k + 1;
  }
  // slot can reach 31, beyond the unit's sensors. Sensor_Kind then gives 0, which also sets the
  // '9' mark.
  uint8_t kind = Sensor_Kind(*u, slot);
  std::string s = "v#" + Hex(static_cast<uint32_t>(answered), 2) + Serial_State(*u);
  s += Hex(static_cast<uint32_t>(u->sensors.size()), 2) + Hex(kind, 2);
  char sign = slot < u->sensors.size() ? u->sensors[slot].kind : '+';
  s += Signed(sign, Sensor_Value(*u, slot, now_ms)) + "+0000";
  s += c.wl_fetched[slot] || kind == 0 ? '9' : '0';
  s += "12";
  // Only a sensor of kind 0xF7 gets the item block: 0x20..0x23, 0x27 holding the value times ten,
  // 0x29..0x2B, and the status word split into a low half (38) and a high half (39). The length
  // byte counts the items plus 4.
  if (kind != KIND_COOLING_DEVICE) return s;
  std::string items;
  for (int r = 0; r < 4; r++) items += Hex(0x20u + static_cast<uint32_t>(r), 2) + Hex(static_cast<uint32_t>(c.reg[slot][r]), 4);
  items += "27" + Hex(static_cast<uint32_t>(Sensor_Value(*u, slot, now_ms) * 10) & 0xFFFF, 4);
  for (int r = 0; r < 3; r++) items += Hex(0x29u + static_cast<uint32_t>(r), 2) + Hex(c.two_bit[slot][r], 4);
  items += "38" + Hex(c.status_word[slot] & 0xFFFF, 4) + "39" + Hex(c.status_word[slot] >> 16, 4);
  return s + "00" + Hex(static_cast<uint32_t>(items.size() + 4), 2) + items;
}

// "W S": slot, then A0..A3 and AB, AA, A9 with four hex digits each.
bool Take_Settings(SimCool* c, const std::string& p, int* slot) {
  // 45 characters: 'S', two slot digits, then seven 6-character items of 'A', one more character
  // and four value digits (1 + 2 + 42).
  if (p.size() != 45 || p[0] != 'S') return false;
  long s = Sim_Hex_Value(p, 1, 2);
  if (s < 0 || s >= 32) return false;
  long v[7];
  for (int i = 0; i < 7; i++) {
    v[i] = Sim_Hex_Value(p, 3 + 6 * static_cast<size_t>(i) + 2, 4);
    if (v[i] < 0 || p[3 + 6 * static_cast<size_t>(i)] != 'A') return false;
  }
  for (int r = 0; r < 4; r++) c->reg[s][r] = static_cast<int32_t>(v[r]);
  // Items arrive as A0..A3 and then AB, AA, A9, so the last three are stored reversed: v[6] fills
  // two_bit[0] and v[4] fills two_bit[2].
  for (int r = 0; r < 3; r++) c->two_bit[s][r] = static_cast<uint16_t>(v[6 - r]);
  *slot = static_cast<int>(s);
  return true;
}

int Wireless_Answer(SimUnit* u, const std::string& req, uint32_t now_ms, std::string* body) {
  SimCool& c = u->cool;
  const bool wide = u->type == TYPE_WL32;
  const std::string p = req.substr(1);
  switch (req[0]) {
    case 'L': {
      // A nonzero report_count replaces the sensor count in "l".
      uint32_t n = c.report_count ? c.report_count : static_cast<uint32_t>(u->sensors.size());
      *body = Identification(*u, n, 0, true);
      return 1;
    }
    case 'V':
      if (!wide) {
        *body = List_16(u, now_ms);
        return 1;
      } else {
        // A wide base wants "V#nn" with nn from 1 to 32; anything else is refused.
        long k = p.size() == 3 && p[0] == '#' ? Sim_Hex_Value(p, 1, 2) : -1;
        if (k < 1 || k > 32) return 0;
        *body = Sensor_32(u, static_cast<int>(k), now_ms);
        return 1;
      }
    case 'W': {
      if (p == "P") {
        *body = "wp";
        return 1;
      }
      int slot;
      // On a wide base a "W S" settings frame is tried before "W L". With ws_slot_ff, the answer
      // says FF instead of the slot.
      if (wide && Take_Settings(&c, p, &slot)) {
        *body = "ws" + (c.ws_slot_ff ? std::string("FF") : Hex(static_cast<uint32_t>(slot), 2));
        return 1;
      }
      // "W Lnn" asks for slot nn's details. Only slots below 32 are marked fetched, but higher
      // ones still answer.
      long s = p.size() == 3 && p[0] == 'L' ? Sim_Hex_Value(p, 1, 2) : -1;
      if (s < 0) return 0;
      if (s < 32) c.wl_fetched[s] = 1;
      *body = Details(*u, static_cast<int>(s), wide);
      return 1;
    }
    case 'O':
      if (!p.empty()) return 0;
      *body = "o";
      return 1;
    case 'K': {
      uint32_t slots = wide ? 32 : 16;
      // K needs 12 characters plus two per slot: 44 on a 16-slot base, 76 on a 32-slot one.
      if (p.size() != 12 + 2 * slots) return 0;
      memcpy(u->name, p.data(), 10);
      *body = "k";
      return 1;
    }
    default: return -1;
  }
}

// 'off' gives 0, 'always' gives -1 (never used up), and a number from 0 to 1000000 gives that many
// answers.
bool Count(const std::string& w, int32_t* out) {
  if (w == "off") *out = 0;
  else if (w == "always") *out = -1;
  else {
    char* end;
    long n = strtol(w.c_str(), &end, 10);
    if (*end || end == w.c_str() || n < 0 || n > 1000000) return false;
    *out = static_cast<int32_t>(n);
  }
  return true;
}

// A number of the setting; 64 bits wide, so a 32-bit word fits on any board.
bool Small(const std::string& w, long long lo, long long hi, long long* out) {
  char* end;
  long long n = strtoll(w.c_str(), &end, 0);
  // Base 0 also accepts hex such as 0xFFFFFFFF.
  if (w.empty() || *end || n < lo || n > hi) return false;
  *out = n;
  return true;
}

}  // namespace

void Sim_Cool_Init(SimCool* c) {
  *c = SimCool{};
  // devices starts at 1, so a plain cooling unit answers for device 0.
  c->devices = 1;
}

int Sim_Cool_Answer(SimUnit* u, const std::string& req, uint32_t now_ms, std::string* body) {
  int r;
  switch (u->type) {
    case TYPE_LIQUID: r = Liquid_Answer(u, req, body); break;
    case TYPE_COOLING: r = Cooling_Answer(u, req, now_ms, body); break;
    case TYPE_WL16:
    case TYPE_WL32: r = Wireless_Answer(u, req, now_ms, body); break;
    default: return -1;
  }
  SimCool& c = u->cool;
  // bad_length_of appends one '0' to an accepted answer that begins with the chosen letter. A
  // positive count is used up per answer; -1 applies to every one.
  if (r == 1 && c.bad_length_count != 0 && !body->empty() && (*body)[0] == c.bad_length_letter) {
    if (c.bad_length_count > 0) c.bad_length_count--;
    *body += '0';
  }
  return r;
}

// Returns 1 when the setting is taken, 0 when it is malformed, and -1 when the key is not a
// cooling one.
int Sim_Cool_Setting(SimUnit* u, const std::vector<std::string>& w) {
  SimCool& c = u->cool;
  const std::string& key = w[0];
  long long n, v;
  if (key == "devices") return w.size() == 2 && Small(w[1], 1, 10, &n) ? (c.devices = static_cast<uint8_t>(n), 1) : 0;
  if (key == "report_count")
    return w.size() == 2 && Small(w[1], 0, 255, &n) ? (c.report_count = static_cast<uint8_t>(n), 1) : 0;
  if (key == "bad_length_of") {
    if (w.size() != 3 || w[1].size() != 1) return 0;
    c.bad_length_letter = w[1][0];
    return Count(w[2], &c.bad_length_count) ? 1 : 0;
  }
  if (key == "wrong_sensor") return w.size() == 2 && Count(w[1], &c.wrong_sensor) ? 1 : 0;
  if (key == "ws_slot_ff") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return 0;
    c.ws_slot_ff = w[1] == "on";
    return 1;
  }
  if (key == "status_word") {
    if (w.size() != 3 || !Small(w[1], 1, 32, &n) || !Small(w[2], 0, 0xFFFFFFFFLL, &v)) return 0;
    // Slots 1..32 map to indexes 0..31.
    c.status_word[n - 1] = static_cast<uint32_t>(v);
    return 1;
  }
  if (key == "sensor_code") {  // a sensor that changes its kind mid-run
    // The upper bound is the current sensor count, so a unit without sensors refuses sensor_code.
    if (w.size() != 3 || !Small(w[1], 1, static_cast<long long>(u->sensors.size()), &n) || !Small(w[2], 0, 255, &v)) return 0;
    u->sensors[static_cast<size_t>(n - 1)].code = static_cast<uint8_t>(v);
    return 1;
  }
  return -1;
}
