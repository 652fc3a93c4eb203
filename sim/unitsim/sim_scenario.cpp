// Scenario format. One setting per line; "#" starts a comment; numbers are
// decimal or 0x-hex, times are milliseconds or carry "s" (seconds).
//
//   unit N                 starts the block of unit N (1..4: lines ttyS5, ttyS6,
//                          ttyS2, ttyS3); a unit without a block is absent and
//                          its line stays silent
//   type N                 UnitType it identifies as (2 I/O, 3 access, 4 climate,
//                          5 fan control, ...); default 2
//   version N              software version byte; default 0x10
//   name TEXT              up to 10 characters (the rest of the line); \xHH
//                          sends any byte but STX and ETX, so a unit can
//                          report a hostile name
//   serial N               0..65535; default 1
//   state N                the unit state byte it reports; default 1
//   sensor CODE KIND V [T=V ...] [every T]
//                          a value: its unit code, its kind ("+" signed, "D"
//                          digital, or a letter sent as it is) and a script:
//                          V from the start, each T=V from time T on, the whole
//                          script again every T
//   output CODE KIND V [V2] an output with its value and second value
//   value I V              sets sensor I (from 1) to V for good
//   output_value I V [V2]  sets output I (from 1)
//   follow S O DELAY [invert]  sensor S shows output O's value (0/1) once
//                          DELAY passed since it last changed
//   module_answer L|none   answer letter to the module request "I"; default d
//   query_answer L|none    answer to "Q" with an argument; default q (as "Q")
//   unknown_answer L|none  answer to a letter the unit does not know; default none
//   ack_clears_new on|off  "Q" takes a reported state 4 back to 1; default on
//   pace line|instant      0.52 ms per character both ways, or at once; default line
//   turnaround MS          from the end of a request to the answer; default 0
//   late MS [N]            extra delay of every answer, or of the next N; default 0
//   silent on|off          the unit answers nothing
//   present on|off         the unit is on its line (`unit N` sets it)
//   (a rack RFID controller, type 15, has settings of its own: sim_vam.h)
//   bad_checksum, lower_hex, bad_length, overlong, stx_inside, foreign,
//   unknown_letter  off|always|N
//                          spoil every answer, or the next N answers
//   devices N, report_count N, bad_length_of L off|always|N, wrong_sensor
//   off|always|N, ws_slot_ff on|off, status_word SLOT V, sensor_code I CODE
//                          the liquid-cooling, cooling and wireless models
//                          (sim_cool.h)
//
// Power units have settings of their own: see sim_power.cpp.
//
// Example: sim/scenarios/four-standard.scn.
#include "sim/unitsim/sim_scenario.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "sim/unitsim/sim_frame.h"

