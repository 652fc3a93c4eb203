#include "web/common/form_refusals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/allowed_chars.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/xml_text.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_program.h"
#include "web/common/form_number.h"
#include "web/common/form_stamp.h"

namespace {

constexpr unsigned REFUSALS_MAX = 64;  // more fields than any form posts
constexpr size_t SHOWN_MAX = 24;       // bytes of the posted text in the list, or of the characters named
// The rows' usual labels: high, warning and low limit.
constexpr int TEXT_LABEL_HIGH = 34, TEXT_LABEL_WARNING = 36, TEXT_LABEL_LOW = 35;

struct Refusal {
  uint32_t field;  // past 16 bits too: such a number is named, never taken for another field
  RefusalReason why;
  bool shown;
  int arg;
  char chars[SHOWN_MAX + 1];       // the characters that may not stand in the field
  char text[FORM_VALUE_ROOM + 1];  // the posted text
};

Refusal refusals[REFUSALS_MAX];
unsigned refusal_count;
bool form_fields_posted;

constexpr unsigned SHOWN_FIELDS_MAX = 96;  // more inputs than a unit page shows
constexpr size_t LABEL_ROOM = 96;

// A field's input as the page printed it for the stored value (its text
// as the browser reads it: a Latin-1 byte of the record as UTF-8).
struct ShownField {
  uint16_t field;
  bool has_text;  // false: only the label is known (a choice, a box)
  char text[FORM_VALUE_ROOM + 1];
  char label[LABEL_ROOM + 1];
};

ShownField shown_fields[SHOWN_FIELDS_MAX];
unsigned shown_count;

// A number as the operator typed it.
struct TypedField {
  uint16_t field;
  char text[FORM_VALUE_ROOM + 1];
};

TypedField typed_fields[REFUSALS_MAX];
unsigned typed_count;

// The page printed while fields are noted, and where it would have gone.
FILE* capture_sink;
FILE* capture_saved;
char* capture_text;
size_t capture_size;
bool capture_stored;  // the page after the post: stored values against typed ones

// A note that the field was stored, only not quite as typed.
bool Stored_Note(RefusalReason why) {
  return why == STORED_WITHOUT || why == STORED_CUT || why == STORED_AS || why == STORED_TRUNCATED;
}

// A note named beside "Saved.": a number stored at another value.
bool Stored_As_Note(RefusalReason why) { return why == STORED_AS || why == STORED_TRUNCATED; }

Refusal* Find(unsigned field) {
  for (unsigned i = 0; i < refusal_count; i++) {
    if (refusals[i].field == field) return &refusals[i];
  }
  return nullptr;
}

// Bytes of text up to max, cut on a whole character.
size_t Whole_Chars(const char* text, size_t max) {
  size_t n = 0;
  while (text[n] && n + Text_Char_Length(text + n) <= max) n += Text_Char_Length(text + n);
  return n;
}

const ShownField* Find_Shown(unsigned field) {
  for (unsigned i = 0; i < shown_count; i++) {
    if (shown_fields[i].field == field) return &shown_fields[i];
  }
  return nullptr;
}

void Note_Shown(unsigned field, const char* text, size_t n, const char* label) {
  if (!capture_sink || Find_Shown(field) || shown_count >= SHOWN_FIELDS_MAX) return;
  ShownField& f = shown_fields[shown_count++];
  f = ShownField{};
  f.field = static_cast<uint16_t>(field);
  f.has_text = text != nullptr;
  // As the page shows it, and so as a browser posts it back untouched.
  if (text) Xml_Text(f.text, sizeof f.text, text, n);
  if (label) memcpy(f.label, label, Whole_Chars(label, LABEL_ROOM));
}

// A decimal number ("+07,50") in one form ("7.5"); false for anything else.
bool Normal_Number(const char* text, char* out, size_t size) {
  FormNumber n;
  if (!Read_Number(text, &n)) return false;
  const char* whole = n.whole;
  size_t w = n.whole_digits, f = n.fraction_digits;
  while (w > 0 && *whole == '0') ++whole, --w;        // "007" is "7"
  while (f > 0 && n.fraction[f - 1] == '0') --f;       // "7.50" is "7.5", "7.0" is "7"
  snprintf(out, size, "%s%.*s%s%.*s", n.negative && (w || f) ? "-" : "", w ? static_cast<int>(w) : 1,
           w ? whole : "0", f ? "." : "", static_cast<int>(f), n.fraction);
  return true;
}

// Whether stored (in one form) is typed (in one form) without its last
// digits: "7" of "7.5", "2.7" of "2.75", "0" of "-0.5".
bool Digits_Cut(const char* typed, const char* stored) {
  if (typed[0] == '-' && strcmp(stored, "0") == 0 && strncmp(typed, "-0.", 3) == 0) return true;
  const size_t n = strlen(stored);
  if (strncmp(typed, stored, n) != 0) return false;
  // A point follows a whole number; more digits follow a decimal one.
  return strchr(stored, '.') ? typed[n] >= '0' && typed[n] <= '9' : typed[n] == '.';
}

// The page after the post shows field at text: a typed number it shows
// otherwise was stored other than typed.
void Note_Stored(unsigned field, const char* text, size_t n) {
  if (Find(field)) return;
  for (unsigned i = 0; i < typed_count; i++) {
    if (typed_fields[i].field != field) continue;
    char shown[FORM_VALUE_ROOM + 1] = {};
    memcpy(shown, text, strnlen(text, n < FORM_VALUE_ROOM ? n : FORM_VALUE_ROOM));
    Note_Stored_As(field, typed_fields[i].text, shown);
    return;
  }
}

void Put_Escaped(const char* text) {
  char out[6 * 256 + 1];
  Xml_Escape(out, sizeof out, text, strlen(text));
  fputs(out, stdout);
}

// The order of a row of three, by the labels its page printed (the usual
// names where it printed none); the order of two is plain.
void Put_Order_Reason(const Refusal& r) {
  if ((r.arg & 3) != 3) {
    fputs(Get_Text(TEXT_REFUSED_ORDER_TWO), stdout);
    return;
  }
  const unsigned first = r.field - static_cast<unsigned>(r.arg / 4);
  const int usual[3] = {TEXT_LABEL_HIGH, TEXT_LABEL_WARNING, TEXT_LABEL_LOW};
  const char* names[3];
  for (unsigned p = 0; p < 3; p++) {
    const ShownField* f = Find_Shown(first + p);
    names[p] = f && f->label[0] ? f->label : Get_Text(usual[p]);
  }
  printf(Get_Text(TEXT_REFUSED_ORDER), names[0], names[1], names[2]);
}

// A reason whose text takes the value the note keeps (stored, or standing now).
void Put_Reason_With(int text, const Refusal& r) {
  char value[6 * SHOWN_MAX + 1];
  Xml_Escape(value, sizeof value, r.chars, strlen(r.chars));
  printf(Get_Text(text), value);
}

void Put_Reason(const Refusal& r) {
  switch (r.why) {
    case REFUSED_LENGTH: printf(Get_Text(TEXT_REFUSED_LENGTH), r.arg); break;
    case STORED_CUT:
      printf(Get_Text(TEXT_STORED_CUT), r.arg);
      // Cut, and stored without characters that may not stand here: both are said.
      if (!r.chars[0]) break;
      fputs(" ", stdout);
      [[fallthrough]];
    case REFUSED_CHARACTERS:
    case STORED_WITHOUT: {
      char names[6 * SHOWN_MAX + 1], allowed[256];
      Xml_Escape(names, sizeof names, r.chars, strlen(r.chars));
      printf(Get_Text(r.why == REFUSED_CHARACTERS ? TEXT_REFUSED_CHARACTERS : TEXT_STORED_WITHOUT), names);
      // The list holds "&": it goes out escaped.
      Format_Text(allowed, sizeof allowed, Get_Text(TEXT_ALLOWED_CHARACTERS), "");
      fputs(" ", stdout);
      Put_Escaped(allowed);
      break;
    }
    case REFUSED_RANGE: fputs(Get_Text(TEXT_REFUSED_RANGE), stdout); break;
    case REFUSED_NUMBER: fputs(Get_Text(TEXT_REFUSED_NUMBER), stdout); break;
    case REFUSED_ORDER: Put_Order_Reason(r); break;
    case REFUSED_ADDRESS: fputs(Get_Text(TEXT_REFUSED_ADDRESS), stdout); break;
    case REFUSED_NUL: fputs(Get_Text(TEXT_REFUSED_NUL), stdout); break;
    case STORED_AS:
    case STORED_TRUNCATED: Put_Reason_With(r.why == STORED_AS ? TEXT_STORED_AS : TEXT_STORED_TRUNCATED, r); break;
    case REFUSED_GONE: fputs(Get_Text(TEXT_REFUSED_GONE), stdout); break;
    case REFUSED_LAST: fputs(Get_Text(TEXT_REFUSED_LAST), stdout); break;
    case REFUSED_CHANGED:
      // A field changed meanwhile too says what stands now.
      if (r.arg) {
        Put_Reason_With(TEXT_REFUSED_CHANGED_TO, r);
      } else {
        fputs(Get_Text(TEXT_REFUSED_CHANGED), stdout);
      }
      break;
    case REFUSED_MOVED: Put_Reason_With(TEXT_REFUSED_MOVED, r); break;
    case REFUSED_NO_FIELD: fputs(Get_Text(TEXT_REFUSED_NO_FIELD), stdout); break;
    case REFUSED_NO_ITEM: fputs(Get_Text(TEXT_REFUSED_NO_ITEM), stdout); break;
  }
}

// The fields noted STORED_AS (stored true) or not, each a link to its note,
// into names; false when there are none.
bool Field_Links(char* names, size_t size, bool stored) {
  names[0] = '\0';
  size_t used = 0;
  bool any = false;
  for (unsigned i = 0; i < refusal_count; i++) {
    const Refusal& r = refusals[i];
    if (Stored_As_Note(r.why) != stored) continue;
    any = true;
    const ShownField* f = Find_Shown(r.field);
    char typed[6 * SHOWN_MAX + 16] = "";
    if (!f || !f->label[0]) {
      char start[SHOWN_MAX + 1] = {};
      memcpy(start, r.text, Whole_Chars(r.text, SHOWN_MAX));
      char escaped[6 * SHOWN_MAX + 1];
      Xml_Escape(escaped, sizeof escaped, start, strlen(start));
      snprintf(typed, sizeof typed, "&quot;%s&quot;", escaped);
    }
    char one[LABEL_ROOM + sizeof typed + 48];
    const int n = snprintf(one, sizeof one, "%s<a href=\"#refused-p%.3u\">%s</a>", used ? ", " : "",
                           static_cast<unsigned>(r.field), typed[0] ? typed : f->label);
    // A name that does not fit whole is left out, and so are those after it.
    if (n < 0 || used + static_cast<size_t>(n) + 6 > size) {
      memcpy(names + used, ", ...", 6);
      break;
    }
    memcpy(names + used, one, static_cast<size_t>(n) + 1);
    used += static_cast<size_t>(n);
  }
  return any;
}

}  // namespace

