/*
 * Expands the status page templates: Print_Template reads a template file byte by byte and hands
 * each complete line to Substitute_Line. Substitute_Line copies plain bytes into a PageLine and
 * replaces each "$NNNN$" by asking the handlers of place_chain in order, with Place_Wl32 as the
 * last resort, and each "$txNNNN$" by the language text. Place_Text is the one place that appends,
 * so the line's room and the NUL after its text hold however many handlers add to it. The template
 * list and Place_Code_Known serve the checks of the web folder, not the printing.
 */
#include "web/status/status_template.h"

#include <cstdio>
#include <cstring>

#include "common/text_format.h"
#include "common/text_table.h"
#include "common/xml_text.h"
#include "web/status/status_later.h"
#include "web/status/status_nav.h"
#include "web/status/status_place.h"

// The count below comes from the size of this array, so a name added here is counted without
// another change.
const char* const status_templates[] = {
    "nrvstat1.html", "nrvstat2.html", "nrvstat3.html", "nrvstat4.html", "nrvio1.html",  "nrvio2.html",
    "nrvio3.html",   "nrvio4.html",   "nrvio5.html",   "nrvwlu1.html",  "nrvwlu2.html", "nrvwlu3.html",
    "nrvwlu4.html",  "nrvwlu5.html",  "nrvcu1.html",   "nrvcu2.html",   "nrvcu3.html",  "nrvyut1.html",
    "nrvyut2.html",
    // The views of the other unit kinds.
    "nrvacc.html", "nrvqel32.html", "nrvqel4a.html", "nrvqel4b.html", "nrvqel4c.html",
    "nrvqel4d.html", "nrvqel4e.html", "nrvqel4f.html", "nrvqel4g.html", "nrvqel6a.html",
    "nrvqel6f.html", "nrvqel6g.html", "nrvqel6xa.html", "nrvqel6xc.html", "nrvqel6xd.html",
    "nrvqel8a.html", "nrvqel8f.html", "nrvqel8g.html", "nrvqel8xa.html", "nrvqel8xb.html",
    "nrvqel8xc.html", "nrvqel8xd.html", "nrvqelm.html", "nrvqelsa.html", "nrvqelsb.html",
    "nrvqelsf.html", "nrvqelsg.html", "nrvqelsh.html", "nrvqelsi.html", "nrvqelsxa.html",
    "nrvqelsxc.html", "nrvqelsxd.html", "nrvvam.html", "nrvvams.html", "nrvvamt0.html",
    "nrvvamt1.html", "nrvvamt2.html", "nrvvamw.html", "nrvvolt1.html", "nrvvolt2.html",
    "nrvvolt3.html", "nrvwem.html", "nrvwl32_wem_devices.html", "nrvwl32u1.html", "nrvwl32u1_horizontal.html",
    "nrvwl32u2.html", "nrvwl32u2_horizontal.html", "nrvwl32u3.html", "nrvwl32u3_wem.html", "nrvwl32u4.html",
    "nrvwl32u5.html", "nrvzob.html",
};
const int status_template_count = sizeof status_templates / sizeof status_templates[0];

namespace {

// The chain in its order; the last one's answer does not count.
const PlaceHandler place_chain[] = {Place_Navigation, Place_General, Place_Unit, Place_Cooling, Place_Power, Place_Vam, Place_Supply};

// Reads exactly four characters, so the caller must have checked that they lie inside the line;
// *value is written only when all four are digits. For example, "0042" gives 42 and "04a2" gives
// false.
bool Four_Digits(const char* p, unsigned* value) {
  unsigned v = 0;
  for (int i = 0; i < 4; i++) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + static_cast<unsigned>(p[i] - '0');
  }
  *value = v;
  return true;
}

// Keeps one byte free for the NUL that Place_Text writes, and drops a character once the line is
// full.
void Put_Char(PageLine& line, char c) {
  if (line.position + 1 < PAGE_LINE_ROOM) line.text[line.position++] = c;
}

}  // namespace