namespace {

// Milliseconds: "250", "250ms", "1.5s".
bool Millis(const std::string& w, uint32_t* out) {
  if (w.empty()) return false;
  char* end;
  errno = 0;
  double v = strtod(w.c_str(), &end);
  if (errno || end == w.c_str() || v < 0) return false;
  std::string unit(end);
  if (unit == "s") v *= 1000;
  else if (!unit.empty() && unit != "ms") return false;
  if (v > 4e9) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

bool Switch(const std::string& w, bool* out) {
  if (w == "on" || w == "yes" || w == "1") *out = true;
  else if (w == "off" || w == "no" || w == "0") *out = false;
  else return false;
  return true;
}

// An answer letter: one printable character, or "none".
bool Letter(const std::string& w, char* out) {
  if (w == "none") *out = SIM_NO_ANSWER;
  else if (w.size() == 1 && w[0] > ' ' && w[0] < 0x7F) *out = w[0];
  else return false;
  return true;
}

bool Kind(const std::string& w, char* out) {
  if (w.size() != 1 || w[0] <= ' ' || w[0] >= 0x7F) return false;
  *out = w[0];
  return true;
}

struct FaultName {
  const char* name;
  SimFault fault;
};
const FaultName fault_names[] = {
    {"bad_checksum", SIM_FAULT_CHECKSUM}, {"lower_hex", SIM_FAULT_LOWER_HEX},
    {"bad_length", SIM_FAULT_LENGTH},     {"overlong", SIM_FAULT_OVERLONG},
    {"stx_inside", SIM_FAULT_STX_INSIDE}, {"foreign", SIM_FAULT_FOREIGN},
    {"unknown_letter", SIM_FAULT_UNKNOWN_LETTER},
};

bool Fault_Count(const std::string& w, int32_t* out) {
  long n;
  if (w == "off") *out = 0;
  else if (w == "always") *out = -1;
  else if (Sim_Number(w, 0, 1000000, &n)) *out = static_cast<int32_t>(n);
  else return false;
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

bool Sensor(const std::vector<std::string>& w, SimSensor* s) {
  long code, v;
  if (w.size() < 4 || !Sim_Number(w[1], 0, 255, &code) || !Kind(w[2], &s->kind) ||
      !Sim_Number(w[3], -65535, 65535, &v))
    return false;
  s->code = static_cast<uint8_t>(code);
  s->start = static_cast<int32_t>(v);
  for (size_t i = 4; i < w.size(); i++) {
    if (w[i] == "every") {
      if (i + 2 != w.size() || !Millis(w[i + 1], &s->every_ms) || s->every_ms == 0) return false;
      return true;
    }
    size_t eq = w[i].find('=');
    SimPoint p;
    if (eq == std::string::npos || !Millis(w[i].substr(0, eq), &p.at_ms) ||
        !Sim_Number(w[i].substr(eq + 1), -65535, 65535, &v))
      return false;
    p.value = static_cast<int32_t>(v);
    s->points.push_back(p);
  }
  return true;
}

bool Output(const std::vector<std::string>& w, SimOutput* o) {
  long code, v, v2 = 0;
  if (w.size() < 4 || w.size() > 5 || !Sim_Number(w[1], 0, 255, &code) || !Kind(w[2], &o->kind) ||
      !Sim_Number(w[3], -65535, 65535, &v) || (w.size() == 5 && !Sim_Number(w[4], 0, 65535, &v2)))
    return false;
  o->code = static_cast<uint8_t>(code);
  o->value = static_cast<int32_t>(v);
  o->value2 = static_cast<int32_t>(v2);
  return true;
}

// Applies a setting to u; false when it does not read.
bool Apply(SimUnit* u, const std::string& line, const std::vector<std::string>& w) {
  const std::string& key = w[0];
  long n;
  if (int power = Sim_Power_Setting(&u->power, w); power >= 0) return power == 1;
  if (Sim_Boot_Owns(key)) return Sim_Boot_Setting(&u->boot, w);
  if (w.size() == 1) return false;
  if (Sim_Rack_Owns(key)) return Sim_Rack_Setting(&u->rack, w);
  int cool = Sim_Cool_Setting(u, w);
  if (cool >= 0) return cool == 1;
  if (key == "name") {
    std::string text = line.substr(line.find("name") + 4);
    text.erase(0, text.find_first_not_of(" \t"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
      text.pop_back();
    std::string bytes;
    for (size_t i = 0; i < text.size(); i++) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\\' && text.compare(i, 2, "\\x") == 0 && i + 4 <= text.size() &&
          isxdigit(static_cast<unsigned char>(text[i + 2])) && isxdigit(static_cast<unsigned char>(text[i + 3]))) {
        c = static_cast<unsigned char>(strtoul(text.substr(i + 2, 2).c_str(), nullptr, 16));
        if (c == 0x02 || c == 0x03) return false;  // would end or restart the frame
        i += 3;
      } else if (c < ' ' || c >= 0x7F) {
        return false;
      }
      bytes.push_back(static_cast<char>(c));
    }
    if (bytes.size() > 10) return false;
    memset(u->name, ' ', 10);
    memcpy(u->name, bytes.data(), bytes.size());
    return true;
  }
  if (key == "sensor") {
    SimSensor s{};
    if (u->sensors.size() >= SIM_MAX_SENSORS || !Sensor(w, &s)) return false;
    u->sensors.push_back(s);
    return true;
  }
  if (key == "output") {
    SimOutput o{};
    if (u->outputs.size() >= SIM_MAX_OUTPUTS || !Output(w, &o)) return false;
    u->outputs.push_back(o);
    return true;
  }
  if (key == "follow") {
    // follow SENSOR OUTPUT DELAY [invert]
    long i, o;
    uint32_t delay;
    if (w.size() < 4 || w.size() > 5 || !Sim_Number(w[1], 1, static_cast<long>(u->sensors.size()), &i) ||
        !Sim_Number(w[2], 1, static_cast<long>(u->outputs.size()), &o) || !Millis(w[3], &delay) ||
        (w.size() == 5 && w[4] != "invert"))
      return false;
    const int32_t value = u->outputs[static_cast<size_t>(o - 1)].value != 0;
    u->follows.push_back({static_cast<uint8_t>(i - 1), static_cast<uint8_t>(o - 1), delay, w.size() == 5, value, 0});
    return true;
  }
  if (key == "value") {
    long i, v;
    if (w.size() != 3 || !Sim_Number(w[1], 1, static_cast<long>(u->sensors.size()), &i) ||
        !Sim_Number(w[2], -65535, 65535, &v))
      return false;
    SimSensor& s = u->sensors[static_cast<size_t>(i - 1)];
    s.start = static_cast<int32_t>(v);
    s.points.clear();
    s.every_ms = 0;
    return true;
  }
  if (key == "output_value") {
    long i, v, v2 = -1;
    if (w.size() < 3 || w.size() > 4 ||
        !Sim_Number(w[1], 1, static_cast<long>(u->outputs.size()), &i) ||
        !Sim_Number(w[2], -65535, 65535, &v) || (w.size() == 4 && !Sim_Number(w[3], 0, 65535, &v2)))
      return false;
    SimOutput& o = u->outputs[static_cast<size_t>(i - 1)];
    o.value = static_cast<int32_t>(v);
    if (v2 >= 0) o.value2 = static_cast<int32_t>(v2);
    return true;
  }
  if (key == "late") {
    long count = -1;
    if (w.size() > 3 || !Millis(w[1], &u->late_ms) || u->late_ms > 600000 ||
        (w.size() == 3 && !Sim_Number(w[2], 1, 1000000, &count)))
      return false;
    u->late_count = static_cast<int32_t>(count);
    return true;
  }
  if (w.size() != 2) return false;
  const std::string& a = w[1];
  if (key == "type") {
    if (!Sim_Number(a, 2, 255 - 63, &n)) return false;
    u->type = static_cast<uint8_t>(n);
  } else if (key == "version") {
    if (!Sim_Number(a, 0, 255, &n)) return false;
    u->version = static_cast<uint8_t>(n);
  } else if (key == "serial") {
    if (!Sim_Number(a, 0, 65535, &n)) return false;
    u->serial = static_cast<uint16_t>(n);
  } else if (key == "state") {
    if (!Sim_Number(a, 0, 255, &n)) return false;
    u->state = static_cast<uint8_t>(n);
  } else if (key == "module_answer") {
    return Letter(a, &u->module_answer);
  } else if (key == "query_answer") {
    return Letter(a, &u->query_answer);
  } else if (key == "unknown_answer") {
    return Letter(a, &u->unknown_answer);
  } else if (key == "ack_clears_new") {
    return Switch(a, &u->ack_clears_new);
  } else if (key == "silent") {
    return Switch(a, &u->silent);
  } else if (key == "present") {
    return Switch(a, &u->present);
  } else if (key == "pace") {
    if (a == "line") u->line_pace = true;
    else if (a == "instant") u->line_pace = false;
    else return false;
  } else if (key == "turnaround") {
    uint32_t ms;
    if (!Millis(a, &ms) || ms > 60000) return false;
    u->turnaround_us = ms * 1000;
  } else {
    for (const FaultName& f : fault_names) {
      if (key == f.name) return Fault_Count(a, &u->fault_count[f.fault]);
    }
    return false;
  }
  return true;
}

std::string Strip_Comment(const std::string& line) {
  size_t hash = line.find('#');
  return hash == std::string::npos ? line : line.substr(0, hash);
}

}  // namespace

bool Sim_Unit_Setting(SimUnit* unit, const std::string& line, std::string* error) {
  std::vector<std::string> w = Words(line);
  SimUnit changed = *unit;
  if (w.empty() || !Apply(&changed, line, w)) {
    *error = "bad setting: " + line;
    return false;
  }
  *unit = changed;
  return true;
}

bool Sim_Scenario_Parse(const std::string& text, SimScenario* out, std::string* error) {
  SimScenario sc;
  for (SimUnit& u : sc.units) u = Sim_Unit_Default();
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  SimUnit* current = nullptr;
  while (std::getline(in, raw)) {
    line_no++;
    std::string line = Strip_Comment(raw);
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    std::string why;
    if (w[0] == "unit") {
      long n;
      if (w.size() != 2 || !Sim_Number(w[1], 1, SIM_LINES, &n) || sc.units[n - 1].present) {
        why = "bad or repeated unit";
      } else {
        current = &sc.units[n - 1];
        current->present = true;
        continue;
      }
    } else if (!current) {
      why = "setting before the first unit";
    } else if (!Sim_Unit_Setting(current, line, &why)) {
      // why is set
    } else {
      continue;
    }
    *error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  }
  *out = sc;
  return true;
}

bool Sim_Scenario_Load(const char* path, SimScenario* out, std::string* error) {
  std::ifstream f(path);
  if (!f) {
    *error = std::string(path) + ": " + strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << f.rdbuf();
  return Sim_Scenario_Parse(text.str(), out, error);
}
