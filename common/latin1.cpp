#include "common/latin1.h"

#include "common/output_file.h"

#include <cstring>

namespace {

// Bytes of a sequence that a write split, held for the next one.
struct Latin1Stream {
  FILE* file;
  unsigned char held[4];
  size_t held_count;
};

// How many bytes a sequence starting with the lead byte c needs; 0 for a byte
// that starts none.
size_t Lead_Length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// The Latin-1 byte of the text at p (n bytes left) and the bytes it takes.
unsigned char Latin1_At(const unsigned char* p, size_t n, size_t* taken) {
  uint32_t code;
  size_t len = p[0] < 0x80 ? 0 : Utf8_Sequence(p, n, &code);
  if (len == 0) {
    *taken = 1;
    return p[0];
  }
  *taken = len;
  return code <= 0xFF ? static_cast<unsigned char>(code) : '?';
}

// A sequence cut by the end of the data: a lead byte followed only by
// continuation bytes, fewer than it needs.
bool Cut_At_End(const unsigned char* p, size_t n) {
  size_t need = Lead_Length(p[0]);
  if (need <= n) return false;
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return false;
  return true;
}

void Put_Converted(Latin1Stream* s, const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    size_t taken;
    fputc(Latin1_At(p + i, n - i, &taken), s->file);
    i += taken;
  }
}

ssize_t Latin1_Write(void* cookie, const char* data, size_t size) {
  Latin1Stream* s = static_cast<Latin1Stream*>(cookie);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  // Complete a held sequence with the first bytes of this write.
  while (s->held_count > 0 && i < size) {
    s->held[s->held_count++] = p[i++];
    if (!Cut_At_End(s->held, s->held_count) || s->held_count == sizeof s->held) {
      Put_Converted(s, s->held, s->held_count);
      s->held_count = 0;
    }
  }
  size_t end = size;
  for (size_t back = 1; back <= 3 && back <= size - i; ++back) {
    if (Cut_At_End(p + size - back, back)) {
      end = size - back;
      break;
    }
  }
  Put_Converted(s, p + i, end - i);
  memcpy(s->held + s->held_count, p + end, size - end);
  s->held_count += size - end;
  return ferror(s->file) ? -1 : static_cast<ssize_t>(size);
}

int Latin1_Close(void* cookie) {
  Latin1Stream* s = static_cast<Latin1Stream*>(cookie);
  // A sequence that never completed is Latin-1 bytes after all.
  Put_Converted(s, s->held, s->held_count);
  int result = fclose(s->file);
  delete s;
  return result;
}

}  // namespace

size_t Utf8_Sequence(const unsigned char* p, size_t n, uint32_t* code) {
  size_t len = n > 0 ? Lead_Length(p[0]) : 0;
  if (len == 0 || len > n) return 0;
  uint32_t value = p[0] & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if ((len == 3 && value < 0x800) || (len == 4 && (value < 0x10000 || value > 0x10FFFF))) return 0;
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  if (code) *code = value;
  return len;
}

size_t To_Latin1(char* out, size_t room, const char* text, size_t n) {
  if (room == 0) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  n = strnlen(text, n);
  size_t used = 0;
  for (size_t i = 0; i < n && used + 1 < room;) {
    size_t taken;
    out[used++] = static_cast<char>(Latin1_At(p + i, n - i, &taken));
    i += taken;
  }
  out[used] = '\0';
  return used;
}

FILE* Latin1_Stream(FILE* file) {
  if (!file) return nullptr;
  Latin1Stream* s = new Latin1Stream{file, {}, 0};
  cookie_io_functions_t io = {nullptr, Latin1_Write, nullptr, Latin1_Close};
  FILE* stream = fopencookie(s, "w", io);
  if (!stream) {
    fclose(file);
    delete s;
  }
  return stream;
}

// The exports lie in the download folder: opened as every file there is.
FILE* Open_Latin1_File(const char* path) { return Latin1_Stream(Open_Output_Stream(path, "w")); }
