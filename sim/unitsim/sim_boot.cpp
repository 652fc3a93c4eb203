/*
 * Answers the firmware-download dialogue of three loader families, chosen by unit type.
 * Sim_Boot_Frame hands whole frames to the rack or wireless loader, or starts a power unit's
 * loader on "B". Sim_Boot_Raw then takes that power unit's raw lines, and Sim_Boot_Due produces
 * the bytes a power loader sends unasked. All of them share the unit's SimBoot: mode and lines
 * carry a download from its start to its end, and the knobs set by Sim_Boot_Setting withhold or
 * spoil chosen answers. Each received line is appended to the unit's record file, and a completed
 * download with lines takes fw_version when one is set.
 */
#include "sim/unitsim/sim_boot.h"

#include <cstdio>

#include "sim/unitsim/sim_frame.h"
#include "sim/unitsim/sim_unit.h"

namespace {

// Each key here needs a branch in Sim_Boot_Setting. A key listed here without one would be claimed
// by Sim_Boot_Owns and then refused.
const char* const KEYS[] = {"refuse_download", "fw_version",   "boot_silent_after", "boot_no_ack",
                            "boot_foreign",    "boot_bad_checksum", "boot_delay",   "boot_other_ack",
                            "boot_xoff",       "boot_silent_step", "boot_unasked", "boot_no_end"};

bool Is_Power_Main(uint8_t t) { return t == 10 || t == 17 || t == 23; }
bool Is_Wireless(uint8_t t) { return t == 11 || t == 21; }

// Unit index l counts from 0, so l = 2 writes /board/log/download3.
std::string Record_Path(int l) { return "/board/log/download" + std::to_string(l + 1); }

// Opening with "w" truncates the file, so each started download empties the previous record. A
// failed open leaves the old file as it was.
void Record_Start(int l) {
  FILE* f = fopen(Record_Path(l).c_str(), "w");
  if (f) fclose(f);
}

void Record(int l, const std::string& line) {
  FILE* f = fopen(Record_Path(l).c_str(), "a");
  if (!f) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

// Line k's answer is withheld by the silence knobs.
bool Silent_For(SimBoot& b, int k) {
  if (b.silent_after && k >= b.silent_after) return true;
  if (b.no_ack == k) {
    b.no_ack = 0;
    return true;
  }
  return false;
}

void Take_New_Version(SimUnit* u, int kind) {
  // fw_version stays -1 unless set, which leaves the reported version unchanged.
  if (u->boot.fw_version < 0) return;
  uint16_t v = static_cast<uint16_t>(u->boot.fw_version);
  // A rack keeps all 16 bits and fills versions slot 3 after a T02 download, slot 0 otherwise.
  // Other types keep only the low byte, so 300 becomes 44.
  if (u->type == 15) {
    u->rack.version = v;
    u->rack.versions[kind == 2 ? 3 : 0] = v;
  } else {
    u->version = static_cast<uint8_t>(v);
  }
}

bool Rack_Frame(SimUnit* u, int l, const std::string& body, std::string* answer) {
  SimBoot& b = u->boot;
  if (body == "T01" || body == "T02") {
    if (b.refuse > 0) {
      b.refuse--;
      *answer = Sim_Frame("t02");
      return true;
    }
    // The record is emptied only when no download is open, so a repeated T01/T02 mid-download
    // keeps the recorded lines but restarts the count.
    if (b.mode == 0) Record_Start(l);
    b.mode = static_cast<uint8_t>(body[2] - '0');
    b.lines = 0;
    *answer = Sim_Frame("t01");
    return true;
  }
  // Outside download mode, every other body is left to the caller.
  if (b.mode == 0) return false;
  if (body == "T00") {
    if (b.lines > 0) Take_New_Version(u, b.mode);
    b.mode = 0;
    *answer = Sim_Frame("t01");
    return true;
  }
  // A firmware line: the frame has no letter, the line is the payload.
  int k = ++b.lines;
  std::string line = body;
  // A trailing CR LF is stripped so that the record holds one firmware line per line.
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
  Record(l, line);
  if (Silent_For(b, k)) return true;
  // The bad-checksum answer is built by hand with a fixed "00" in place of the checksum Sim_Frame
  // would compute.
  if (b.foreign == k) *answer = Sim_Frame("a11");
  else if (b.bad_checksum == k) *answer = std::string("\x02t01") + "00" + "\x03";
  else *answer = Sim_Frame("t01");
  return true;
}

bool Wireless_Frame(SimUnit* u, int l, const std::string& body, std::string* answer) {
  SimBoot& b = u->boot;
  // Only bodies of "WDL" plus a fourth letter are handled: S starts a download, D carries a line,
  // E ends it.
  if (body.compare(0, 3, "WDL") != 0 || body.size() < 4) return false;
  char c = body[3];
  std::string ack = "wdls";
  if (c == 'S') {
    Record_Start(l);
    b.lines = 0;
    b.mode = 1;
  } else if (c == 'D') {
    // Two hex length digits follow "WDLD", then the line. For example, "WDLD03abc" gives n = 3,
    // which matches "abc".
    long n = Sim_Hex_Value(body, 4, 2);
    std::string line = body.substr(std::min<size_t>(6, body.size()));
    // A length that does not match the line gets no acknowledgement.
    if (n < 0 || static_cast<size_t>(n) != line.size()) return true;
    int k = ++b.lines;
    Record(l, line);
    if (Silent_For(b, k)) return true;
    // A delay_line hit hands its lateness to the unit as one late answer through late_ms and
    // late_count.
    if (b.delay_line == k) {
      u->late_ms = b.delay_ms;
      u->late_count = 1;
    }
    ack = b.other_ack == k ? "wdls" : "wdld";
  } else if (c == 'E') {
    if (b.mode == 1 && b.lines > 0) Take_New_Version(u, 0);
    b.mode = 0;
    ack = "wdle";
  } else {
    return false;
  }
  // Checked again after the switch, so that S and E frames also go unanswered once silent_after
  // lines have arrived.
  if (b.silent_after && b.lines >= b.silent_after) return true;
  *answer = Sim_Frame(ack);
  return true;
}

}  // namespace

bool Sim_Boot_Owns(const std::string& key) {
  for (const char* k : KEYS)
    if (key == k) return true;
  return false;
}

bool Sim_Boot_Setting(SimBoot* b, const std::vector<std::string>& w) {
  const std::string& key = w[0];
  long n, m;
  // Turning boot_unasked on also puts the loader in mode 1, so Sim_Boot_Due starts sending "^".
  // Turning it off sets mode 0.
  if (key == "boot_unasked" || key == "boot_no_end") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return false;
    bool on = w[1] == "on";
    if (key == "boot_no_end") b->no_end = on;
    else b->unasked = on, b->mode = on ? 1 : 0;
    return true;
  }
  if (key == "boot_delay" || key == "boot_xoff") {
    if (w.size() != 3 || !Sim_Number(w[1], 0, 1000000, &n) || !Sim_Number(w[2], 0, 600000, &m)) return false;
    if (key == "boot_delay") b->delay_line = static_cast<int>(n), b->delay_ms = static_cast<uint32_t>(m);
    else b->xoff_after = static_cast<int>(n), b->xon_ms = static_cast<uint32_t>(m);
    return true;
  }
  // The remaining keys take one number from -1 to 1000000. A key matching none of them returns
  // false.
  if (w.size() != 2 || !Sim_Number(w[1], -1, 1000000, &n)) return false;
  int v = static_cast<int>(n);
  if (key == "refuse_download") b->refuse = v;
  else if (key == "fw_version") b->fw_version = v;
  else if (key == "boot_silent_after") b->silent_after = v;
  else if (key == "boot_no_ack") b->no_ack = v;
  else if (key == "boot_foreign") b->foreign = v;
  else if (key == "boot_bad_checksum") b->bad_checksum = v;
  else if (key == "boot_other_ack") b->other_ack = v;
  else if (key == "boot_silent_step") b->silent_step = v;
  else return false;
  return true;
}

