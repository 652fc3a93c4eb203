// Factory defaults: the passwords, door codes and names a record gets when it
// is set to its defaults. They live in one text file beside the daemon, so no
// program holds a password or a code; what the file lacks stays unset.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr char FACTORY_DEFAULTS_PATH[] = "/home/hb2/factory.defaults";
constexpr size_t FACTORY_KEY_MAX = 31;
constexpr size_t FACTORY_VALUE_MAX = 63;
constexpr int FACTORY_ENTRIES = 32;
constexpr size_t FACTORY_FILE_MAX = 8192;

struct FactoryEntry {
  char key[FACTORY_KEY_MAX + 1];
  char value[FACTORY_VALUE_MAX + 1];
  uint8_t repeated;  // given more than once: counts as not given
};

struct FactoryDefaults {
  int count;
  FactoryEntry entry[FACTORY_ENTRIES];
};

// Parses the "key=value" lines of text (size bytes, NULs included) into out.
// Returns the number of refused lines; with report, each is named on the
// console by its line number.
int Parse_Factory_Defaults(const char* text, size_t size, FactoryDefaults* out, bool report);

// Reads FACTORY_DEFAULTS_PATH into out: 1 when read, 0 when it is missing or
// too large (out is then empty). Console lines for the file and refused lines.
int Load_Factory_Defaults(FactoryDefaults* out);

// The value of key, or null when it was not given (or given twice).
const char* Factory_Value(const FactoryDefaults& defaults, const char* key);

// One value straight from the file: 1 when found and it fits in size
// (NUL included), else 0 and out empty.
int Read_Factory_Default(const char* key, char* out, size_t size);

// "Factory default '<key>' unset" on the console, for a value a caller
// could not take.
void Report_Factory_Unset(const char* key);
