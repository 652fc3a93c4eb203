// Settings of a power unit (in its unit block, or with `unitsim set`):
//
//   modules N                  modules 1..N answer (1..4); default 1. Main
//                              units answer module by module too: 1 and 3
//                              with measurements, 2 and 4 with outputs
//   module M serial S          the module's serial; default the unit's + M - 1
//   module M value K V         value K (from 1): modules 1 current, 2 level,
//                              3 third byte; strips 1..8 outlets, 9 current;
//                              main units 1..24 of a measurement module
//   module M output K V        output K (from 1): modules and strips 1..8 the
//                              switch bits, 9 and 10 the words; main units
//                              1..13 of an output module
//   module M second K V        second value of output K (1..8)
//   module M slot K B          the byte the unit reports for slot K (1..10)
//   module M limit K A B C     the three limits of slot K (1..10)
//   module M status N          strips: bit 0 of the status byte
//   module M pending N|off     strips: the pending byte stays N (1 nothing
//                              pending); off: back to 1 and news after "B"
//   module M silent on|off     the module answers nothing
//   module M refuse on|off     the module answers "B" as it would, keeping
//                              its limits
//   limit_answer a|b|none      answer to "B": the limits echoed in "a"
//                              (power modules' default), a bare "b" with the
//                              limits reported pending (strips' default), none
//   module_number off|TEXT     every answer carries these two characters as
//                              its module number (00, 05, ZZ ...)
#include "sim/unitsim/sim_power.h"

#include <cstring>

#include "sim/unitsim/sim_frame.h"

