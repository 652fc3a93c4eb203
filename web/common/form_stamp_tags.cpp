// A printed form read back into its fields, as a browser posts them untouched,
// and the stamp's field printed ahead of it.
#include "web/common/form_stamp.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/xml_text.h"
#include "web/common/form_number.h"
#include "web/common/form_stamp_parts.h"

namespace form_stamp {

// Capture state for one form, set by Stamp_Form_Open and used by Stamp_Form_Close. form_sink is
// non-null only while a form is being captured. During that time stdout writes into form_text and
// form_size, and the real stream waits in form_saved. form_live decides which names are live; when
// it is null, no field is live.
bool (*form_live)(const char* name);
uint32_t form_context;
FILE* form_sink;
FILE* form_saved;
char* form_text;
size_t form_size;

// A field number whose printed value Add_Printed replaces with this stored HTML, unescaped. The
// stored text then stands both as the record's value and as the shown text.
struct ShownInstead {
  unsigned field;
  char html[6 * 256 + 1];
};
// Entries past INSTEAD_MAX are dropped. instead_count is reset each time a form is opened.
constexpr unsigned INSTEAD_MAX = 32;
ShownInstead instead[INSTEAD_MAX];
unsigned instead_count;

// Bytes past end are dropped, so output is cut short and never overflows. end is kept one short of
// the buffer's end to leave room for the NUL.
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
  // Characters other than '&' are copied as they are. A reference that does not read leaves its
  // '&' as plain text, and the bytes after it are read normally.
  for (size_t i = 0; i < n;) {
    if (text[i] != '&') {
      Append(at, end, text[i++]);
      continue;
    }
    bool done = false;
    // A numeric reference needs 1 to 8 digits, a closing ';', and a value from 1 to 0x10FFFF. For
    // example, "&#233;" gives 0xE9, written as C3 A9. "&#0;" or a reference without ';' stays
    // literal.
    if (i + 1 < n && text[i + 1] == '#') {
      size_t j = i + 2;
      const bool hex = j < n && (text[j] == 'x' || text[j] == 'X');
      if (hex) j++;
      unsigned long c = 0;
      size_t digits = 0;
      while (j < n && digits < 8 && (hex ? isxdigit(static_cast<unsigned char>(text[j])) : isdigit(static_cast<unsigned char>(text[j])))) {
        const char d = text[j++];
        // OR-ing 0x20 lowers a hex letter, so 'A' and 'a' both count as 10.
        c = c * (hex ? 16 : 10) + static_cast<unsigned long>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        digits++;
      }
      if (digits && j < n && text[j] == ';' && c > 0 && c <= 0x10FFFF) {
        Append_Code(at, end, c);
        i = j + 1;
        done = true;
      }
    } else {
      // Each name here includes its ';', so "&amp" with no semicolon stays literal.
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
bool Is_Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Copies at most room-1 bytes and always ends with a NUL, so room must be at least 1.
void Lower_Copy(char* out, size_t room, const char* text, size_t n) {
  size_t k = 0;
  for (; k < n && k + 1 < room; k++) out[k] = static_cast<char>(tolower(static_cast<unsigned char>(text[k])));
  out[k] = '\0';
}

// Reads the tag at html[i] (just past "<"); returns the position after ">".
size_t Read_Tag(const char* html, size_t n, size_t i, Tag& tag) {
  // The kind is an optional '/' followed by a run of letters and digits. "<!DOCTYPE" therefore
  // gets an empty kind and matches nothing downstream.
  tag = Tag{};
  size_t start = i;
  if (i < n && html[i] == '/') i++;
  while (i < n && isalnum(static_cast<unsigned char>(html[i]))) i++;
  Lower_Copy(tag.kind, sizeof tag.kind, html + start, i - start);
  // Only type, name, value, checked, selected and disabled are kept. If an attribute is repeated,
  // the later one wins. Attribute names longer than 15 characters are cut and so match none of
  // these.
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
      // A quoted value may contain '>' or blanks. An unquoted value ends at a blank or '>'.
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
  // An unclosed tag consumes the rest of the text.
  return i < n ? i + 1 : n;
}

bool Next_Tag(const char* html, size_t n, size_t* i, size_t* at, Tag& tag) {
  while (*i < n) {
    if (html[*i] != '<') {
      ++*i;
      continue;
    }
    // A comment's contents are skipped whole, so tags inside it are never read. An unclosed
    // comment ends the scan.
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

// shown: the words of a choice (null: a text, which shows its value).
void Add_Printed(const char* name, const char* value, bool hidden = false, const char* shown = nullptr) {
  // A nameless field is skipped because no post carries it. The stamp's own field is skipped so
  // the stamp never hashes itself.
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
  // Checkboxes and selects pass their words as shown. Texts pass null and show their own value.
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
  // The select state carries across tags from the select's open tag to its close. chosen and
  // chosen_words track the option that will stand for the select.
  Tag tag;
  bool in_select = false;
  char select_name[NAME_ROOM + 1] = {};
  char chosen[sizeof tag.value] = {};
  char chosen_words[SHOWN_ROOM + 1] = {};
  bool any_option = false;
  for (size_t i = 0, at; Next_Tag(html, n, &i, &at, tag);) {
    if (strcmp(tag.kind, "input") == 0) {
      // A disabled input is never posted, so it is left out of the stamp.
      if (tag.disabled) continue;
      const char* type = tag.type[0] ? tag.type : "text";
      if (strcmp(type, "checkbox") == 0 || strcmp(type, "radio") == 0) {
        char words[SHOWN_ROOM + 1];
        Choice_Words(html, n, i, words, sizeof words);
        // An unchecked box posts nothing. A checked box with no value posts "on".
        if (tag.checked) Add_Printed(tag.name, tag.has_value ? tag.value : "on", false, words);
      } else if (strcmp(type, "submit") != 0 && strcmp(type, "reset") != 0 && strcmp(type, "button") != 0 &&
                 strcmp(type, "image") != 0 && strcmp(type, "file") != 0) {
        // Buttons, images and files are not posted this way. Every other type counts as text, and
        // the hidden type is flagged so it is never named as typed.
        Add_Printed(tag.name, tag.value, strcmp(type, "hidden") == 0);
      }
    } else if (strcmp(tag.kind, "select") == 0) {
      // A disabled select's options are ignored until its end tag.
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
      // A select with no options adds no field.
      if (any_option) Add_Printed(select_name, chosen, false, chosen_words);
      in_select = false;
    } else if (strcmp(tag.kind, "textarea") == 0) {
      // The text runs raw up to "</textarea". Moving i to stop keeps any markup inside the text
      // from being read as tags.
      const char* end = strstr(html + i, "</textarea");
      const size_t stop = end ? static_cast<size_t>(end - html) : n;
      size_t from = i;
      // The browser drops the line break that follows the tag.
      if (from < stop && html[from] == '\r') from++;
      if (from < stop && html[from] == '\n') from++;
      char text[sizeof tag.value];
      Unescape(html + from, stop - from, text, sizeof text);
      // A disabled text area's text is skipped but still passed over.
      if (!tag.disabled) Add_Printed(tag.name, text);
      i = stop;
    }
  }
}

}  // namespace form_stamp

using namespace form_stamp;

// The live record can carry values' blanks and letters, so the stamp is escaped before going
// inside the attribute. The name "p" plus STAMP_FIELD is the one Posted_Stamp looks for.
void Stamp_Field_Html(char* out, size_t room, const char* stamp) {
  // The live record holds the printed values as they stand.
  char value[6 * STAMP_ROOM + 1];
  Xml_Escape(value, sizeof value, stamp, strlen(stamp));
  snprintf(out, room, "<input type=\"hidden\" name=\"p%u\" value=\"%s\">", STAMP_FIELD, value);
}

void Stamp_Put_Field(const char* stamp) {
  char html[6 * STAMP_ROOM + 64];
  Stamp_Field_Html(html, sizeof html, stamp);
  // Stamp_Form_Close calls this after restoring stdout, so the field goes ahead of the form's own
  // HTML.
  printf("%s\r\n", html);
}

void Stamp_Form_Open(bool (*live)(const char* name), uint32_t context) {
  // A second open while one is capturing is ignored, so forms do not nest.
  if (form_sink) return;
  // Flushing first keeps earlier page output from being caught in the form's buffer.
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
  // The buffer and size are read only after the flush and close, which settle form_text and
  // form_size. stdout goes back before the sink is closed.
  fflush(form_sink);
  stdout = form_saved;
  fclose(form_sink);
  form_sink = nullptr;
  // Stamp_Begin, the scan and Stamp_End must run in this order. Stamp_End also sets current, which
  // Put_Kept_Choices and later checks read.
  Stamp_Begin(form_context);
  Add_Html_Fields(form_text, form_size);
  char stamp[STAMP_ROOM + 1];
  Stamp_End(stamp);
  Stamp_Put_Field(stamp);
  // When a refused post left choices, the form is printed again with those choices in place of its
  // own.
  if (kept_count) {
    Put_Kept_Choices(form_text, form_size, stdout);
  } else {
    fwrite(form_text, 1, form_size, stdout);
  }
  free(form_text);
  form_text = nullptr;
}

void Stamp_Shown_Instead(unsigned field, const char* stored_html) {
  // Only valid while a form is being captured. stored_html is cut to the entry's room of 1536
  // characters.
  if (!form_sink || instead_count >= INSTEAD_MAX) return;
  instead[instead_count].field = field;
  snprintf(instead[instead_count].html, sizeof instead[instead_count].html, "%s", stored_html);
  instead_count++;
}