bool Sim_Boot_Frame(SimUnit* u, int l, const std::string& body, std::string* answer) {
  answer->clear();
  // An absent or silenced unit, or an empty body, is never taken.
  if (!u->present || u->silent || body.empty()) return false;
  if (u->type == 15) return Rack_Frame(u, l, body, answer);
  if (Is_Wireless(u->type)) return Wireless_Frame(u, l, body, answer);
  // A power unit enters its loader (mode 1) on "B". A silent_step of 1 withholds the "^" reply.
  if (Is_Power_Main(u->type) && body == "B") {
    Record_Start(l);
    u->boot.mode = 1;
    u->boot.lines = 0;
    if (u->boot.silent_step != 1) *answer = "^";
    return true;
  }
  return false;
}

bool Sim_Boot_Raw(SimUnit* u, int l, const std::string& bytes, std::string* answer) {
  SimBoot& b = u->boot;
  answer->clear();
  // Only a power unit whose loader has started takes raw bytes.
  if (!Is_Power_Main(u->type) || b.mode == 0 || !u->present || u->silent) return false;
  if (b.mode == 1) {
    // In mode 1 every chunk is taken, but only one containing "@&$" moves the loader to mode 2.
    // With boot_unasked, the record is emptied here.
    if (bytes.find("@&$") != std::string::npos) {
      if (b.unasked) Record_Start(l);  // no "B" started this download
      b.mode = 2;
      b.lines = 0;
      if (b.silent_step != 2) *answer = "?";
    }
    return true;
  }
  int k = ++b.lines;
  Record(l, bytes);
  if (Silent_For(b, k)) return true;
  if (bytes == ":00000001FF") {
    // With boot_no_end, the end record gets no "@" and the download stays in mode 2.
    if (b.no_end) return true;
    b.mode = 0;
    b.unasked = false;
    Take_New_Version(u, 0);
    *answer = "@";
  } else if (b.xoff_after == k) {
    *answer = "\x13";
    b.xon_at = 1;  // armed; the time comes with the next look
  } else {
    *answer = "~";
  }
  return true;
}

std::string Sim_Boot_Due(SimUnit* u, uint32_t now_ms) {
  SimBoot& b = u->boot;
  if (!Is_Power_Main(u->type) || !u->present || u->silent) return "";
  // A value of 1 marks XOFF as sent, and the first look turns it into a due time. With now 5000
  // and xon_ms 300 that is 5302. The +2 keeps the due time above the marker 1 even at time 0 with
  // xon_ms 0.
  if (b.xon_at == 1) b.xon_at = now_ms + b.xon_ms + 2;
  if (b.xon_at > 1 && now_ms >= b.xon_at) {
    b.xon_at = 0;
    return "\x11";
  }
  // caret_at starts at 0, so the first "^" goes out at the first look, then one per second.
  if (b.unasked && b.mode == 1 && now_ms >= b.caret_at) {
    b.caret_at = now_ms + 1000;
    return "^";
  }
  return "";
}
