/*
 * Prints language texts without letting a loaded text make printf go past the arguments that were
 * passed. Also handles fixed-width text fields that may lack a NUL or carry blank padding.
 * Format_Text checks a text's conversions with Parse_Conversions before using it as a format.
 * Same_Field_Text uses Field_Text_Length and Xml_Text to compare a posted value with a field.
 */
#include "common/text_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_table.h"
#include "common/xml_text.h"

char* Format_Text(char* out, size_t size, const char* text, const char* conversions, ...) {
  if (size == 0) return out;
  if (!text) text = "";
  char have[16];
  const int count = Parse_Conversions(text, have, sizeof have);
  const size_t passed = strlen(conversions);
  // A text is used as a format only when its conversions are a prefix of the ones passed. With
  // "ii" passed, a text with no conversion, one %d or two %d is formatted. A failed parse
  // (negative count), or an extra or different conversion, copies the text literally.
  if (count < 0 || static_cast<size_t>(count) > passed || memcmp(have, conversions, static_cast<size_t>(count)) != 0) {
    snprintf(out, size, "%s", text);
    return out;
  }
  va_list args;
  va_start(args, conversions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  vsnprintf(out, size, text, args);
#pragma GCC diagnostic pop
  va_end(args);
  return out;
}

void Format_Tenths(char* out, size_t room, int32_t tenths) {
  // In 64 bits: the absolute value of the most negative word.
  long long magnitude = llabs(static_cast<long long>(tenths));
  // For -5 the magnitude is 5 and the output is "-0.5". The sign comes from tenths because
  // magnitude / 10 is 0 here and would lose it.
  snprintf(out, room, "%s%lld.%lld", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

void Blank_Control_Chars(char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) text[i] = ' ';
  }
}

void Copy_Field(char* out, size_t room, const char* field, size_t field_room) {
  if (room == 0) return;
  size_t len = strnlen(field, field_room);
  if (len >= room) len = room - 1;
  memcpy(out, field, len);
  out[len] = '\0';
}

size_t Field_Text_Length(const char* field, size_t field_room) {
  size_t len = strnlen(field, field_room);
  while (len > 0 && field[len - 1] == ' ') len--;
  return len;
}

bool Same_Field_Text(const char* text, const char* field, size_t field_room) {
  // The field as the page prints it: a Latin-1 byte of the record as UTF-8.
  char shown[512];
  const size_t len = Field_Text_Length(field, field_room);
  if (Xml_Text(shown, sizeof shown, field, len) < len) return false;
  const size_t n = Field_Text_Length(text, strlen(text));
  return n == strlen(shown) && memcmp(text, shown, n) == 0;
}
