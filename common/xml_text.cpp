#include "common/xml_text.h"

#include <cstdint>
#include <cstring>

#include "common/latin1.h"

namespace {

// The escaped form of the byte c (< 0x80) into piece (entities: as markup,
// else the character itself); its length.
size_t Ascii_Piece(unsigned char c, char* piece, bool entities) {
  const char* entity = nullptr;
  switch (entities ? c : 0) {
    case '&': entity = "&amp;"; break;
    case '<': entity = "&lt;"; break;
    case '>': entity = "&gt;"; break;
    case '"': entity = "&quot;"; break;
    case '\'': entity = "&#39;"; break;
    default: break;
  }
  if (entity) {
    size_t len = strlen(entity);
    memcpy(piece, entity, len);
    return len;
  }
  piece[0] = c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? ' ' : static_cast<char>(c);
  return 1;
}

// Xml_Escape's walk; entities false leaves & < > " ' as they are.
size_t Convert(char* out, size_t room, const char* text, size_t n, bool entities) {
  if (room == 0) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  n = strnlen(text, n);
  size_t used = 0;
  size_t i = 0;
  while (i < n) {
    char piece[8];
    size_t piece_len;
    size_t taken = 1;
    if (p[i] < 0x80) {
      piece_len = Ascii_Piece(p[i], piece, entities);
    } else if (size_t len = Utf8_Sequence(p + i, n - i)) {
      memcpy(piece, p + i, len);
      piece_len = taken = len;
    } else {
      piece[0] = static_cast<char>(0xC0 | (p[i] >> 6));
      piece[1] = static_cast<char>(0x80 | (p[i] & 0x3F));
      piece_len = 2;
    }
    if (used + piece_len >= room) break;
    memcpy(out + used, piece, piece_len);
    used += piece_len;
    i += taken;
  }
  out[used] = '\0';
  return i;
}

}  // namespace

size_t Xml_Escape(char* out, size_t room, const char* text, size_t n) { return Convert(out, room, text, n, true); }

size_t Xml_Text(char* out, size_t room, const char* text, size_t n) { return Convert(out, room, text, n, false); }

bool Xml_Text_Is(const char* posted, const char* text, size_t n) {
  // A posted value is at most 250 bytes; a text shown longer than that is none of them.
  char shown[512];
  n = strnlen(text, n);
  if (Xml_Text(shown, sizeof shown, text, n) < n) return false;
  return strcmp(posted, shown) == 0;
}

void Put_Xml(FILE* f, const char* text) {
  size_t n = strlen(text);
  char chunk[256];
  while (n > 0) {
    size_t taken = Xml_Escape(chunk, sizeof chunk, text, n);
    fputs(chunk, f);
    text += taken;
    n -= taken;
  }
}