void Place_Text(PageLine& line, const char* text) {
  size_t n = strnlen(text, PLACE_TEXT_MAX);
  // position never passes PAGE_LINE_ROOM - 1, because Put_Char and this function both stop there,
  // so room cannot wrap below zero.
  size_t room = PAGE_LINE_ROOM - 1 - line.position;
  if (n > room) n = room;
  memcpy(line.text + line.position, text, n);
  line.position += n;
  line.text[line.position] = '\0';
}

void Place_Data(PageLine& line, const char* field, size_t n) {
  char text[PLACE_TEXT_MAX + 1];
  Xml_Escape(text, sizeof text, field, n);
  Place_Text(line, text);
}

void Place_Field_Text(PageLine& line, const char* field, size_t n) { Place_Data(line, field, Field_Text_Length(field, n)); }

bool Place_Code_Known(unsigned code) {
  // Asked for no unit, so that no handler reads a record.
  const unsigned no_unit = 255;
  // A cleared scratch line takes whatever text a handler appends during the probe; it is never
  // printed.
  PageLine line = {};
  for (PlaceHandler handler : place_chain) {
    if (handler(line, code, no_unit, 0)) return true;
  }
  return Place_Wl32(line, code, no_unit, 0);
}

unsigned Substitute_Line(const char* in, size_t length, unsigned page, unsigned unit, unsigned index,
                         unsigned line_number) {
  (void)page;
  PageLine line;
  memset(line.text, 0, sizeof line.text);
  line.position = 0;
  unsigned code;
  // The input holds the template line with its line feed, and Put_Char copies that line feed too,
  // so each output line ends with it before the extra putchar below.
  for (size_t i = 0; i < length; i++) {
    if (in[i] != '$') {
      Put_Char(line, in[i]);
      continue;
    }
    // Checking i + 5 < length first keeps in[i + 5] and the four digits inside the line. For
    // example, "$1301$" asks the chain for code 1301 and then skips the five bytes after the first
    // "$".
    if (i + 5 < length && in[i + 5] == '$' && Four_Digits(in + i + 1, &code)) {
      bool known = false;
      for (PlaceHandler handler : place_chain) {
        if ((known = handler(line, code, unit, index))) break;
      }
      if (!known) Place_Wl32(line, code, unit, index);
      i += 5;
    } else if (i + 7 < length && in[i + 1] == 't' && in[i + 2] == 'x' && in[i + 7] == '$' &&
               Four_Digits(in + i + 3, &code)) {
      // The bound i + 7 < length is tested before the other checks, so in[i + 1] through in[i + 6]
      // all lie in the line. For example, "$tx0042$" appends Get_Text(42).
      Place_Text(line, Get_Text(static_cast<int>(code)));
      i += 7;
    }
    // Any other "$" is dropped.
  }
  // Only position bytes are written, so the NUL kept after the text is never printed.
  fwrite(line.text, 1, line.position, stdout);
  putchar('\n');
  return line_number + 1;
}

void Print_Template(unsigned page, unsigned unit, unsigned index, const char* file) {
  FILE* f = fopen(file, "rb");
  if (!f) {
    printf("<html><head>\n<title>NRV-Setup</title>\n</head><body>\n<p>Error 'file open' [%s]</body></html>\n", file);
    return;
  }
  char buffer[TEMPLATE_LINE_ROOM];
  size_t n = 0;
  unsigned line_number = 0;
  int c;
  // Bytes after the last line feed of the file are never handed to Substitute_Line.
  while ((c = getc_unlocked(f)) != EOF) {
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') {
      line_number = Substitute_Line(buffer, n, page, unit, index, line_number);
      n = 0;
    } else if (n == sizeof buffer) {
      n = 0;  // a line too long for the buffer is dropped
    }
  }
  fclose(f);
}