namespace {

enum Family : uint8_t { FAMILY_NONE, FAMILY_MODULES, FAMILY_STRIPS, FAMILY_MAIN };

struct TypeLetter {
  uint8_t type;
  char letter;
  Family family;
};

// The identification letters the units send.
constexpr TypeLetter TYPES[] = {
    {8, 'P', FAMILY_MODULES}, {9, 'Q', FAMILY_MODULES}, {12, 'N', FAMILY_MODULES}, {13, 'O', FAMILY_MODULES},
    {22, 'J', FAMILY_MODULES}, {18, 'K', FAMILY_STRIPS}, {19, 'L', FAMILY_STRIPS},  {20, 'M', FAMILY_STRIPS},
    {10, 'R', FAMILY_MAIN},    {17, 'S', FAMILY_MAIN},   {23, 'V', FAMILY_MAIN},
};

const TypeLetter* Find_Type(uint8_t type) {
  for (const TypeLetter& t : TYPES)
    if (t.type == type) return &t;
  return nullptr;
}

// An answer under construction.
struct Answer {
  std::string* text;
  bool lower;
  void Hex(long v, int digits) { *text += Sim_Hex(static_cast<uint32_t>(v), digits, lower); }
};

struct Unit {
  SimPower* p;
  SimPowerIdentity id;
  const TypeLetter* kind;
};

uint16_t Serial_Of(const Unit& u, int m) {
  const SimPowerModule& mod = u.p->module[m - 1];
  return mod.serial ? mod.serial : static_cast<uint16_t>(u.id.serial + m - 1);
}

void Put_Number(Answer& a, const Unit& u, int m) {
  if (u.p->number.empty()) a.Hex(m, 2);
  else *a.text += u.p->number;
}

// Module number, letter, version, name, serial: the head of every "i".
void Put_Head(Answer& a, const Unit& u, int m) {
  *a.text += 'i';
  Put_Number(a, u, m);
  *a.text += u.kind->letter;
  a.Hex(u.id.version, 2);
  a.text->append(u.id.name, 10);
  a.Hex(Serial_Of(u, m), 4);
}

void Module_I(Answer& a, const Unit& u, int m) {
  const SimPowerModule& mod = u.p->module[m - 1];
  Put_Head(a, u, m);
  a.Hex(*u.id.state, 2);
  a.Hex(mod.value[0] & 0xFFFF, 4);
  a.Hex(mod.value[1] & 0xFF, 2);
  a.Hex(mod.value[2] & 0xFF, 2);
  a.Hex(mod.out_bits, 2);
  a.Hex(mod.word[0] & 0xFFFF, 4);
  a.Hex(mod.word[1] & 0xFFFF, 4);
}

void Strip_I(Answer& a, const Unit& u, int m) {
  const SimPowerModule& mod = u.p->module[m - 1];
  Put_Head(a, u, m);
  a.Hex(mod.pending, 2);
  a.Hex(mod.status & 1, 2);
  a.Hex(mod.out_bits, 2);
  for (int k = 0; k < 8; k++) {
    a.Hex(mod.value[k] & 0xFFFF, 4);
    a.Hex(mod.slot_byte[k], 2);
  }
  a.Hex(mod.value[8] & 0xFFFF, 4);
  a.Hex(mod.slot_byte[8], 2);
}

// Field widths of a main unit's measurement answer, value by value.
constexpr uint8_t MAIN_VALUE_DIGITS[24] = {6, 3, 3, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 3, 3, 3, 6, 6, 6, 6, 6, 6};

void Main_I(Answer& a, const Unit& u, int m) {
  const SimPowerModule& mod = u.p->module[m - 1];
  Put_Head(a, u, m);
  a.Hex(*u.id.state, 2);
  if (m % 2 == 1) {
    for (int i = 0; i < 24; i++) a.Hex(mod.value[i] & ((1L << 4 * MAIN_VALUE_DIGITS[i]) - 1), MAIN_VALUE_DIGITS[i]);
  } else {
    for (int i = 0; i < 12; i++) a.Hex(mod.output[i] & 0xFFFF, 4);
    a.Hex(mod.output[12] & 0xFF, 2);
  }
}

void Strip_A(Answer& a, const Unit& u, int m) {
  const SimPowerModule& mod = u.p->module[m - 1];
  *a.text += 'a';
  Put_Number(a, u, m);
  for (int k = 0; k < 9; k++)
    for (int j = 0; j < 3; j++) a.Hex(mod.limit[k][j] & 0xFFFF, 4);
}

void Module_A(Answer& a, const Unit& u, int m) {
  const SimPowerModule& mod = u.p->module[m - 1];
  *a.text += 'a';
  Put_Number(a, u, m);
  for (int j = 0; j < 3; j++) a.Hex(mod.limit[0][j] & 0xFFFF, 4);
  a.Hex(mod.slot_byte[0], 2);
}

// The module a request names: 1..4 and present, else 0.
int Module_Of(const Unit& u, const std::string& p) {
  long m = Sim_Hex_Value(p, 0, 2);
  if (m < 1 || m > u.p->modules) return 0;
  return u.p->module[m - 1].silent ? 0 : static_cast<int>(m);
}

// Hex fields of a request; false when any is not hex.
bool All_Hex(const std::string& p, size_t from) {
  for (size_t i = from; i < p.size(); i++)
    if (Sim_Hex_Value(p, i, 1) < 0) return false;
  return true;
}

// "J": name and outputs of a module; false when it does not read.
bool Take_J(const Unit& u, const std::string& p) {
  int m = Module_Of(u, p);
  if (m == 0) return false;
  Family f = u.kind->family;
  bool type8 = u.id.type == 8;
  size_t want = f == FAMILY_MAIN ? 62 : type8 ? 24 : 38;
  if (p.size() != want || !All_Hex(p.substr(12), 0)) return false;
  memcpy(u.id.name, p.data() + 2, 10);
  if (f == FAMILY_MAIN) {
    if (m > 2) return false;
    SimPowerModule& out = u.p->module[2 * m - 1];
    for (int k = 0; k < 12; k++) out.output[k] = static_cast<int32_t>(Sim_Hex_Value(p, 12 + 4 * static_cast<size_t>(k), 4));
    out.output[12] = static_cast<int32_t>(Sim_Hex_Value(p, 60, 2));
    return true;
  }
  SimPowerModule& mod = u.p->module[m - 1];
  mod.out_bits = static_cast<uint8_t>(Sim_Hex_Value(p, 12, 2));
  if (type8) {
    mod.second[0] = static_cast<uint8_t>(Sim_Hex_Value(p, 14, 2));
    mod.word[0] = static_cast<int32_t>(Sim_Hex_Value(p, 16, 4));
    mod.word[1] = static_cast<int32_t>(Sim_Hex_Value(p, 20, 4));
  } else {
    for (int k = 0; k < 8; k++) mod.second[k] = static_cast<uint8_t>(Sim_Hex_Value(p, 14 + 2 * static_cast<size_t>(k), 2));
    mod.word[0] = static_cast<int32_t>(Sim_Hex_Value(p, 30, 4));
    mod.word[1] = static_cast<int32_t>(Sim_Hex_Value(p, 34, 4));
  }
  return true;
}

// "B": limits of one slot (modules) or nine (strips); the module, or 0.
int Take_B(const Unit& u, const std::string& p) {
  bool strip = u.kind->family == FAMILY_STRIPS;
  if (u.kind->family == FAMILY_MAIN || u.id.type == 8) return 0;
  int m = Module_Of(u, p);
  int slots = strip ? 9 : 1;
  if (m == 0 || p.size() != 2 + 12 * static_cast<size_t>(slots) || !All_Hex(p, 0)) return 0;
  SimPowerModule& mod = u.p->module[m - 1];
  if (mod.refuse) return m;
  for (int k = 0; k < slots; k++) {
    int32_t limit[3];
    for (int j = 0; j < 3; j++)
      limit[j] = static_cast<int32_t>(Sim_Hex_Value(p, 2 + 12 * static_cast<size_t>(k) + 4 * static_cast<size_t>(j), 4));
    if (memcmp(limit, mod.limit[k], sizeof limit) == 0) continue;
    memcpy(mod.limit[k], limit, sizeof limit);
    // The log's record of what the unit holds, in the words of its settings.
    std::string& held = u.p->held;
    if (!held.empty()) held += " , ";
    held += "module " + std::to_string(m) + " limit " + std::to_string(k + 1);
    for (int32_t v : limit) held += " " + std::to_string(v);
  }
  return m;
}

// A setting of one module: "module M KEY ARGS".
bool Module_Setting(SimPower* p, const std::vector<std::string>& w) {
  long m, k, v;
  if (w.size() < 4 || !Sim_Number(w[1], 1, SIM_POWER_MODULES, &m)) return false;
  SimPowerModule& mod = p->module[m - 1];
  const std::string& key = w[2];
  if ((key == "silent" || key == "refuse") && w.size() == 4) {
    if (w[3] != "on" && w[3] != "off") return false;
    (key == "silent" ? mod.silent : mod.refuse) = w[3] == "on";
    return true;
  }
  if (key == "pending" && w.size() == 4) {
    if (w[3] == "off") {
      mod.pending = 1;
      mod.pending_forever = false;
      return true;
    }
    if (!Sim_Number(w[3], 0, 255, &v)) return false;
    mod.pending = static_cast<uint8_t>(v);
    mod.pending_forever = true;
    return true;
  }
  if ((key == "serial" || key == "status") && w.size() == 4) {
    if (!Sim_Number(w[3], 0, 65535, &v)) return false;
    if (key == "serial") mod.serial = static_cast<uint16_t>(v);
    else mod.status = static_cast<uint8_t>(v & 1);
    return true;
  }
  if (key == "limit") {
    long c[3];
    if (w.size() != 7 || !Sim_Number(w[3], 1, 10, &k)) return false;
    for (int j = 0; j < 3; j++)
      if (!Sim_Number(w[4 + j], -32768, 65535, &c[j])) return false;
    for (int j = 0; j < 3; j++) mod.limit[k - 1][j] = static_cast<int32_t>(c[j]);
    return true;
  }
  if (w.size() != 5 || !Sim_Number(w[4], -0x800000, 0xFFFFFF, &v)) return false;
  if (key == "value" && Sim_Number(w[3], 1, 24, &k)) {
    mod.value[k - 1] = static_cast<int32_t>(v);
  } else if (key == "output" && Sim_Number(w[3], 1, 13, &k)) {
    mod.output[k - 1] = static_cast<int32_t>(v);
    if (k <= 8) mod.out_bits = static_cast<uint8_t>((mod.out_bits & ~(1u << (k - 1))) | (v & 1) << (k - 1));
    else if (k <= 10) mod.word[k - 9] = static_cast<int32_t>(v);
  } else if (key == "second" && Sim_Number(w[3], 1, 8, &k)) {
    mod.second[k - 1] = static_cast<uint8_t>(v);
  } else if (key == "slot" && Sim_Number(w[3], 1, 10, &k)) {
    mod.slot_byte[k - 1] = static_cast<uint8_t>(v);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool Sim_Power_Type(uint8_t type) { return Find_Type(type) != nullptr; }

int Sim_Power_Setting(SimPower* p, const std::vector<std::string>& w) {
  if (w.empty()) return -1;
  const std::string& key = w[0];
  long n;
  if (key == "module") return Module_Setting(p, w) ? 1 : 0;
  if (key == "modules") {
    if (w.size() != 2 || !Sim_Number(w[1], 1, SIM_POWER_MODULES, &n)) return 0;
    p->modules = static_cast<uint8_t>(n);
    return 1;
  }
  if (key == "limit_answer") {
    if (w.size() != 2 || (w[1] != "a" && w[1] != "b" && w[1] != "none")) return 0;
    p->limit_answer = w[1] == "none" ? '\0' : w[1][0];
    return 1;
  }
  if (key == "module_number") {
    if (w.size() != 2 || (w[1] != "off" && w[1].size() != 2)) return 0;
    p->number = w[1] == "off" ? "" : w[1];
    return 1;
  }
  return -1;
}

bool Sim_Power_Answer(SimPower* p, SimPowerIdentity id, const std::string& request, bool lower, std::string* body) {
  Unit u{p, id, Find_Type(id.type)};
  if (!u.kind || request.empty()) return false;
  Answer a{body, lower};
  std::string args = request.substr(1);
  Family f = u.kind->family;
  char limit_answer = p->limit_answer == '*' ? (f == FAMILY_STRIPS ? 'b' : 'a') : p->limit_answer;
  switch (request[0]) {
    case 'I': {
      int m = Module_Of(u, args);
      if (m == 0 || args.size() != 2) return false;
      if (f == FAMILY_MODULES) Module_I(a, u, m);
      else if (f == FAMILY_STRIPS) Strip_I(a, u, m);
      else Main_I(a, u, m);
      if (m == 1 && *id.state == 4 && id.ack_clears_new) *id.state = 1;
      return true;
    }
    case 'A': {
      int m = Module_Of(u, args);
      if (f != FAMILY_STRIPS || m == 0 || args.size() != 2) return false;
      Strip_A(a, u, m);
      if (!p->module[m - 1].pending_forever) p->module[m - 1].pending = 1;
      return true;
    }
    case 'J':
      if (!Take_J(u, args)) return false;
      *body += 'j';
      return true;
    case 'B': {
      int m = Take_B(u, args);
      if (m == 0 || limit_answer == '\0') return false;
      if (limit_answer == 'b') {
        *body += 'b';
        if (f == FAMILY_STRIPS && !p->module[m - 1].pending_forever) p->module[m - 1].pending = 2;
      } else if (f == FAMILY_STRIPS) {
        Strip_A(a, u, m);
      } else {
        Module_A(a, u, m);
      }
      return true;
    }
    default: return false;
  }
}
