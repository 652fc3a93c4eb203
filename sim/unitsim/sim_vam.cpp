/*
 * Models the rack RFID controller (type 15). A SimRack holds tags by hole, along with six texts,
 * versions, status and counters. Sim_Rack_Setting sets it up from setting lines, and the requests
 * served by Sim_Rack_Answer change it at run time. Each tag's memory holds 4 characters per block
 * from SIM_TAG_FIRST_BLOCK on; the field table writes it by name, and N and W read and write it by
 * block number. Inserting or removing a tag sets an event code that the status poll lists until a
 * Q acknowledges it, and acknowledging a removal deletes the tag. answer_d and bad_hole spoil the
 * answers that follow.
 */
#include "sim/unitsim/sim_vam.h"

#include <cstdio>
#include <cstring>

#include "sim/unitsim/sim_frame.h"

namespace {

// Where a named field lives in a tag: its first block, its blocks, and
// whether it holds a byte (low half of the block in hex), a number (decimal
// digits) or text.
struct TagField {
  const char* name;
  int block;
  int blocks;
  char kind;  // 'b', 'i', 't'
};
// Block numbers are absolute. A field's offset in memory is (block - SIM_TAG_FIRST_BLOCK) * 4, and
// "name" at 5 blocks takes 20 characters.
const TagField TAG_FIELDS[] = {
    {"position", 50, 1, 'b'},       {"offset", 51, 1, 'b'},        {"units", 52, 1, 'b'},
    {"name", 53, 5, 't'},           {"manufacturer", 58, 4, 't'},  {"type", 62, 4, 't'},
    {"serial", 66, 4, 't'},         {"vendor", 70, 4, 't'},        {"mac1", 74, 5, 't'},
    {"mac2", 79, 5, 't'},           {"contact", 84, 16, 't'},      {"devname", 100, 8, 't'},
    {"class", 108, 1, 'b'},         {"inventory", 109, 50, 't'},   {"power", 159, 2, 'i'},
    {"current", 161, 2, 'i'},       {"voltage", 163, 2, 'i'},      {"service_last", 165, 10, 't'},
    {"service_next", 175, 10, 't'}, {"update_last", 185, 5, 't'},  {"update_next", 190, 5, 't'},
    {"first_start", 195, 2, 't'},   {"aux", 197, 10, 't'},
};
// The widths of the six rack texts add up to 152, the payload length a "U" request must have.
const size_t TEXT_WIDTH[6] = {32, 32, 32, 32, 16, 8};

// Words in a setting line cannot hold spaces, so '_' stands for a space in texts and field values.
std::string Blanks(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

SimTag New_Tag(int hole) {
  SimTag t;
  t.uid = std::string(16, '0');
  t.memory.assign(SIM_TAG_BLOCKS * 4, ' ');
  t.memory.replace(0, 12, "0000" "0000" "0001");
  t.memory.replace((108 - SIM_TAG_FIRST_BLOCK) * 4, 4, "0001");
  for (int b : {159, 161, 163}) t.memory.replace((b - SIM_TAG_FIRST_BLOCK) * 4, 8, "00000000");
  // Holes are grouped by three: holes 1 to 3 give 0, holes 4 to 6 give 1, hole 7 gives 2.
  int he = hole % 3 == 0 ? hole / 3 - 1 : hole / 3;
  t.memory.replace(0, 4, Sim_Hex(static_cast<uint32_t>(he), 4));
  t.event = 0;
  t.defect = false;
  return t;
}

// An item reads "key=value"; an unknown key or an unreadable value returns false. Byte fields take
// 4 hex characters, numbers take 8 right-aligned decimal characters, and text is padded with
// spaces to its width, with anything longer refused.
bool Set_Field(SimTag* t, const std::string& item) {
  size_t eq = item.find('=');
  if (eq == std::string::npos) return false;
  std::string key = item.substr(0, eq), value = Blanks(item.substr(eq + 1));
  for (const TagField& f : TAG_FIELDS) {
    if (key != f.name) continue;
    size_t at = static_cast<size_t>(f.block - SIM_TAG_FIRST_BLOCK) * 4, width = static_cast<size_t>(f.blocks) * 4;
    long v;
    if (f.kind == 'b') {
      if (!Sim_Number(value, 0, 255, &v)) return false;
      t->memory.replace(at, 4, Sim_Hex(static_cast<uint32_t>(v), 4));
    } else if (f.kind == 'i') {
      if (!Sim_Number(value, -9999999, 99999999, &v)) return false;
      char digits[16];
      // The allowed range keeps "%8ld" at exactly 8 characters; -9999999 is eight with its sign.
      snprintf(digits, sizeof digits, "%8ld", v);
      t->memory.replace(at, 8, digits);
    } else {
      if (value.size() > width) return false;
      value.resize(width, ' ');
      t->memory.replace(at, width, value);
    }
    return true;
  }
  return false;
}

// "tag HOLE ..." at start or at run time.
bool Tag_Setting(SimRack* r, const std::vector<std::string>& w) {
  // Forms: "tag H remove", "tag H defect", "tag H insert UID [k=v ...]" and "tag H UID [k=v ...]",
  // which take event codes 1, 3, 0 and 2 of events. remove and defect need a tag in the hole. The
  // new tag is built apart and stored last, so a bad field leaves the rack unchanged; it replaces
  // any tag already in the hole.
  long hole;
  if (w.size() < 3 || !Sim_Number(w[1], 1, 255, &hole)) return false;
  int h = static_cast<int>(hole);
  const std::string& what = w[2];
  if (what == "remove" || what == "defect") {
    auto it = r->tags.find(h);
    if (it == r->tags.end() || w.size() != 3) return false;
    it->second.event = what == "remove" ? r->events[1] : r->events[3];
    it->second.defect = what == "defect";
    return true;
  }
  bool insert = what == "insert";
  size_t first = insert ? 3 : 2;
  if (w.size() <= first || w[first].size() != 16) return false;
  SimTag t = New_Tag(h);
  t.uid = w[first];
  for (size_t i = first + 1; i < w.size(); i++)
    if (!Set_Field(&t, w[i])) return false;
  t.event = insert ? r->events[0] : r->events[2];
  r->tags[h] = t;
  return true;
}

// The hole an answer names: the tag's own, or the fault's.
int Hole_Out(SimRack* r, int hole) {
  // A count of -1 names the wrong hole in every answer; a positive count runs down once for each
  // hole named.
  if (r->bad_hole_count == 0) return hole;
  if (r->bad_hole_count > 0) r->bad_hole_count--;
  return r->bad_hole;
}

std::string Hex2(long v) { return Sim_Hex(static_cast<uint32_t>(v), 2); }

// Entries are collected first because the answer puts both counts before them. Each listed tag
// uses up one bad_hole answer.
bool Status_Poll(SimRack* r, std::string* out) {
  *out += 'a';
  *out += Sim_Hex(r->hours, 4);
  out->append(r->status, 2);
  int acknowledged = 0, listed = 0;
  std::string entries;
  for (auto& [hole, t] : r->tags) {
    if (t.event == 0) {
      acknowledged++;
      continue;
    }
    listed++;
    entries += Hex2(Hole_Out(r, hole)) + Hex2(t.event);
  }
  *out += Hex2(acknowledged % 100) + Hex2(listed) + entries;
  return true;
}

// The payload is hole, start block and count, each 2 hex digits. A missing or defective tag gets
// an answer with count 0 and no data. Start 0xFF reads the 16-character UID and reports it as 4
// blocks. A range beyond memory returns false, and the caller then answers "D".
bool Read_Blocks(SimRack* r, const std::string& p, std::string* out) {
  long hole = Sim_Hex_Value(p, 0, 2), start = Sim_Hex_Value(p, 2, 2), count = Sim_Hex_Value(p, 4, 2);
  if (p.size() != 6 || hole < 0 || start < 0 || count < 0) return false;
  std::string data;
  auto it = r->tags.find(static_cast<int>(hole));
  if (it == r->tags.end() || it->second.defect) {
    count = 0;
  } else if (start == 0xFF) {
    data = it->second.uid;
    count = 4;
  } else {
    long first = start - SIM_TAG_FIRST_BLOCK;
    if (first < 0 || first + count > SIM_TAG_BLOCKS) return false;
    data = it->second.memory.substr(static_cast<size_t>(first) * 4, static_cast<size_t>(count) * 4);
  }
  *out += 'n' + Hex2(Hole_Out(r, static_cast<int>(hole))) + Hex2(count) + data;
  return true;
}

// The block range is checked even when there is no tag. Result 1 means the blocks were written; 2
// means there is no tag or it is defective.
bool Write_Blocks(SimRack* r, const std::string& p, std::string* out) {
  long hole = Sim_Hex_Value(p, 0, 2), start = Sim_Hex_Value(p, 2, 2), count = Sim_Hex_Value(p, 4, 2);
  if (hole < 0 || start < 0 || count < 0 || p.size() != 6 + static_cast<size_t>(count) * 4) return false;
  long first = start - SIM_TAG_FIRST_BLOCK;
  if (first < 0 || first + count > SIM_TAG_BLOCKS) return false;
  auto it = r->tags.find(static_cast<int>(hole));
  int result = 2;
  if (it != r->tags.end() && !it->second.defect) {
    it->second.memory.replace(static_cast<size_t>(first) * 4, static_cast<size_t>(count) * 4, p.substr(6));
    result = 1;
  }
  *out += 'w' + Hex2(Hole_Out(r, static_cast<int>(hole))) + Hex2(result);
  return true;
}

// Only the mode digits are checked; the last two payload characters are not. A hole without a tag
// is still answered. The acknowledged count is taken after the change, so it already includes this
// tag.
bool Acknowledge(SimRack* r, uint16_t serial, const std::string& p, std::string* out) {
  long hole = Sim_Hex_Value(p, 0, 2), mode = Sim_Hex_Value(p, 2, 2);
  if (p.size() != 6 || hole < 0 || (mode != 1 && mode != 2)) return false;
  auto it = r->tags.find(static_cast<int>(hole));
  if (it != r->tags.end()) {
    if (it->second.event == r->events[1]) r->tags.erase(it);
    else it->second.event = 0;
  }
  int acknowledged = 0;
  for (auto& [h, t] : r->tags) acknowledged += t.event == 0;
  *out += 'q' + Sim_Hex(serial, 4) + Hex2(Hole_Out(r, static_cast<int>(hole))) + p.substr(2, 2) + "01" +
          Hex2(acknowledged % 100);
  return true;
}

}  // namespace

// The keys that Apply passes to Sim_Rack_Setting. They are tested before the cooling settings, so
// these names always go to the rack.
bool Sim_Rack_Owns(const std::string& key) {
  static const char* const KEYS[] = {"holes", "production", "rack_version", "rack_versions", "hours", "status",
                                     "rack_text", "tag", "events", "bad_hole", "answer_d"};
  for (const char* k : KEYS)
    if (key == k) return true;
  return false;
}

bool Sim_Rack_Setting(SimRack* r, const std::vector<std::string>& w) {
  const std::string& key = w[0];
  long n;
  if (key == "tag") return Tag_Setting(r, w);
  if (key == "rack_text") {
    // "rack_text N TEXT" with N from 1 to 6; the length is checked before '_' is replaced, and the
    // text is padded when it is sent.
    if (w.size() != 3 || !Sim_Number(w[1], 1, 6, &n) || w[2].size() > TEXT_WIDTH[n - 1]) return false;
    r->texts[n - 1] = Blanks(w[2]);
    return true;
  }
  if (key == "rack_versions" || key == "events") {
    size_t count = key == "events" ? 4 : 4;
    if (w.size() != count + 1) return false;
    long v[4];
    for (size_t i = 0; i < count; i++)
      if (!Sim_Number(w[i + 1], key == "events" ? 1 : 0, key == "events" ? 255 : 65535, &v[i])) return false;
    for (size_t i = 0; i < count; i++) {
      if (key == "events") r->events[i] = static_cast<uint8_t>(v[i]);
      else r->versions[i] = static_cast<uint16_t>(v[i]);
    }
    return true;
  }
  if (key == "bad_hole") {
    // Without a count, every later answer names the wrong hole; a count of 0 turns it off at once.
    long count = -1;
    if (w.size() < 2 || w.size() > 3 || !Sim_Number(w[1], 0, 255, &n) ||
        (w.size() == 3 && !Sim_Number(w[2], 0, 100000, &count)))
      return false;
    r->bad_hole = static_cast<int>(n);
    r->bad_hole_count = static_cast<int32_t>(count);
    return true;
  }
  if (w.size() != 2) return false;
  const std::string& a = w[1];
  if (key == "status") {
    if (a.size() != 2) return false;
    r->status[0] = a[0];
    r->status[1] = a[1];
  } else if (key == "production") {
    if (a.size() != 6) return false;
    r->production = a;
  } else if (key == "holes") {
    if (!Sim_Number(a, 0, 255, &n)) return false;
    r->holes = static_cast<int>(n);
  } else if (key == "rack_version" || key == "hours") {
    if (!Sim_Number(a, 0, 65535, &n)) return false;
    (key == "hours" ? r->hours : r->version) = static_cast<uint16_t>(n);
  } else if (key == "answer_d") {
    if (!Sim_Number(a, 0, 100000, &n)) return false;
    r->answer_d = static_cast<int32_t>(n);
  } else {
    return false;
  }
  return true;
}

// While answer_d is above zero, every request gets a bare "D", whatever its letter. A letter not
// in the switch returns false, so nothing is sent, while a known letter with a bad payload is
// answered with "D".
bool Sim_Rack_Answer(SimRack* r, char* name, uint16_t serial, uint8_t state, const std::string& request,
                     std::string* out) {
  char letter = request[0];
  std::string p = request.substr(1);
  if (r->answer_d > 0) {
    r->answer_d--;
    *out += 'D';
    return true;
  }
  bool ok = true;
  switch (letter) {
    case 'L':
      *out += "lH" + Sim_Hex(r->version, 4) + std::string(name, 10) + Sim_Hex(serial, 4) + r->production +
              Hex2(state) + Hex2(r->holes);
      break;
    case 'V':
      *out += 'v';
      // Each text is padded to its width, so the answer always has 152 text characters before
      // "00".
      for (int i = 0; i < 6; i++) {
        std::string t = r->texts[i];
        t.resize(TEXT_WIDTH[i], ' ');
        *out += t;
      }
      *out += "00";
      break;
    case 'X':
      *out += 'x';
      for (uint16_t v : r->versions) *out += Sim_Hex(v, 4);
      break;
    case 'A':
      ok = (p == "01" || p == "02") && Status_Poll(r, out);
      break;
    case 'N': ok = Read_Blocks(r, p, out); break;
    case 'W': ok = Write_Blocks(r, p, out); break;
    case 'Q': ok = Acknowledge(r, serial, p, out); break;
    case 'S':
      ok = p.size() == 54;
      if (ok) {
        // The LED map is stored as given; only its length is checked.
        r->led_map = p;
        *out += 's';
      }
      break;
    case 'U':
      ok = p.size() == 152;
      if (ok) {
        size_t at = 0;
        for (int i = 0; i < 6; i++) {
          r->texts[i] = p.substr(at, TEXT_WIDTH[i]);
          at += TEXT_WIDTH[i];
        }
        *out += 'u';
      }
      break;
    case 'K':
      ok = p.size() == 10;
      if (ok) {
        // The write goes into the caller's name buffer, so later "L" answers carry the new name.
        memcpy(name, p.data(), 10);
        *out += 'k';
      }
      break;
    default: return false;
  }
  if (!ok) *out = "D";
  return true;
}