void Refuse_Field(unsigned field, RefusalReason why, const char* value, int arg) {
  Refusal* noted = Find(field);
  if (noted && (!Stored_Note(noted->why) || Stored_Note(why))) return;
  if (!noted && refusal_count >= REFUSALS_MAX) return;
  Refusal& r = noted ? *noted : refusals[refusal_count++];
  r = Refusal{};
  r.field = field;
  r.why = why;
  r.arg = arg;
  Refused_Chars(value, r.chars, sizeof r.chars);
  memcpy(r.text, value, Whole_Chars(value, FORM_VALUE_ROOM));
}

namespace {

// What stands now (or was stored), beside a note that tells it.
void Note_Now(unsigned field, const char* now) {
  Refusal* r = Find(field);
  if (!r) return;
  memset(r->chars, 0, sizeof r->chars);
  memcpy(r->chars, now, Whole_Chars(now, SHOWN_MAX));
}

}  // namespace

void Refuse_Moved(unsigned field, const char* value, const char* now) {
  Refuse_Field(field, REFUSED_MOVED, value);
  if (const Refusal* r = Find(field); r && r->why == REFUSED_MOVED) Note_Now(field, now);
}

void Note_Stored_As(unsigned field, const char* typed, const char* stored) {
  char typed_form[FORM_VALUE_ROOM + 2], stored_form[FORM_VALUE_ROOM + 2];
  if (!Normal_Number(typed, typed_form, sizeof typed_form) || !Normal_Number(stored, stored_form, sizeof stored_form) ||
      strcmp(typed_form, stored_form) == 0)
    return;
  if (Find(field)) return;
  Refuse_Field(field, Digits_Cut(typed_form, stored_form) ? STORED_TRUNCATED : STORED_AS, typed);
  Note_Now(field, stored);
}

