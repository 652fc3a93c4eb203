#include "daemon/access/access_codes.h"

#include <cstdio>
#include <cstring>
#include <ctime>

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

}  // namespace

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
