#include "common/text_table.h"

#include <cstring>

#include "common/shm.h"

namespace {

const char* Lookup(const uint16_t* offsets, const char* pool, int number) {
  if (number < 0 || number >= TEXT_COUNT) return "";
  uint16_t offset;
  memcpy(&offset, offsets + number, sizeof offset);
  if (offset >= TEXT_POOL_SIZE) return "";
  // The segment is writable by every program of the group: never trust a NUL.
  if (!memchr(pool + offset, 0, TEXT_POOL_SIZE - offset)) return "";
  return pool + offset;
}

char Conversion_Class(char conversion, const char* length) {
  switch (conversion) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
      if (!strcmp(length, "") || !strcmp(length, "h") || !strcmp(length, "hh")) return 'i';
      if (!strcmp(length, "l")) return conversion == 'c' ? 0 : 'l';
      if (!strcmp(length, "ll") || !strcmp(length, "j") || !strcmp(length, "q")) return 'L';
      if (!strcmp(length, "z") || !strcmp(length, "t")) return 'z';
      return 0;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      if (!strcmp(length, "")) return 'f';
      if (!strcmp(length, "L")) return 'F';
      return 0;
    case 's':
      return strcmp(length, "") ? 0 : 's';
    case 'p':
      return strcmp(length, "") ? 0 : 'p';
    default:
      return 0;  // %n, %C, %S and everything unknown
  }
}

// A %n conversion anywhere, however written; texts that no caller formats
// may carry a lone "%" (a unit sign, "100%"), but never this.
bool Has_Percent_N(const char* text) {
  for (const char* p = text; (p = strchr(p, '%')) != nullptr;) {
    p++;
    if (*p == '%') {
      p++;
      continue;
    }
    while (*p && strchr("-+ #0'I123456789.*$hlLqjzt", *p)) p++;
    if (*p == 'n') return true;
  }
  return false;
}

// Skips the digits of a width or precision. A text may not pad beyond the
// largest field its callers format into: one huge width costs seconds of CPU.
bool Field_Size(const char** p) {
  unsigned value = 0;
  for (; **p >= '0' && **p <= '9'; ++*p) {
    value = value * 10 + static_cast<unsigned>(**p - '0');
    if (value > TEXT_FIELD_MAX) return false;
  }
  return true;
}

bool Is_Prefix(const char* have, int have_count, const char* allowed, int allowed_count) {
  return have_count <= allowed_count && memcmp(have, allowed, have_count) == 0;
}

}  // namespace

const char* Get_Text(int number) {
  if (!shared_segment) return "";
  return Lookup(shared_segment->text_offsets, shared_segment->text_pool, number);
}

const char* Get_File_Text(const uint8_t* image, int number) {
  return Lookup(reinterpret_cast<const uint16_t*>(image + TEXT_MARKER_SIZE),
                reinterpret_cast<const char*>(image + TEXT_MARKER_SIZE + 2 * TEXT_COUNT), number);
}

const TextUse* Find_Text_Use(int number) {
  // A file check asks for every one of the 3072 numbers: an index made once
  // instead of a walk of the registry each time.
  static int16_t use_of[TEXT_COUNT];
  static bool indexed;
  if (!indexed) {
    for (int n = 0; n < TEXT_COUNT; n++) use_of[n] = -1;
    for (int i = text_use_count - 1; i >= 0; i--) {
      int n = text_uses[i].number;
      if (n >= 0 && n < TEXT_COUNT) use_of[n] = static_cast<int16_t>(i);
    }
    indexed = true;
  }
  if (number < 0 || number >= TEXT_COUNT || use_of[number] < 0) return nullptr;
  return &text_uses[use_of[number]];
}

int Parse_Conversions(const char* format, char* classes, int max) {
  int count = 0;
  auto add = [&](char c) {
    if (count >= max) return false;
    classes[count++] = c;
    return true;
  };
  for (const char* p = format; *p; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    if (*p == 'm') continue;  // glibc: strerror(errno), takes no argument
    while (*p && strchr("-+ #0'I", *p)) p++;
    if (*p == '*') {
      if (!add('i')) return -1;
      p++;
    } else if (!Field_Size(&p)) {
      return -1;
    }
    if (*p == '$') return -1;
    if (*p == '.') {
      p++;
      if (*p == '*') {
        if (!add('i')) return -1;
        p++;
      } else if (!Field_Size(&p)) {
        return -1;
      }
    }
    char length[3] = {};
    int n = 0;
    while (*p && strchr("hlLqjzt", *p) && n < 2) length[n++] = *p++;
    if (!*p) return -1;
    char c = Conversion_Class(*p, length);
    if (!c || !add(c)) return -1;
  }
  return count;
}

TextFileFault Check_Text_File(const uint8_t* image, uint32_t size, int* bad_number) {
  *bad_number = -1;
  if (size != TEXT_FILE_SIZE) return TEXT_FILE_BAD_SIZE;
  if (memcmp(image, TEXT_MARKER, TEXT_MARKER_SIZE) != 0) return TEXT_FILE_BAD_MARKER;
  const uint8_t* offsets = image + TEXT_MARKER_SIZE;
  const char* pool = reinterpret_cast<const char*>(offsets + 2 * TEXT_COUNT);
  // Every text ends at or before the pool's last NUL.
  int last_nul = TEXT_POOL_SIZE - 1;
  while (last_nul >= 0 && pool[last_nul] != 0) last_nul--;
  for (int i = 0; i < TEXT_COUNT; i++) {
    uint16_t offset = static_cast<uint16_t>(offsets[2 * i] | offsets[2 * i + 1] << 8);
    *bad_number = i;
    if (offset >= TEXT_POOL_SIZE) return TEXT_FILE_BAD_OFFSET;
    if (static_cast<int>(offset) > last_nul) return TEXT_FILE_UNTERMINATED;
    const char* text = pool + offset;
    if (Has_Percent_N(text)) return TEXT_FILE_BAD_CONVERSION;
    const TextUse* use = Find_Text_Use(i);
    if (!use) continue;
    char have[16];
    int have_count = Parse_Conversions(text, have, sizeof have);
    if (have_count < 0) return TEXT_FILE_BAD_CONVERSION;
    char allowed[16];
    int allowed_count = Parse_Conversions(use->conversions, allowed, sizeof allowed);
    if (!Is_Prefix(have, have_count, allowed, allowed_count)) return TEXT_FILE_BAD_CONVERSION;
  }
  *bad_number = -1;
  return TEXT_FILE_OK;
}

const char* Text_File_Fault_Name(TextFileFault fault) {
  switch (fault) {
    case TEXT_FILE_OK: return "ok";
    case TEXT_FILE_BAD_SIZE: return "size";
    case TEXT_FILE_BAD_MARKER: return "marker";
    case TEXT_FILE_BAD_OFFSET: return "offset";
    case TEXT_FILE_UNTERMINATED: return "no NUL";
    case TEXT_FILE_BAD_CONVERSION: return "conversion";
  }
  return "?";
}