const char* Refused_Text(unsigned field) {
  const Refusal* r = Find(field);
  // A live value that moved shows what stands now: nothing of it was typed.
  return r && !Stored_Note(r->why) && r->why != REFUSED_MOVED ? r->text : nullptr;
}

void Put_Field_Text(unsigned field, const char* stored, unsigned n, const char* label) {
  if (capture_sink && capture_stored) {
    Note_Stored(field, stored, n);
  } else {
    Note_Shown(field, stored, n, label);
  }
  const char* typed = Refused_Text(field);
  if (typed) {
    // The form's stamp tells the stored value, not what was typed.
    char html[6 * 256 + 1];
    const size_t length = strnlen(stored, n);
    Xml_Escape(html, sizeof html, stored, length < 255 ? length : 255);
    Stamp_Shown_Instead(field, html);
    Put_Escaped(typed);
  } else {
    Put_Xml(stdout, std::string(stored, strnlen(stored, n)).c_str());
  }
}

void Put_Field_Number(unsigned field, long stored, const char* label) {
  char text[24];
  snprintf(text, sizeof text, "%ld", stored);
  Put_Field_Text(field, text, sizeof text, label);
}

bool Begin_Field_Capture() {
  if (capture_sink) return false;
  fflush(stdout);
  capture_sink = open_memstream(&capture_text, &capture_size);
  if (!capture_sink) return false;
  shown_count = 0;
  capture_saved = stdout;
  stdout = capture_sink;
  return true;
}

