/*
 * Parses a text file of "key=value" lines into a fixed table of at most FACTORY_ENTRIES entries.
 * Parse_Factory_Defaults splits the buffer at newlines, and Take_Line checks each line. Empty
 * lines and lines starting with '#' pass, and malformed lines are counted as refused. A key that
 * appears twice keeps its first value but is marked repeated, and Factory_Value then treats it as
 * absent. Read_Factory_Default reloads the whole file on every call.
 */
#include "daemon/records/factory_defaults.h"

#include <cstdio>
#include <cstring>

namespace {

bool Key_Char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }
bool Value_Char(char c) { return c >= 0x20 && c <= 0x7E; }

void Refuse_Line(int line, bool report) {
  if (!report) return;
  printf("'%s' line %d refused\n\r", FACTORY_DEFAULTS_PATH, line);
  fflush(stdout);
}

FactoryEntry* Find(FactoryDefaults* d, const char* key, size_t len) {
  for (int i = 0; i < d->count; i++)
    if (strlen(d->entry[i].key) == len && memcmp(d->entry[i].key, key, len) == 0) return &d->entry[i];
  return nullptr;
}

// One line without its end; false when it is refused.
bool Take_Line(const char* line, size_t len, FactoryDefaults* d) {
  if (len > 0 && line[len - 1] == '\r') len--;
  if (len == 0 || line[0] == '#') return true;
  // Only the first '=' splits the line, so "pin=a=b" gives the key "pin" and the value "a=b".
  const char* eq = static_cast<const char*>(memchr(line, '=', len));
  if (!eq) return false;
  size_t key_len = static_cast<size_t>(eq - line);
  // For "door=1234", len is 9 and eq is at offset 4, which gives key_len 4 and value_len 4.
  size_t value_len = len - key_len - 1;
  if (key_len == 0 || key_len > FACTORY_KEY_MAX || value_len > FACTORY_VALUE_MAX) return false;
  for (size_t i = 0; i < key_len; i++)
    if (!Key_Char(line[i])) return false;
  for (size_t i = 0; i < value_len; i++)
    if (!Value_Char(eq[1 + i])) return false;
  // A repeat is marked even when its value matches the first one.
  if (FactoryEntry* seen = Find(d, line, key_len)) {
    seen->repeated = 1;
    return true;
  }
  // A full table refuses new keys but still marks repeats of keys it already holds.
  if (d->count >= FACTORY_ENTRIES) return false;
  FactoryEntry& e = d->entry[d->count++];
  memcpy(e.key, line, key_len);
  e.key[key_len] = 0;
  memcpy(e.value, eq + 1, value_len);
  e.value[value_len] = 0;
  e.repeated = 0;
  return true;
}

}  // namespace

int Parse_Factory_Defaults(const char* text, size_t size, FactoryDefaults* out, bool report) {
  memset(out, 0, sizeof *out);
  int refused = 0;
  int line_no = 0;
  size_t pos = 0;
  while (pos < size) {
    const char* start = text + pos;
    // The search is bounded by size, so NULs in the text do not end a line, and a last line
    // without a newline runs to the end of the buffer.
    const char* nl = static_cast<const char*>(memchr(start, '\n', size - pos));
    size_t len = nl ? static_cast<size_t>(nl - start) : size - pos;
    pos += len + (nl ? 1 : 0);
    line_no++;
    if (!Take_Line(start, len, out)) {
      refused++;
      Refuse_Line(line_no, report);
    }
  }
  return refused;
}

int Load_Factory_Defaults(FactoryDefaults* out) {
  memset(out, 0, sizeof *out);
  FILE* f = fopen(FACTORY_DEFAULTS_PATH, "rbe");
  if (!f) {
    printf("'%s' Missing\n\r", FACTORY_DEFAULTS_PATH);
    fflush(stdout);
    return 0;
  }
  static char text[FACTORY_FILE_MAX + 1];
  // The buffer holds one byte more than FACTORY_FILE_MAX, so a file that is too long reads as size
  // > FACTORY_FILE_MAX and is rejected.
  size_t size = fread(text, 1, sizeof text, f);
  bool failed = ferror(f) != 0;
  fclose(f);
  if (failed || size > FACTORY_FILE_MAX) {
    printf("'%s' Invalid\n\r", FACTORY_DEFAULTS_PATH);
    fflush(stdout);
    return 0;
  }
  Parse_Factory_Defaults(text, size, out, true);
  return 1;
}

const char* Factory_Value(const FactoryDefaults& defaults, const char* key) {
  // The bound on FACTORY_ENTRIES keeps a count that is too large from indexing past the table.
  for (int i = 0; i < defaults.count && i < FACTORY_ENTRIES; i++) {
    const FactoryEntry& e = defaults.entry[i];
    if (strcmp(e.key, key) == 0) return e.repeated ? nullptr : e.value;
  }
  return nullptr;
}

int Read_Factory_Default(const char* key, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = 0;
  static FactoryDefaults defaults;
  // The result is ignored: a missing file leaves the table empty, so the lookup finds nothing.
  Load_Factory_Defaults(&defaults);
  const char* value = Factory_Value(defaults, key);
  // A value needs strlen + 1 bytes; for example, "1234" does not fit when size is 4.
  if (!value || strlen(value) >= size) return 0;
  memcpy(out, value, strlen(value) + 1);
  return 1;
}

void Report_Factory_Unset(const char* key) {
  printf("Factory default '%s' unset\n\r", key);
  fflush(stdout);
}
