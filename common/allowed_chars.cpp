/*
 * Decides which characters a user's text may hold. Copy_Filtered_Text, Text_Char_Count and
 * Refused_Chars all step through text with Text_Char_Length, so a UTF-8 sequence is counted,
 * dropped or reported whole. Only single ASCII bytes that Is_Allowed_Char accepts survive.
 */
#include "common/allowed_chars.h"

#include <cstring>

namespace {

constexpr char ALLOWED_MARKS[] = "_.,;=+:?/%$*@-&()# ";
constexpr size_t MAX_FIELD = 255;

}  // namespace

int Is_Allowed_Char(int c) {
  if (c <= 0 || c > 127) return 0;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 1;
  if (c == '\n' || c == '\r') return 1;
  return std::strchr(ALLOWED_MARKS, c) != nullptr;
}

bool Copy_Filtered_Text(char* dest, const char* source, size_t n, bool keep_line_breaks) {
  if (n > MAX_FIELD) n = MAX_FIELD;
  if (n == 0) return true;
  std::memset(dest, 0, n);
  size_t kept = 0;
  bool all_kept = true;
  const char* p = source;
  for (size_t chars = 0; chars < n && *p != '\0'; chars++) {
    const size_t length = Text_Char_Length(p);
    unsigned char c = static_cast<unsigned char>(*p);
    p += length;
    bool line_break = c == '\n' || c == '\r';
    // A multibyte character never passes length == 1, so "Tür" with n 3 copies "Tr" and returns
    // false.
    bool take = length == 1 && (line_break ? keep_line_breaks : (c >= 32 && c <= 127 && Is_Allowed_Char(c)));
    if (!take) {
      all_kept = false;
      continue;
    }
    dest[kept++] = static_cast<char>(c);
  }
  return all_kept;
}

size_t Text_Char_Length(const char* text) {
  unsigned char c = static_cast<unsigned char>(*text);
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  for (size_t i = 1; i < n; i++) {
    // NUL is not a continuation byte, so a sequence cut short by the terminator ends there: 0xC3
    // followed by NUL gives 1.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

size_t Text_Char_Count(const char* text) {
  size_t n = 0;
  for (const char* p = text; *p; p += Text_Char_Length(p)) n++;
  return n;
}

bool Refused_Chars(const char* text, char* out, size_t room) {
  size_t used = 0;
  out[0] = '\0';
  for (const char* p = text; *p;) {
    size_t n = Text_Char_Length(p);
    unsigned char c = static_cast<unsigned char>(*p);
    bool allowed = n == 1 && c >= 32 && c < 127 && Is_Allowed_Char(c);
    char one[5] = {};
    std::memcpy(one, p, n);
    // The strstr on out keeps each refused character once; a character that does not fit together
    // with its terminator is skipped, not cut.
    if (!allowed && !std::strstr(out, one) && used + n < room) {
      std::memcpy(out + used, one, n);
      used += n;
      out[used] = '\0';
    }
    p += n;
  }
  return used > 0;
}