bool Begin_Stored_Capture() {
  const unsigned shown = shown_count;
  if (!Begin_Field_Capture()) return false;
  shown_count = shown;
  capture_stored = true;
  return true;
}

void Note_Typed_Field(unsigned field, const char* value) {
  if (typed_count >= REFUSALS_MAX) return;
  TypedField& t = typed_fields[typed_count++];
  t = TypedField{};
  t.field = static_cast<uint16_t>(field);
  memcpy(t.text, value, Whole_Chars(value, FORM_VALUE_ROOM));
}

void End_Field_Capture() {
  if (!capture_sink) return;
  stdout = capture_saved;
  fclose(capture_sink);
  free(capture_text);
  capture_sink = nullptr;
  capture_stored = false;
}

const char* Shown_Field_Text(unsigned field) {
  const ShownField* f = Find_Shown(field);
  return f && f->has_text ? f->text : nullptr;
}

void Note_Field_Label(unsigned field, const char* label) {
  if (!capture_stored) Note_Shown(field, nullptr, 0, label);
}

long Posted_Field_Number(const char* name, const char* value) {
  const long n = Form_Field_Number(name);
  if (n <= FORM_FIELD_MAX) return n;
  Refuse_Field(static_cast<unsigned>(n), REFUSED_NO_FIELD, value);
  return -1;
}

bool Refuse_Cut_Number(unsigned field, const char* value) {
  if (!Cgi_Value_Cut(value)) return false;
  Refuse_Field(field, REFUSED_LENGTH, value, cgi_program ? cgi_program->form_value_capacity : FORM_VALUE_ROOM);
  return true;
}

bool Take_Whole_Number(unsigned field, const char* value, int64_t lo, int64_t hi, int64_t* v, bool whole_part) {
  if (Refuse_Cut_Number(field, value)) return false;
  FormNumber number;
  if (!Read_Number(value, &number)) {
    Refuse_Field(field, REFUSED_NUMBER, value);
    return false;
  }
  const int64_t x = Number_Scaled(number, 0);
  if ((number.point && !whole_part) || x < lo || x > hi) {
    Refuse_Field(field, REFUSED_RANGE, value);
    return false;
  }
  if (number.point) {
    char taken[24];
    snprintf(taken, sizeof taken, "%lld", static_cast<long long>(x));
    Note_Stored_As(field, value, taken);
  }
  *v = x;
  return true;
}

