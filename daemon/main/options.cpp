#include "daemon/main/options.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "daemon/base/shared_copy.h"

namespace {

constexpr const char* OPTION_FILE = "/home/nrv/upload/options.nrv";
constexpr int MAX_LINES = 99;
constexpr size_t LINE_ROOM = 100;
constexpr size_t KEY_LENGTH = 50;
constexpr size_t VALUE_DIGITS = 20;
constexpr uint8_t EIGHT_EYES_LIMIT = 120;
constexpr size_t OPTION_BYTES = 20;

struct Option {
  const char* key;
  uint16_t offset;  // in SystemState
  uint8_t number;   // of its console line; 0: none
};

#define OPTION(field, number) {#field, offsetof(SystemState, field), number}
const Option options[] = {
    OPTION(display_no_ip, 0),        OPTION(access_eight_eyes, 1), OPTION(kaba_mpr, 2),
    OPTION(code_all_traps, 3),       OPTION(eight_eyes_se, 4),     OPTION(alarmrelay_no_warning, 5),
    OPTION(access_vud, 6),           OPTION(access_ec, 7),         OPTION(zu_zizadore, 8),
    OPTION(qel_ravid, 9),            OPTION(feig_rfid, 10),
};
#undef OPTION

uint8_t* Option_Byte(uint16_t offset) { return reinterpret_cast<uint8_t*>(&nrv_work.system_state) + offset; }

// One line: letters (and the characters between "A" and "z") make the key,
// "=" starts the value, its digits make the value; the rest is ignored.
void Scan_Line(const char* line) {
  char key[KEY_LENGTH + 1] = {};
  size_t key_length = 0;
  size_t digits = 0;
  bool value_mode = false;
  // Past 8 bits only the low byte counts: summing modulo 256 gives it
  // without overflowing on 20 digits.
  uint8_t value = 0;
  for (const char* p = line; *p; p++) {
    const char c = *p;
    if (c >= 'A' && c <= 'z') {
      value_mode = false;
      key[key_length++] = c;
    } else if (c == '=') {
      value_mode = true;
      value = 0;
      digits = 0;
    } else if (value_mode && c >= '0' && c <= '9') {
      value = static_cast<uint8_t>(value * 10 + (c - '0'));
      digits++;
    }
    if (key_length >= KEY_LENGTH || digits >= VALUE_DIGITS) break;
  }
  key[key_length] = '\0';
  Apply_Option(key, value);
}

}  // namespace

void Apply_Option(const char* key, uint8_t value) {
  for (const Option& option : options) {
    if (strcmp(key, option.key) != 0) continue;
    const bool limited = option.offset == offsetof(SystemState, access_eight_eyes) ||
                         option.offset == offsetof(SystemState, eight_eyes_se);
    if (limited && value > EIGHT_EYES_LIMIT) value = EIGHT_EYES_LIMIT;
    *Option_Byte(option.offset) = value;
    // The second code reader uses the first one's handling.
    if (option.offset == offsetof(SystemState, feig_rfid)) nrv_work.system_state.kaba_mpr = value;
    if (option.number) printf("Opt %u [%s = %d]\n", option.number, key, value);
    return;
  }
}

int Read_Option_File() {
  memset(Option_Byte(offsetof(SystemState, display_no_ip)), 0, OPTION_BYTES);
  FILE* file = fopen(OPTION_FILE, "r");
  if (!file) {
    printf("\rNo Options..\n");
    return 0;
  }
  char line[LINE_ROOM];
  for (int n = 0; n < MAX_LINES && fgets(line, sizeof line, file); n++) {
    if (line[0] == '#' || line[0] == ';') continue;
    Scan_Line(line);
  }
  fclose(file);
  state_dirty = 1;
  return 1;
}
