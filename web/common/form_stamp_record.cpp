// The stamp of a form: the hashes of its settings and names, and the record
// of its live values as printed.
#include "web/common/form_stamp.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/xml_text.h"
#include "web/common/form_stamp_parts.h"

namespace form_stamp {

uint64_t Fnv(uint64_t h, const char* text, size_t n) {
  for (size_t i = 0; i < n; i++) h = (h ^ static_cast<uint8_t>(text[i])) * 1099511628211ull;
  return h;
}
uint64_t Fnv(uint64_t h, const char* text) { return Fnv(h, text, strlen(text)); }
uint64_t Fnv_Byte(uint64_t h, uint8_t byte) { return (h ^ byte) * 1099511628211ull; }

// FNV's low bits mix poorly: the bits taken are those of a finished hash.
uint64_t Finish(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

StampForm building;
StampForm current;  // the page as it stands now
bool current_made;

StampName* Find(StampForm& form, const char* name) {
  for (unsigned i = 0; i < form.count; i++) {
    if (strcmp(form.names[i].name, name) == 0) return &form.names[i];
  }
  return nullptr;
}

uint64_t Chain(uint64_t chain, const char* value) { return Fnv_Byte(Fnv(chain, value), 1); }

void Put_Bits(char* out, uint64_t bits, size_t chars) {
  for (size_t i = 0; i < chars; i++) out[i] = DIGITS[(bits >> (6 * i)) & 63];
}

// Characters per name: two while the stamp stays within 48, else one. The
// rack's detail form (26 names), every text at its longest and in
// characters a post encodes, leaves room for 50 bytes in a body that the
// pages read whole (2046): its stamp takes 44 of them.
constexpr size_t SHORT_STAMP = 48;
size_t Name_Chars(unsigned count) { return HEAD_CHARS + 2 * count <= SHORT_STAMP ? 2 : 1; }

uint64_t Shape(const StampForm& form) {
  uint64_t h = Fnv_Byte(FNV_BASIS, static_cast<uint8_t>(form.count));
  for (unsigned i = 0; i < form.count; i++) h = Fnv_Byte(Fnv(h, form.names[i].name), 0);
  return Finish(h);
}

unsigned Digit_Value(char c) {
  const char* at = strchr(DIGITS, c);
  return at && c ? static_cast<unsigned>(at - DIGITS) : 64;
}

// --- The record of the live fields as printed ---
// After the names' hashes: "E" and each value as its length (one digit) and
// its characters, where all fit; else "H" and per value either a 12-bit
// hash or, for as many as fit, "." and the value as after "E". A form with
// more live fields than fit, or without room for every hash, has no record.
// A value's letters, digits, "-", "_" and blanks stand as they are, which a
// browser posts as they are (a blank as "+"); any other byte stands as "."
// and its two digits, as long as the browser's escape of it: so the record
// posts in no more characters than it holds.
constexpr char LIVE_EXACT = 'E', LIVE_HASHED = 'H', LIVE_WHOLE = '.';

uint64_t Live_Hash(const StampForm& form, const StampLive& l, const char* value) {
  return Finish(Fnv(Fnv_Byte(Fnv(FNV_BASIS, form.names[l.name].name), l.occurrence), value));
}

bool Plain_Byte(unsigned char c) { return isalnum(c) || c == '-' || c == '_' || c == ' '; }

size_t Record_Length(const char* value) {
  size_t n = 0;
  for (const char* p = value; *p; ++p) n += Plain_Byte(static_cast<unsigned char>(*p)) ? 1 : 3;
  return n;
}

// value's length and characters at out; the characters written.
size_t Put_Whole_Value(char* out, const char* value) {
  size_t at = 0;
  out[at++] = DIGITS[strlen(value)];
  for (const char* p = value; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (Plain_Byte(c)) {
      out[at++] = static_cast<char>(c);
    } else {
      out[at++] = LIVE_WHOLE;
      Put_Bits(out + at, c, 2);
      at += 2;
    }
  }
  return at;
}

// The fields to hold whole on the page printed next: live fields a post
// was refused in because their hash could not tell (by name and place).
constexpr unsigned HELD_MAX = 16;
struct HeldWhole {
  char name[NAME_ROOM + 1];
  uint8_t occurrence;
};
HeldWhole held[HELD_MAX];
unsigned held_count;

bool Held_Whole(const StampForm& f, const StampLive& l) {
  const char* name = f.names[l.name].name;
  // An entry the page shows again to be sent is held whole as well.
  if (Kept(name)) return true;
  for (unsigned i = 0; i < held_count; i++) {
    if (held[i].occurrence == l.occurrence && strcmp(held[i].name, name) == 0) return true;
  }
  return false;
}

void Hold_Whole(const StampForm& f, const StampLive& l) {
  if (Held_Whole(f, l) || held_count >= HELD_MAX) return;
  memcpy(held[held_count].name, f.names[l.name].name, sizeof held[held_count].name);
  held[held_count++].occurrence = l.occurrence;
}

void Put_Live_Record(StampForm& f, size_t at) {
  if (f.live_count == 0 || f.live_lost) return;
  size_t exact = 1;
  bool all_whole = true;
  for (unsigned i = 0; i < f.live_count; i++) {
    all_whole &= f.live[i].whole;
    exact += 1 + Record_Length(f.live[i].value);
  }
  if (all_whole && at + exact <= STAMP_ROOM) {
    f.stamp[at++] = LIVE_EXACT;
    for (unsigned i = 0; i < f.live_count; i++) at += Put_Whole_Value(f.stamp + at, f.live[i].value);
    return;
  }
  size_t used = 1 + LIVE_HASH_CHARS * f.live_count;
  if (at + used > STAMP_ROOM) return;
  // Room the hashes leave holds values whole: those held first, then the shortest.
  bool whole[LIVE_MAX] = {};
  // Whole, a value takes its mark, its length and its characters in place of its hash.
  auto room_for = [&](unsigned i) { return at + used + Record_Length(f.live[i].value) <= STAMP_ROOM; };
  auto take = [&](unsigned i) {
    whole[i] = true;
    used += 2 + Record_Length(f.live[i].value) - LIVE_HASH_CHARS;
  };
  for (unsigned i = 0; i < f.live_count; i++) {
    if (f.live[i].whole && Held_Whole(f, f.live[i]) && room_for(i)) take(i);
  }
  for (;;) {
    unsigned best = LIVE_MAX;
    for (unsigned i = 0; i < f.live_count; i++) {
      if (whole[i] || !f.live[i].whole) continue;
      if (best == LIVE_MAX || Record_Length(f.live[i].value) < Record_Length(f.live[best].value)) best = i;
    }
    if (best == LIVE_MAX || !room_for(best)) break;
    take(best);
  }
  f.stamp[at++] = LIVE_HASHED;
  for (unsigned i = 0; i < f.live_count; i++) {
    if (whole[i]) {
      f.stamp[at++] = LIVE_WHOLE;
      at += Put_Whole_Value(f.stamp + at, f.live[i].value);
    } else {
      Put_Bits(f.stamp + at, Live_Hash(f, f.live[i], f.live[i].value), LIVE_HASH_CHARS);
      at += LIVE_HASH_CHARS;
    }
  }
}

// The value whole at posted[*at] into printed (room bytes), *at past it; false when it does not read.
bool Read_Whole_Value(const char* posted, size_t length, size_t* at, char* printed, size_t room) {
  if (*at >= length) return false;
  const unsigned n = Digit_Value(posted[(*at)++]);
  if (n > LIVE_VALUE_ROOM || n >= room) return false;
  for (unsigned k = 0; k < n; k++) {
    if (*at >= length) return false;
    if (posted[*at] != LIVE_WHOLE) {
      printed[k] = posted[(*at)++];
      continue;
    }
    if (*at + 3 > length) return false;
    const unsigned low = Digit_Value(posted[*at + 1]), high = Digit_Value(posted[*at + 2]);
    if (low > 63 || high > 3 || (low | high << 6) == 0) return false;
    printed[k] = static_cast<char>(low | high << 6);
    *at += 3;
  }
  printed[n] = '\0';
  return true;
}

// The posted stamp's record of live field j of the page as it stands now
// (the posted stamp is current: its page had the same fields). False when
// the stamp holds none; exact tells which kind, printed the exact value
// or the hash's digits.
bool Posted_Live(const char* posted, unsigned j, bool* exact, char* printed, size_t room) {
  const StampForm& now = current;
  if (j >= now.live_count) return false;
  const size_t length = strlen(posted);
  size_t at = HEAD_CHARS + Name_Chars(now.count) * now.count;
  if (at >= length) return false;
  const char mode = posted[at++];
  if (mode != LIVE_EXACT && mode != LIVE_HASHED) return false;
  for (unsigned i = 0; i <= j; i++) {
    const bool whole = mode == LIVE_EXACT || (at < length && posted[at] == LIVE_WHOLE);
    if (whole) {
      if (mode == LIVE_HASHED) at++;
      if (!Read_Whole_Value(posted, length, &at, printed, room)) return false;
    } else {
      if (at + LIVE_HASH_CHARS > length) return false;
      snprintf(printed, room, "%.*s", static_cast<int>(LIVE_HASH_CHARS), posted + at);
      at += LIVE_HASH_CHARS;
    }
    *exact = whole;
  }
  return true;
}

// The live field of the page as it stands now that a post's place-th pair
// named name posts; null when the page has none.
const StampLive* Live_Of(const char* name, unsigned place, unsigned* index) {
  const StampForm& now = current;
  for (unsigned j = 0; j < now.live_count; j++) {
    const StampLive& l = now.live[j];
    if (l.occurrence == place && strcmp(now.names[l.name].name, name) == 0) {
      *index = j;
      return &l;
    }
  }
  return nullptr;
}

void Add_Field(const char* name, const char* record_value, bool live, bool hidden, const char* shown) {
  StampForm& f = building;
  // The browser posts the text it was shown, a Latin-1 byte as UTF-8.
  char value[2 * FORM_VALUE_ROOM + 1];
  Xml_Text(value, sizeof value, record_value, strlen(record_value));
  // The names stand in the settings' hash, live ones too: a page whose
  // fields are no longer those it printed is another page.
  f.whole = Fnv_Byte(Fnv(f.whole, name), '=');
  if (!live) f.whole = Fnv(f.whole, value);
  f.whole = Fnv_Byte(f.whole, '&');
  StampName* n = Find(f, name);
  if (!n) {
    if (f.count >= FIELDS_MAX) return;
    n = &f.names[f.count++];
    *n = StampName{};
    snprintf(n->name, sizeof n->name, "%s", name);
    n->chain = Fnv(FNV_BASIS, name);
    n->live = live;
    n->hidden = hidden;
  }
  n->chain = Chain(n->chain, value);
  if (n->values++ == 0) memcpy(n->value, value, strnlen(value, sizeof n->value - 1));
  // Several choices made of one name (check boxes) show together.
  char shown_text[2 * FORM_VALUE_ROOM + 1];
  Xml_Text(shown_text, sizeof shown_text, shown, strlen(shown));
  shown = shown_text;
  const size_t used = strlen(n->shown), gap = used ? 2 : 0, length = strlen(shown);
  if (used + gap + length <= SHOWN_ROOM) {
    memcpy(n->shown + used, ", ", gap);
    memcpy(n->shown + used + gap, shown, length + 1);
  }
  if (!n->live) return;
  if (f.live_count >= LIVE_MAX) {
    f.live_lost = true;
    return;
  }
  StampLive& l = f.live[f.live_count];
  l = StampLive{};
  l.name = static_cast<uint8_t>(n - f.names);
  for (unsigned i = 0; i < f.live_count; i++) l.occurrence += f.live[i].name == l.name;
  l.whole = strlen(value) <= LIVE_VALUE_ROOM;
  memcpy(l.value, value, strnlen(value, LIVE_VALUE_ROOM));
  f.live_count++;
}

}  // namespace form_stamp

using namespace form_stamp;

void Stamp_Begin(uint32_t context) {
  building.count = 0;
  building.live_count = 0;
  building.live_lost = false;
  building.whole = FNV_BASIS;
  // The plain context leaves the hash as it ever was.
  for (unsigned i = 0; context && i < 4; i++) building.whole = Fnv_Byte(building.whole, static_cast<uint8_t>(context >> (8 * i)));
}

void Stamp_Add(const char* name, const char* value, bool live) { Add_Field(name, value, live, false, value); }

void Stamp_End(char* out) {
  StampForm& f = building;
  memset(f.stamp, 0, sizeof f.stamp);
  Put_Bits(f.stamp, Finish(f.whole), WHOLE_CHARS);
  Put_Bits(f.stamp + WHOLE_CHARS, Shape(f), SHAPE_CHARS);
  const size_t per = Name_Chars(f.count);
  size_t at = HEAD_CHARS;
  for (unsigned i = 0; i < f.count && at + per <= STAMP_ROOM; i++, at += per) {
    Put_Bits(f.stamp + at, Finish(f.names[i].chain), per);
  }
  // The live record follows the names' hashes only where all of them fit.
  if (at == HEAD_CHARS + per * f.count) Put_Live_Record(f, at);
  current = f;
  current_made = true;
  memcpy(out, f.stamp, STAMP_ROOM + 1);
}

void Stamp_New_Request() {
  current_made = false;
  building.count = 0;
  kept_count = 0;
  held_count = 0;
}