bool Take_Text_Check(unsigned field, const char* value, unsigned max, bool cut) {
  char names[SHOWN_MAX + 1];
  const bool refused_chars = Refused_Chars(value, names, sizeof names);
  // Characters as the browser counts the field's maxlength.
  if (Text_Char_Count(value) > max) {
    if (!cut) {
      // A text with characters the field never holds is named by them, not by its length.
      Refuse_Field(field, refused_chars ? REFUSED_CHARACTERS : REFUSED_LENGTH, value, static_cast<int>(max));
      return false;
    }
    Refuse_Field(field, STORED_CUT, value, static_cast<int>(max));
    return true;
  }
  if (refused_chars) Refuse_Field(field, STORED_WITHOUT, value);
  return true;
}

unsigned Refusal_Count() {
  unsigned n = 0;
  for (unsigned i = 0; i < refusal_count; i++) n += !Stored_As_Note(refusals[i].why);
  return n;
}

bool Refused_Entries() {
  for (unsigned i = 0; i < refusal_count; i++) {
    if (Refused_Text(refusals[i].field)) return true;
  }
  return false;
}

void Print_Refusal_Summary() {
  char names[4096];
  if (!Field_Links(names, sizeof names, false)) return;
  fputs("<p class=\"refused\" id=\"refused\">", stdout);
  printf(Get_Text(TEXT_REFUSED_SOME), names);
  fputs("</p>\r\n", stdout);
}

bool Stored_As_Fields() { return Refusal_Count() != refusal_count; }

void Put_Stored_As_Line() {
  char names[4096];
  if (Field_Links(names, sizeof names, true)) printf(Get_Text(TEXT_STORED_AS_SOME), names);
}

void Put_Refusal_Note(unsigned field) {
  Refusal* r = Find(field);
  // A page printed only to note its fields marks no note shown.
  if (!r || capture_sink) return;
  r->shown = true;
  printf("<br><span class=\"refused\" id=\"refused-p%.3u\">", field);
  Put_Reason(*r);
  fputs("</span>", stdout);
}

void Print_Refusals_Left() {
  if (capture_sink) return;
  for (unsigned i = 0; i < refusal_count; i++) {
    Refusal& r = refusals[i];
    if (r.shown) continue;
    r.shown = true;
    printf("<p class=\"refused\" id=\"refused-p%.3u\">%s: &quot;", static_cast<unsigned>(r.field),
           Get_Text(TEXT_REFUSED_FIELD));
    char start[SHOWN_MAX + 1] = {};
    memcpy(start, r.text, Whole_Chars(r.text, SHOWN_MAX));
    Put_Escaped(start);
    fputs("&quot; ", stdout);
    Put_Reason(r);
    fputs("</p>\r\n", stdout);
  }
}

void Print_Refusal_Lines(int (*label_text)(unsigned field)) {
  for (unsigned i = 0; i < refusal_count; i++) {
    Refusal& r = refusals[i];
    r.shown = true;
    printf("<p class=\"refused\" id=\"refused-p%.3u\">", static_cast<unsigned>(r.field));
    if (const int label = label_text(r.field)) {
      Put_Escaped(Get_Text(label));
    } else {
      char start[SHOWN_MAX + 1] = {};
      memcpy(start, r.text, Whole_Chars(r.text, SHOWN_MAX));
      fputs("&quot;", stdout);
      Put_Escaped(start);
      fputs("&quot;", stdout);
    }
    fputs(": ", stdout);
    Put_Reason(r);
    fputs("</p>\n", stdout);
  }
}

namespace {

unsigned (*typed_field_of)(const char* name, bool posted);

void Refuse_Typed(const char* name, const char* value, bool posted, bool moved) {
  const unsigned field = typed_field_of(name, posted);
  if (field == 0) return;
  Refuse_Field(field, REFUSED_CHANGED, value, moved ? 1 : 0);
  if (const Refusal* r = Find(field); r && r->why == REFUSED_CHANGED && moved) Note_Now(field, Stamp_Now_Text(name));
  Stamp_Keep_Entry(name);
}

}  // namespace

void Refuse_Typed_Fields(unsigned (*field_of)(const char* name, bool posted)) {
  typed_field_of = field_of;
  Stamp_Each_Typed(Refuse_Typed);
}

void Note_Form_Field() { form_fields_posted = true; }

bool Form_Fields_Posted() { return form_fields_posted || refusal_count > 0; }

void Clear_Refusals() {
  form_fields_posted = false;
  refusal_count = 0;
  typed_count = 0;
  shown_count = 0;
}
