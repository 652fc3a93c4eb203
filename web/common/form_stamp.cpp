#include "web/common/form_stamp.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/xml_text.h"
#include "web/common/cgi_form.h"
#include "web/common/form_number.h"

namespace {

constexpr size_t WHOLE_CHARS = 10;  // 60 bits of the settings' hash
constexpr size_t SHAPE_CHARS = 2;   // 12 bits of the names' hash
constexpr size_t HEAD_CHARS = WHOLE_CHARS + SHAPE_CHARS;
constexpr unsigned FIELDS_MAX = 160;  // more names than any form holds
constexpr size_t NAME_ROOM = 16;
constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr uint64_t FNV_BASIS = 14695981039346656037ull;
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

// One name of a form: the chain of its values in page order.
constexpr size_t SHOWN_ROOM = 64;
struct StampName {
  char name[NAME_ROOM + 1];
  uint64_t chain;
  bool live;
  bool hidden;  // nobody types into it: never named as typed
  char shown[SHOWN_ROOM + 1];  // what the page shows: a text, or the words of the choices made
  unsigned values;             // the values it posts
  char value[FORM_VALUE_ROOM + 1];  // the first of them
};

// One live field of a form, in page order: which of its name's fields it is,
// and the value it printed.
constexpr unsigned LIVE_MAX = 64;  // more live fields than any form holds
constexpr size_t LIVE_VALUE_ROOM = 63;
struct StampLive {
  uint8_t name;  // index into names
  uint8_t occurrence;
  char value[LIVE_VALUE_ROOM + 1];
  bool whole;  // the value fitted: an exact record can hold it
};

struct StampForm {
  StampName names[FIELDS_MAX];
  unsigned count;  // names past FIELDS_MAX count in the settings' hash only
  StampLive live[LIVE_MAX];
  unsigned live_count;
  bool live_lost;  // more live fields than LIVE_MAX: the record tells none
  uint64_t whole;
  char stamp[STAMP_ROOM + 1];
};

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

// --- The printed form read back ---

bool (*form_live)(const char* name);
uint32_t form_context;
FILE* form_sink;
FILE* form_saved;
char* form_text;
size_t form_size;

struct ShownInstead {
  unsigned field;
  char html[6 * 256 + 1];
};
constexpr unsigned INSTEAD_MAX = 32;
ShownInstead instead[INSTEAD_MAX];
unsigned instead_count;

void Append(char*& at, char* end, char c) {
  if (at < end) *at++ = c;
}

// Appends the UTF-8 bytes of code point c.
void Append_Code(char*& at, char* end, unsigned long c) {
  if (c < 0x80) {
    Append(at, end, static_cast<char>(c));
  } else if (c < 0x800) {
    Append(at, end, static_cast<char>(0xC0 | (c >> 6)));
    Append(at, end, static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    Append(at, end, static_cast<char>(0xE0 | (c >> 12)));
    Append(at, end, static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    Append(at, end, static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    Append(at, end, static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
    Append(at, end, static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    Append(at, end, static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    Append(at, end, static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// HTML text (n bytes) as the browser reads it: the character references
// undone. out holds room bytes and ends with a NUL.
void Unescape(const char* text, size_t n, char* out, size_t room) {
  char* at = out;
  char* end = out + room - 1;
  static const struct {
    const char* name;
    unsigned code;
  } named[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", 0xA0}, {"deg;", 0xB0}};
  for (size_t i = 0; i < n;) {
    if (text[i] != '&') {
      Append(at, end, text[i++]);
      continue;
    }
    bool done = false;
    if (i + 1 < n && text[i + 1] == '#') {
      size_t j = i + 2;
      const bool hex = j < n && (text[j] == 'x' || text[j] == 'X');
      if (hex) j++;
      unsigned long c = 0;
      size_t digits = 0;
      while (j < n && digits < 8 && (hex ? isxdigit(static_cast<unsigned char>(text[j])) : isdigit(static_cast<unsigned char>(text[j])))) {
        const char d = text[j++];
        c = c * (hex ? 16 : 10) + static_cast<unsigned long>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        digits++;
      }
      if (digits && j < n && text[j] == ';' && c > 0 && c <= 0x10FFFF) {
        Append_Code(at, end, c);
        i = j + 1;
        done = true;
      }
    } else {
      for (const auto& e : named) {
        const size_t k = strlen(e.name);
        if (i + 1 + k <= n && memcmp(text + i + 1, e.name, k) == 0) {
          Append_Code(at, end, e.code);
          i += 1 + k;
          done = true;
          break;
        }
      }
    }
    if (!done) Append(at, end, text[i++]);
  }
  *at = '\0';
}

// One tag's attributes, as the scanner needs them.
struct Tag {
  char kind[12];  // the tag's name, lower case ("/select" for an end tag)
  char type[12];
  char name[NAME_ROOM + 1];
  char value[FORM_VALUE_ROOM * 2 + 1];
  bool has_value, checked, selected, disabled;
};

bool Is_Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

void Lower_Copy(char* out, size_t room, const char* text, size_t n) {
  size_t k = 0;
  for (; k < n && k + 1 < room; k++) out[k] = static_cast<char>(tolower(static_cast<unsigned char>(text[k])));
  out[k] = '\0';
}

// Reads the tag at html[i] (just past "<"); returns the position after ">".
size_t Read_Tag(const char* html, size_t n, size_t i, Tag& tag) {
  tag = Tag{};
  size_t start = i;
  if (i < n && html[i] == '/') i++;
  while (i < n && isalnum(static_cast<unsigned char>(html[i]))) i++;
  Lower_Copy(tag.kind, sizeof tag.kind, html + start, i - start);
  while (i < n && html[i] != '>') {
    if (Is_Space(html[i]) || html[i] == '/') {
      i++;
      continue;
    }
    const size_t name_at = i;
    while (i < n && !Is_Space(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/') i++;
    char attribute[16];
    Lower_Copy(attribute, sizeof attribute, html + name_at, i - name_at);
    while (i < n && Is_Space(html[i])) i++;
    const char* value = "";
    size_t value_n = 0;
    if (i < n && html[i] == '=') {
      i++;
      while (i < n && Is_Space(html[i])) i++;
      if (i < n && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        value = html + i;
        while (i < n && html[i] != quote) i++;
        value_n = static_cast<size_t>(html + i - value);
        if (i < n) i++;
      } else {
        value = html + i;
        while (i < n && !Is_Space(html[i]) && html[i] != '>') i++;
        value_n = static_cast<size_t>(html + i - value);
      }
    }
    if (strcmp(attribute, "type") == 0) {
      Lower_Copy(tag.type, sizeof tag.type, value, value_n);
    } else if (strcmp(attribute, "name") == 0) {
      Unescape(value, value_n, tag.name, sizeof tag.name);
    } else if (strcmp(attribute, "value") == 0) {
      Unescape(value, value_n, tag.value, sizeof tag.value);
      tag.has_value = true;
    } else if (strcmp(attribute, "checked") == 0) {
      tag.checked = true;
    } else if (strcmp(attribute, "selected") == 0) {
      tag.selected = true;
    } else if (strcmp(attribute, "disabled") == 0) {
      tag.disabled = true;
    }
  }
  return i < n ? i + 1 : n;
}

// The next tag of html from *i on, comments passed over: its start in *at,
// and *i just past it. False at the end.
bool Next_Tag(const char* html, size_t n, size_t* i, size_t* at, Tag& tag) {
  while (*i < n) {
    if (html[*i] != '<') {
      ++*i;
      continue;
    }
    if (n - *i >= 4 && memcmp(html + *i, "<!--", 4) == 0) {
      const char* end = strstr(html + *i + 4, "-->");
      *i = end ? static_cast<size_t>(end - html) + 3 : n;
      continue;
    }
    *at = *i;
    *i = Read_Tag(html, n, *i + 1, tag);
    return true;
  }
  return false;
}

void Add_Field(const char* name, const char* value, bool live, bool hidden, const char* shown);

// shown: the words of a choice (null: a text, which shows its value).
void Add_Printed(const char* name, const char* value, bool hidden = false, const char* shown = nullptr) {
  if (!name[0]) return;
  const long field = Form_Field_Number(name);
  if (field == static_cast<long>(STAMP_FIELD)) return;
  for (unsigned k = 0; k < instead_count; k++) {
    if (static_cast<long>(instead[k].field) != field) continue;
    char stored[sizeof instead[k].html];
    Unescape(instead[k].html, strlen(instead[k].html), stored, sizeof stored);
    Add_Field(name, stored, form_live && form_live(name), hidden, stored);
    return;
  }
  Add_Field(name, value, form_live && form_live(name), hidden, shown ? shown : value);
}

// The words after a choice's tag (html[i] on): up to the next tag, blanks trimmed.
void Choice_Words(const char* html, size_t n, size_t i, char* out, size_t room) {
  size_t end = i;
  while (end < n && html[end] != '<') end++;
  while (i < end && Is_Space(html[i])) i++;
  while (end > i && Is_Space(html[end - 1])) end--;
  Unescape(html + i, end - i, out, room);
}

// Each field of the form's HTML as the browser posts it untouched: text and
// hidden inputs, checked boxes and radio buttons, each select's chosen
// option (the first when none is), each text area's text.
void Add_Html_Fields(const char* html, size_t n) {
  Tag tag;
  bool in_select = false;
  char select_name[NAME_ROOM + 1] = {};
  char chosen[sizeof tag.value] = {};
  char chosen_words[SHOWN_ROOM + 1] = {};
  bool any_option = false;
  for (size_t i = 0, at; Next_Tag(html, n, &i, &at, tag);) {
    if (strcmp(tag.kind, "input") == 0) {
      if (tag.disabled) continue;
      const char* type = tag.type[0] ? tag.type : "text";
      if (strcmp(type, "checkbox") == 0 || strcmp(type, "radio") == 0) {
        char words[SHOWN_ROOM + 1];
        Choice_Words(html, n, i, words, sizeof words);
        if (tag.checked) Add_Printed(tag.name, tag.has_value ? tag.value : "on", false, words);
      } else if (strcmp(type, "submit") != 0 && strcmp(type, "reset") != 0 && strcmp(type, "button") != 0 &&
                 strcmp(type, "image") != 0 && strcmp(type, "file") != 0) {
        Add_Printed(tag.name, tag.value, strcmp(type, "hidden") == 0);
      }
    } else if (strcmp(tag.kind, "select") == 0) {
      in_select = !tag.disabled;
      snprintf(select_name, sizeof select_name, "%s", tag.name);
      chosen[0] = '\0';
      any_option = false;
    } else if (strcmp(tag.kind, "option") == 0 && in_select) {
      char value[sizeof tag.value];
      if (tag.has_value) {
        snprintf(value, sizeof value, "%s", tag.value);
      } else {
        // An option without a value posts its text, blanks trimmed.
        size_t end = i;
        while (end < n && html[end] != '<') end++;
        size_t from = i;
        while (from < end && Is_Space(html[from])) from++;
        while (end > from && Is_Space(html[end - 1])) end--;
        Unescape(html + from, end - from, value, sizeof value);
      }
      // A single choice: the last option marked selected holds, else the first.
      if (!any_option || tag.selected) {
        snprintf(chosen, sizeof chosen, "%s", value);
        Choice_Words(html, n, i, chosen_words, sizeof chosen_words);
      }
      any_option = true;
    } else if (strcmp(tag.kind, "/select") == 0 && in_select) {
      if (any_option) Add_Printed(select_name, chosen, false, chosen_words);
      in_select = false;
    } else if (strcmp(tag.kind, "textarea") == 0) {
      const char* end = strstr(html + i, "</textarea");
      const size_t stop = end ? static_cast<size_t>(end - html) : n;
      size_t from = i;
      // The browser drops the line break that follows the tag.
      if (from < stop && html[from] == '\r') from++;
      if (from < stop && html[from] == '\n') from++;
      char text[sizeof tag.value];
      Unescape(html + from, stop - from, text, sizeof text);
      if (!tag.disabled) Add_Printed(tag.name, text);
      i = stop;
    }
  }
}

// --- The choices a refused post made, shown again ---

constexpr unsigned KEPT_MAX = 64;
char kept[KEPT_MAX][NAME_ROOM + 1];
unsigned kept_count;

bool Kept(const char* name) {
  for (unsigned i = 0; i < kept_count; i++) {
    if (strcmp(kept[i], name) == 0) return true;
  }
  return false;
}

// Whether the post gave name the value (as its k-th value of that name,
// or as any of them when k is -1).
bool Posted_As(const char* name, const char* value, int k);

// Copies the tag text (from "<" to ">") to out, without its attribute
// attribute, and with it (bare) when on.
void Put_Tag_Choice(const char* text, size_t n, const char* attribute, bool on, FILE* out) {
  size_t i = 1, end = n;
  if (end && text[end - 1] == '>') end--;
  if (end && text[end - 1] == '/') end--;
  while (i < end && !Is_Space(text[i])) i++;
  fwrite(text, 1, i, out);
  while (i < end) {
    const size_t blank = i;
    while (i < end && Is_Space(text[i])) i++;
    const size_t name_at = i;
    while (i < end && !Is_Space(text[i]) && text[i] != '=') i++;
    char word[16];
    Lower_Copy(word, sizeof word, text + name_at, i - name_at);
    size_t value_end = i;
    if (value_end < end && text[value_end] == '=') {
      value_end++;
      if (value_end < end && (text[value_end] == '"' || text[value_end] == '\'')) {
        const char quote = text[value_end++];
        while (value_end < end && text[value_end] != quote) value_end++;
        if (value_end < end) value_end++;
      } else {
        while (value_end < end && !Is_Space(text[value_end])) value_end++;
      }
    }
    if (strcmp(word, attribute) != 0) fwrite(text + blank, 1, value_end - blank, out);
    i = value_end;
  }
  if (on) fprintf(out, " %s", attribute);
  fwrite(text + end, 1, n - end, out);
}

// The form's HTML with the choices of the kept names as the post made them.
void Put_Kept_Choices(const char* html, size_t n, FILE* out) {
  Tag tag;
  char select_name[NAME_ROOM + 1] = {};
  bool in_kept_select = false;
  int select_index = -1;
  struct SelectCount {
    char name[NAME_ROOM + 1];
    int seen;
  } selects[16] = {};
  size_t copied = 0;
  for (size_t i = 0, at; Next_Tag(html, n, &i, &at, tag);) {
    const char* attribute = nullptr;
    bool on = false;
    if (strcmp(tag.kind, "input") == 0 && !tag.disabled && Kept(tag.name) &&
        (strcmp(tag.type, "radio") == 0 || strcmp(tag.type, "checkbox") == 0)) {
      attribute = "checked";
      on = Posted_As(tag.name, tag.has_value ? tag.value : "on", -1);
    } else if (strcmp(tag.kind, "select") == 0) {
      snprintf(select_name, sizeof select_name, "%s", tag.name);
      in_kept_select = !tag.disabled && Kept(tag.name);
      select_index = -1;
      for (auto& c : selects) {
        if (c.name[0] && strcmp(c.name, tag.name) != 0) continue;
        if (!c.name[0]) snprintf(c.name, sizeof c.name, "%s", tag.name);
        select_index = c.seen++;
        break;
      }
    } else if (strcmp(tag.kind, "/select") == 0) {
      in_kept_select = false;
    } else if (strcmp(tag.kind, "option") == 0 && in_kept_select && select_index >= 0 && tag.has_value) {
      attribute = "selected";
      on = Posted_As(select_name, tag.value, select_index);
    } else if (strcmp(tag.kind, "textarea") == 0) {
      const char* end = strstr(html + i, "</textarea");
      i = end ? static_cast<size_t>(end - html) : n;
    }
    if (!attribute) continue;
    fwrite(html + copied, 1, at - copied, out);
    Put_Tag_Choice(html + at, i - at, attribute, on, out);
    copied = i;
  }
  fwrite(html + copied, 1, n - copied, out);
}

// --- The posted form ---

// Calls each for every pair of the request's form, URL-decoded; the scan
// position is left as it was.
// The form reader's pair and place are kept: an applier may ask in the middle of its scan.
template <typename Fn>
void Each_Posted_Pair(Fn each) {
  CgiPairState kept;
  Cgi_Keep_Pair(&kept);
  const bool read = Cgi_Read_Request();
  form_cursor = 0;
  bool more = read && form_length > 0;
  while (more) {
    more = Cgi_Next_Pair();
    char name[FORM_NAME_CAPACITY + 1], value[FORM_VALUE_ROOM + 1];
    memcpy(name, form_name, sizeof name);
    memcpy(value, form_value, sizeof value);
    if (!name[0] || !Url_Decode(name) || !Url_Decode(value)) continue;
    each(name, value);
  }
  Cgi_Put_Back_Pair(&kept);
}

bool Posted_As(const char* name, const char* value, int k) {
  int seen = 0;
  bool found = false;
  Each_Posted_Pair([&](const char* n, const char* v) {
    if (found || strcmp(n, name) != 0) return;
    if ((k < 0 || seen == k) && strcmp(v, value) == 0) found = true;
    seen++;
  });
  return found;
}

// The posted stamp into out; false when the form carries none.
bool Posted_Stamp(char* out) {
  char name[8];
  snprintf(name, sizeof name, "p%u", STAMP_FIELD);
  bool found = false;
  Each_Posted_Pair([&](const char* n, const char* v) {
    if (found || strcmp(n, name) != 0) return;
    snprintf(out, STAMP_ROOM + 1, "%s", v);
    found = true;
  });
  return found;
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
constexpr size_t LIVE_HASH_CHARS = 2;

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

}  // namespace

void Stamp_Begin(uint32_t context) {
  building.count = 0;
  building.live_count = 0;
  building.live_lost = false;
  building.whole = FNV_BASIS;
  // The plain context leaves the hash as it ever was.
  for (unsigned i = 0; context && i < 4; i++) building.whole = Fnv_Byte(building.whole, static_cast<uint8_t>(context >> (8 * i)));
}

namespace {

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

}  // namespace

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

void Stamp_Field_Html(char* out, size_t room, const char* stamp) {
  // The live record holds the printed values as they stand.
  char value[6 * STAMP_ROOM + 1];
  Xml_Escape(value, sizeof value, stamp, strlen(stamp));
  snprintf(out, room, "<input type=\"hidden\" name=\"p%u\" value=\"%s\">", STAMP_FIELD, value);
}

void Stamp_Put_Field(const char* stamp) {
  char html[6 * STAMP_ROOM + 64];
  Stamp_Field_Html(html, sizeof html, stamp);
  printf("%s\r\n", html);
}

void Stamp_Form_Open(bool (*live)(const char* name), uint32_t context) {
  if (form_sink) return;
  fflush(stdout);
  form_sink = open_memstream(&form_text, &form_size);
  // Without memory the form goes out without a stamp, and its post is judged as one without.
  if (!form_sink) return;
  form_live = live;
  form_context = context;
  instead_count = 0;
  form_saved = stdout;
  stdout = form_sink;
}

void Stamp_Form_Close() {
  if (!form_sink) return;
  fflush(form_sink);
  stdout = form_saved;
  fclose(form_sink);
  form_sink = nullptr;
  Stamp_Begin(form_context);
  Add_Html_Fields(form_text, form_size);
  char stamp[STAMP_ROOM + 1];
  Stamp_End(stamp);
  Stamp_Put_Field(stamp);
  if (kept_count) {
    Put_Kept_Choices(form_text, form_size, stdout);
  } else {
    fwrite(form_text, 1, form_size, stdout);
  }
  free(form_text);
  form_text = nullptr;
}

void Stamp_Shown_Instead(unsigned field, const char* stored_html) {
  if (!form_sink || instead_count >= INSTEAD_MAX) return;
  instead[instead_count].field = field;
  snprintf(instead[instead_count].html, sizeof instead[instead_count].html, "%s", stored_html);
  instead_count++;
}

bool Stamp_Posted() {
  char stamp[STAMP_ROOM + 1];
  return Posted_Stamp(stamp);
}

StampVerdict Stamp_Judge() {
  char posted[STAMP_ROOM + 1] = {};
  if (!Posted_Stamp(posted)) return STAMP_NONE;
  if (!current_made) return STAMP_UNJUDGED;
  return strncmp(posted, current.stamp, WHOLE_CHARS) == 0 ? STAMP_CURRENT : STAMP_STALE;
}

LiveVerdict Stamp_Live_Verdict(const char* name, unsigned place, const char* posted) {
  char stamp[STAMP_ROOM + 1] = {};
  if (!current_made || !Posted_Stamp(stamp) || strncmp(stamp, current.stamp, WHOLE_CHARS) != 0) return LIVE_NO_RECORD;
  unsigned j;
  const StampLive* l = Live_Of(name, place, &j);
  bool exact;
  char printed[LIVE_VALUE_ROOM + 1];
  if (!l || !Posted_Live(stamp, j, &exact, printed, sizeof printed)) return LIVE_NO_RECORD;
  if (exact) return strcmp(posted, printed) == 0 ? LIVE_AS_PRINTED : LIVE_TYPED;
  // A hash: one unlike the printed one's was typed; one alike may have been.
  char hash[LIVE_HASH_CHARS + 1] = {};
  Put_Bits(hash, Live_Hash(current, *l, posted), LIVE_HASH_CHARS);
  if (strcmp(hash, printed) != 0) return LIVE_TYPED;
  // Posted as what stands, it changes nothing whoever typed it.
  if (strcmp(posted, l->value) == 0) return LIVE_NO_RECORD;
  // Never written on a guess; the answer holds it whole, to be typed again.
  Hold_Whole(current, *l);
  return LIVE_MOVED;
}

const char* Stamp_Live_Now(const char* name, unsigned place) {
  unsigned j;
  const StampLive* l = current_made ? Live_Of(name, place, &j) : nullptr;
  return l ? l->value : "";
}

namespace {

// Each name of the page as it stands now, then each other name the post
// carries (up to FIELDS_MAX in all), as the post gives it.
struct PostedName {
  char name[NAME_ROOM + 1];  // the post's own names only (the page's stand in current)
  uint64_t chain;
  unsigned values;
  char first[FORM_VALUE_ROOM + 1];
};
PostedName posted_names[FIELDS_MAX];
unsigned posted_count;

const char* Posted_Name(unsigned i) { return i < current.count ? current.names[i].name : posted_names[i].name; }

void Chain_Posted_Names() {
  const StampForm& now = current;
  char stamp_name[8];
  snprintf(stamp_name, sizeof stamp_name, "p%u", STAMP_FIELD);
  posted_count = now.count;
  for (unsigned i = 0; i < now.count; i++) {
    posted_names[i] = PostedName{};
    posted_names[i].chain = Fnv(FNV_BASIS, now.names[i].name);
  }
  Each_Posted_Pair([&](const char* name, const char* value) {
    if (strcmp(name, stamp_name) == 0) return;
    unsigned i = 0;
    while (i < posted_count && strcmp(Posted_Name(i), name) != 0) i++;
    if (i == posted_count) {
      // A name the page prints with no value (no box of its group ticked), or none it prints at all.
      if (posted_count >= FIELDS_MAX || strlen(name) > NAME_ROOM) return;
      posted_names[i] = PostedName{};
      snprintf(posted_names[i].name, sizeof posted_names[i].name, "%s", name);
      posted_names[i].chain = Fnv(FNV_BASIS, name);
      posted_count++;
    }
    PostedName& p = posted_names[i];
    if (p.values++ == 0) snprintf(p.first, sizeof p.first, "%s", value);
    p.chain = Chain(p.chain, value);
  });
}

// The chain, values and first value of name i on the page as it stands now.
uint64_t Now_Chain(unsigned i) { return i < current.count ? current.names[i].chain : Fnv(FNV_BASIS, Posted_Name(i)); }
unsigned Now_Values(unsigned i) { return i < current.count ? current.names[i].values : 0; }
const char* Now_Value(unsigned i) { return i < current.count ? current.names[i].value : ""; }

}  // namespace

bool Stamp_Typed_Differs_Now(StampFieldOf field_of, StampStands stands) {
  if (!current_made) return true;
  Chain_Posted_Names();
  for (unsigned i = 0; i < posted_count; i++) {
    const PostedName& p = posted_names[i];
    if (p.chain == Now_Chain(i)) continue;
    // A field the post's view does not show, or no field at all (its button).
    if (field_of && field_of(Posted_Name(i), p.values > 0) == 0) continue;
    // One value against one: read by the field's own rule ("9,5" stands where 9 does).
    const bool single = p.values <= 1 && Now_Values(i) <= 1;
    if (!single || !stands || !stands(Posted_Name(i), p.values ? p.first : "", Now_Value(i))) return true;
  }
  return false;
}

void Stamp_Each_Typed(void (*typed)(const char* name, const char* value, bool posted, bool moved)) {
  char posted_stamp[STAMP_ROOM + 1] = {};
  if (!current_made || !Posted_Stamp(posted_stamp)) return;
  const StampForm& now = current;
  Chain_Posted_Names();
  // The per-name hashes tell what the page printed only while its names stand as they do now.
  const bool same_names = strlen(posted_stamp) >= HEAD_CHARS &&
                          memcmp(posted_stamp + WHOLE_CHARS, now.stamp + WHOLE_CHARS, SHAPE_CHARS) == 0;
  const size_t per = Name_Chars(now.count);
  const size_t length = strlen(posted_stamp);
  for (unsigned i = 0; i < posted_count; i++) {
    const PostedName& p = posted_names[i];
    const bool differs_now = p.chain != Now_Chain(i);
    const size_t at = HEAD_CHARS + per * i;
    bool differs = differs_now, moved = differs_now;
    if (i >= now.count) {
      // The post carries it, the page as it stands has no value of it: a
      // page of the same names printed none either.
      moved = !same_names;
    } else if (same_names && at + per <= length) {
      uint64_t printed = 0;
      bool readable = true;
      for (size_t k = 0; k < per; k++) {
        const unsigned d = Digit_Value(posted_stamp[at + k]);
        readable &= d < 64;
        printed |= static_cast<uint64_t>(d & 63) << (6 * k);
      }
      const uint64_t mask = (uint64_t{1} << (6 * per)) - 1;
      moved = !readable || (Finish(now.names[i].chain) & mask) != printed;
      // Unlike the print's hash it was typed; unlike what stands, typed
      // unless its hash shows it posted as printed while it moved since.
      differs = !readable || (Finish(p.chain) & mask) != printed || (differs_now && !moved);
    }
    if (differs && !(i < now.count && now.names[i].hidden)) typed(Posted_Name(i), p.first, p.values > 0, moved);
  }
}

const char* Stamp_Now_Text(const char* name) {
  if (!current_made) return "";
  const StampName* n = Find(current, name);
  return n ? n->shown : "";
}

void Stamp_Keep_Entry(const char* name) {
  if (kept_count >= KEPT_MAX || !name[0]) return;
  snprintf(kept[kept_count++], NAME_ROOM + 1, "%s", name);
}

bool Stamp_Kept_Choice(const char* name, const char* value, bool* chosen) {
  if (!Kept(name)) return false;
  *chosen = Posted_As(name, value, -1);
  return true;
}

void Stamp_New_Request() {
  current_made = false;
  building.count = 0;
  kept_count = 0;
  held_count = 0;
}
