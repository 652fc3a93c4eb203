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
struct StampName {
  char name[NAME_ROOM + 1];
  uint64_t chain;
  bool live;
  bool hidden;  // nobody types into it: never named as typed
};

struct StampForm {
  StampName names[FIELDS_MAX];
  unsigned count;  // names past FIELDS_MAX count in the settings' hash only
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

void Add_Field(const char* name, const char* value, bool live, bool hidden);

void Add_Printed(const char* name, const char* value, bool hidden = false) {
  if (!name[0]) return;
  const long field = Form_Field_Number(name);
  if (field == static_cast<long>(STAMP_FIELD)) return;
  for (unsigned k = 0; k < instead_count; k++) {
    if (static_cast<long>(instead[k].field) != field) continue;
    char stored[sizeof instead[k].html];
    Unescape(instead[k].html, strlen(instead[k].html), stored, sizeof stored);
    Add_Field(name, stored, form_live && form_live(name), hidden);
    return;
  }
  Add_Field(name, value, form_live && form_live(name), hidden);
}

// Each field of the form's HTML as the browser posts it untouched: text and
// hidden inputs, checked boxes and radio buttons, each select's chosen
// option (the first when none is), each text area's text.
void Add_Html_Fields(const char* html, size_t n) {
  Tag tag;
  bool in_select = false;
  char select_name[NAME_ROOM + 1] = {};
  char chosen[sizeof tag.value] = {};
  bool any_option = false;
  for (size_t i = 0; i < n;) {
    if (html[i] != '<') {
      i++;
      continue;
    }
    if (n - i >= 4 && memcmp(html + i, "<!--", 4) == 0) {
      const char* end = strstr(html + i + 4, "-->");
      i = end ? static_cast<size_t>(end - html) + 3 : n;
      continue;
    }
    const size_t text_at = Read_Tag(html, n, i + 1, tag);
    i = text_at;
    if (strcmp(tag.kind, "input") == 0) {
      if (tag.disabled) continue;
      const char* type = tag.type[0] ? tag.type : "text";
      if (strcmp(type, "checkbox") == 0 || strcmp(type, "radio") == 0) {
        if (tag.checked) Add_Printed(tag.name, tag.has_value ? tag.value : "on");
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
      if (!any_option || tag.selected) snprintf(chosen, sizeof chosen, "%s", value);
      any_option = true;
    } else if (strcmp(tag.kind, "/select") == 0 && in_select) {
      if (any_option) Add_Printed(select_name, chosen);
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

// --- The posted form ---

// Calls each for every pair of the request's form, URL-decoded; the scan
// position is left as it was.
template <typename Fn>
void Each_Posted_Pair(Fn each) {
  if (!Cgi_Read_Request()) return;
  const uint16_t cursor = form_cursor;
  form_cursor = 0;
  bool more = form_length > 0;
  while (more) {
    more = Cgi_Next_Pair();
    char name[FORM_NAME_CAPACITY + 1], value[FORM_VALUE_ROOM + 1];
    memcpy(name, form_name, sizeof name);
    memcpy(value, form_value, sizeof value);
    if (!name[0] || !Url_Decode(name) || !Url_Decode(value)) continue;
    each(name, value);
  }
  form_cursor = cursor;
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

}  // namespace

void Stamp_Begin() {
  building.count = 0;
  building.whole = FNV_BASIS;
}

namespace {

void Add_Field(const char* name, const char* value, bool live, bool hidden) {
  StampForm& f = building;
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
}

}  // namespace

void Stamp_Add(const char* name, const char* value, bool live) { Add_Field(name, value, live, false); }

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
  current = f;
  current_made = true;
  memcpy(out, f.stamp, STAMP_ROOM + 1);
}

void Stamp_Put_Field(const char* stamp) {
  printf("<input type=\"hidden\" name=\"p%u\" value=\"%s\">\r\n", STAMP_FIELD, stamp);
}

void Stamp_Form_Open(bool (*live)(const char* name)) {
  if (form_sink) return;
  fflush(stdout);
  form_sink = open_memstream(&form_text, &form_size);
  // Without memory the form goes out without a stamp, and its post is judged as one without.
  if (!form_sink) return;
  form_live = live;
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
  Stamp_Begin();
  Add_Html_Fields(form_text, form_size);
  char stamp[STAMP_ROOM + 1];
  Stamp_End(stamp);
  Stamp_Put_Field(stamp);
  fwrite(form_text, 1, form_size, stdout);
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
  if (!current_made || !Posted_Stamp(posted)) return STAMP_NONE;
  return strncmp(posted, current.stamp, WHOLE_CHARS) == 0 ? STAMP_CURRENT : STAMP_STALE;
}

void Stamp_Each_Typed(void (*typed)(const char* name, const char* value, bool posted)) {
  char posted_stamp[STAMP_ROOM + 1] = {};
  if (!current_made || !Posted_Stamp(posted_stamp)) return;
  const StampForm& now = current;
  struct Posted {
    uint64_t chain;
    bool seen;
    char first[FORM_VALUE_ROOM + 1];
  };
  static Posted posted[FIELDS_MAX];
  for (unsigned i = 0; i < now.count; i++) {
    posted[i] = Posted{};
    posted[i].chain = Fnv(FNV_BASIS, now.names[i].name);
  }
  Each_Posted_Pair([&](const char* name, const char* value) {
    for (unsigned i = 0; i < now.count; i++) {
      if (strcmp(now.names[i].name, name) != 0) continue;
      if (!posted[i].seen) snprintf(posted[i].first, sizeof posted[i].first, "%s", value);
      posted[i].seen = true;
      posted[i].chain = Chain(posted[i].chain, value);
      return;
    }
  });
  // The per-name hashes tell what the page printed only while its names stand as they do now.
  const bool same_names = strlen(posted_stamp) >= HEAD_CHARS &&
                          memcmp(posted_stamp + WHOLE_CHARS, now.stamp + WHOLE_CHARS, SHAPE_CHARS) == 0;
  const size_t per = Name_Chars(now.count);
  const size_t length = strlen(posted_stamp);
  for (unsigned i = 0; i < now.count; i++) {
    const size_t at = HEAD_CHARS + per * i;
    bool differs;
    if (same_names && at + per <= length) {
      uint64_t printed = 0;
      bool readable = true;
      for (size_t k = 0; k < per; k++) {
        const unsigned d = Digit_Value(posted_stamp[at + k]);
        readable &= d < 64;
        printed |= static_cast<uint64_t>(d & 63) << (6 * k);
      }
      const uint64_t mask = (uint64_t{1} << (6 * per)) - 1;
      differs = !readable || (Finish(posted[i].chain) & mask) != printed;
    } else {
      differs = posted[i].chain != now.names[i].chain;
    }
    if (differs && !now.names[i].hidden) typed(now.names[i].name, posted[i].first, posted[i].seen);
  }
}

void Stamp_New_Request() {
  current_made = false;
  building.count = 0;
}
