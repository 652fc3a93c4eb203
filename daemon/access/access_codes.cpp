#include "daemon/access/access_codes.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "common/shm.h"
#include "daemon/access/access_placeholders.h"
#include "daemon/core/shared_copy.h"

namespace {

constexpr const char* CODE_LIST = "/home/nrv/upload/access.nrv";
constexpr long UNKNOWN_CARD_LOG_LIMIT = 9999;

void Set_List_Present(uint8_t present) {
  uint8_t& field = nrv_work.system_state.access_file_present;
  if (field == present) return;
  field = present;
  state_dirty = 1;
}

bool Card_Mode() { return nrv_work.system_state.kaba_mpr || nrv_work.system_state.feig_rfid; }

char* Card_Key() { return shared_segment->client_slots[SLOT_SERLINE].card_key; }

// The key as serline left it; its 40 bytes need not end in NUL.
void Take_Card_Key(char (&key)[41]) {
  memcpy(key, Card_Key(), 40);
  key[40] = 0;
}

// The number the leading blanks and digits of n characters give, as atoi.
long Leading_Number(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) i++;
  long value = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; i++) value = value * 10 + (p[i] - '0');
  return value;
}

}  // namespace

int Code_Text_Matches(const char* text, size_t width, int value) {
  size_t len = strnlen(text, width);
  // Factory defaults leave a door's codes empty when none was given.
  bool any_digit = false;
  for (size_t i = 0; i < len; i++) any_digit = any_digit || (text[i] >= '0' && text[i] <= '9');
  if (!any_digit) return 0;
  if (const char* dash = static_cast<const char*>(memchr(text, '-', len))) {
    size_t before = static_cast<size_t>(dash - text);
    size_t after = len - before - 1;
    long low = Leading_Number(text, before);
    long high = Leading_Number(dash + 1, after < 4 ? after : 4);
    if (low > high) std::swap(low, high);
    return value >= low && value <= high;
  }
  const char* split = static_cast<const char*>(memchr(text, ';', len));
  if (!split) split = static_cast<const char*>(memchr(text, ',', len));
  if (split) {
    size_t before = static_cast<size_t>(split - text);
    auto first = static_cast<uint16_t>(Leading_Number(text, before));
    auto second = static_cast<uint16_t>(Leading_Number(split + 1, len - before - 1));
    return value == first || value == second;
  }
  return value == Leading_Number(text, len);
}

void Log_Unknown_Card() {
  char key[41];
  Take_Card_Key(key);
  char when[30];
  time_t t = time(nullptr);
  struct tm local;
  localtime_r(&t, &local);
  strftime(when, sizeof when, "%Y.%m.%d / %H:%M:%S", &local);
  const char* path = nrv_work.system_state.feig_rfid == 1 ? "/home/nrv/upload/unknown.codes"
                                                          : "/home/nrv/upload/kaba.codes";
  FILE* f = fopen(path, "a");
  if (!f) return;
  fseek(f, 0, SEEK_END);
  if (ftell(f) <= UNKNOWN_CARD_LOG_LIMIT) fprintf(f, "'%s','0000' @ %s\r\n", key, when);
  fclose(f);
}

uint8_t Check_Access_Code(uint8_t unit, uint8_t reader_slot, uint8_t probe) {
  // Entered codes and card keys are checked by the door control's own module.
  if (probe != 1) return ACCESS_NO_MATCH;
  FILE* f = fopen(CODE_LIST, "r");
  if (!f) {
    Set_List_Present(0);
    return Check_Builtin_Codes(unit, reader_slot);
  }
  Set_List_Present(1);
  fclose(f);
  if (Card_Mode() && Card_Key()[0]) {
    Log_Unknown_Card();
    for (int u = 0; u < UNIT_COUNT; u++) {
      if (Door_Has_Sensors(static_cast<uint8_t>(u), 0)) nrv_work.unit_status[u].sensor_state[ACCESS_READER_DOOR_1] = 7;
      if (Door_Has_Sensors(static_cast<uint8_t>(u), 1)) nrv_work.unit_status[u].sensor_state[ACCESS_READER_DOOR_2] = 7;
    }
  }
  if (Card_Mode()) memset(Card_Key(), 0, sizeof shared_segment->client_slots[0].card_key);
  return ACCESS_NO_MATCH;
}

void Check_Access_Code_Ec(uint8_t unit, uint8_t reader_slot, uint8_t probe) {
  if (probe != 1) return;
  FILE* f = fopen(CODE_LIST, "r");
  if (f) fclose(f);
  Set_List_Present(f ? 1 : 0);
  if (unit < UNIT_COUNT && reader_slot < UNIT_SENSORS) nrv_work.unit_status[unit].sensor_value[reader_slot] = 255;
}
