#include "busd/wl_config.h"

#include <cstdio>
#include <cstring>

#include "busd/bus_line.h"

uint16_t wl_config_countdown;
uint8_t wl_config_unit = 255;

namespace {

constexpr uint16_t WL_CONFIG_PERIOD = 1500;
constexpr int WL_CONFIG_MAX_LINES = 99;
constexpr int WL_CONFIG_LINE_SIZE = 64;
constexpr int WL_CONFIG_PART = 24;  // characters kept of a key or a value
constexpr int WL_CONFIG_SLOTS = 16;

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// A decimal conversion as people write the file: blanks before the number
// and a sign are read, what follows the digits ends it. False when there is
// no digit or more than 9 (the number would not fit).
bool Read_Decimal(const char* text, long* value) {
  while (*text == ' ') text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  long v = 0;
  int digits = 0;
  while (Is_Digit(text[digits]) && digits < 9) v = v * 10 + (text[digits++] - '0');
  if (digits == 0 || Is_Digit(text[digits])) return false;
  *value = negative ? -v : v;
  return true;
}

// The slot number after a key word, 0..15, else -1.
int Slot_After(const char* key, size_t word) {
  long s = 0;
  return Read_Decimal(key + word, &s) && s >= 1 && s <= WL_CONFIG_SLOTS ? static_cast<int>(s - 1) : -1;
}

bool Starts_With(const char* text, const char* word) { return strncmp(text, word, strlen(word)) == 0; }

// Splits a line at "=" into key and value; only 0x20..0x7F count, and the
// scan ends when a part is full.
void Split_Line(const char* line, char (&key)[WL_CONFIG_PART + 1], char (&value)[WL_CONFIG_PART + 1]) {
  memset(key, 0, sizeof key);
  memset(value, 0, sizeof value);
  char* part = key;
  int n = 0;
  for (const char* p = line; *p != '\0'; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '=' && part == key) {
      part = value;
      n = 0;
      continue;
    }
    if (c < 0x20 || c > 0x7F) continue;
    part[n++] = static_cast<char>(c);
    if (n == WL_CONFIG_PART) break;
  }
}

}  // namespace

void Wl_Config_Line(int, const char* key, const char* value) {
  if (Starts_With(key, "[Unit") && key[6] == ']') {
    int n = key[5] - '1';
    wl_config_unit = n >= 0 && n < LINE_COUNT ? static_cast<uint8_t>(n) : 255;
    return;
  }
  if (wl_config_unit >= LINE_COUNT) return;
  BusLine& b = Unitbus[wl_config_unit];
  struct Setting {
    const char* word;
    uint8_t* slots;
  };
  const Setting numbers[] = {{"MeasCycle", b.meas_cycle}, {"LiveCheck", b.live_check}};
  for (const Setting& k : numbers) {
    if (!Starts_With(key, k.word)) continue;
    int slot = Slot_After(key, strlen(k.word));
    long v = 0;
    if (slot >= 0 && Read_Decimal(value, &v)) k.slots[slot] = static_cast<uint8_t>(v & 0xFF);
    return;
  }
  if (Starts_With(key, "SensorType")) {
    int slot = Slot_After(key, strlen("SensorType"));
    if (slot < 0) return;
    if (Starts_With(value, "NO")) b.contact_type[slot] = 'h';
    else if (Starts_With(value, "NC")) b.contact_type[slot] = 'i';
  }
}

bool Wl_Config_Read(const char* path) {
  FILE* f = fopen(path, "r");
  if (f == nullptr) return false;
  char line[WL_CONFIG_LINE_SIZE];
  char key[WL_CONFIG_PART + 1];
  char value[WL_CONFIG_PART + 1];
  for (int n = 0; n < WL_CONFIG_MAX_LINES && fgets(line, sizeof line, f) != nullptr; n++) {
    if (line[0] == '#' || line[0] == ';') continue;
    Split_Line(line, key, value);
    Wl_Config_Line(n, key, value);
  }
  fclose(f);
  return true;
}

void Wl_Config_Tick() {
  if (wl_config_countdown != 0) {
    wl_config_countdown--;
    return;
  }
  wl_config_countdown = WL_CONFIG_PERIOD;
  Wl_Config_Read(WL_CONFIG_PATH);
}

void Unit_Reset_Hook(int) {}
