// The card-user file "/home/nrv/upload/CcUsers" (option access_vud): lines
// "first,second,user,key"; a card key whose part from its ninth character
// (13 characters) equals a line's key opens every access door.
#include <cstdio>
#include <cstring>

#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/access_doors.h"
#include "daemon/access/access_logs.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr const char* CARD_USERS = "/home/nrv/upload/CcUsers";
constexpr const char* CARD_USER_LOG = "/home/nrv/upload/CcUser.log";
constexpr long CARD_USER_LOG_LIMIT = 14999;
constexpr int CARD_USER_LINES = 249;
constexpr size_t KEY_START = 8;
constexpr size_t KEY_PART = 13;

struct CardUser {
  char first[51];
  char second[51];
  char user[11];
  char key[21];
};

void Copy_Field(char* out, size_t room, const char* from, size_t len) {
  if (len > room - 1) len = room - 1;
  memcpy(out, from, len);
  out[len] = 0;
}

// Splits a line into its four fields (each cut to its width); a fifth
// field and the line end are not kept.
void Split_Line(const char* line, CardUser* out) {
  *out = {};
  char* fields[] = {out->first, out->second, out->user, out->key};
  const size_t rooms[] = {sizeof out->first, sizeof out->second, sizeof out->user, sizeof out->key};
  const char* p = line;
  for (int f = 0; f < 4; f++) {
    const size_t len = strcspn(p, ",\r\n");
    Copy_Field(fields[f], rooms[f], p, len);
    if (p[len] != ',') return;
    p += len + 1;
  }
}

int64_t User_Number(const char* text) {
  int64_t n = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++) n = n * 10 + (*p - '0');
  return n;
}

void Grant_All_Doors(int64_t user) {
  for (uint8_t u = 0; u < UNIT_COUNT; u++) {
    if (nrv_work.unit_config[u].unit_type != UNIT_TYPE_ACCESS) continue;
    for (uint8_t d = 0; d < 2; d++) {
      if (!Door_Has_Sensors(u, d)) continue;
      Request_Door_Open(u, d);
      Set_Door_User(u, d, user);
      Raise_Door_Event(u, d);
    }
  }
}

}  // namespace

uint8_t Check_Card_User() {
  FILE* f = fopen(CARD_USERS, "re");
  if (!f) {
    Set_Access_List_Present(0);
    return ACCESS_NO_MATCH;
  }
  char key[CARD_KEY_ROOM];
  Take_Card_Key(key);
  // A key of eight characters or fewer has no part to compare.
  char part[KEY_PART + 1] = "";
  if (strlen(key) > KEY_START) Copy_Field(part, sizeof part, key + KEY_START, strnlen(key + KEY_START, KEY_PART));
  char line[200];
  int lines = 0;
  bool matched = false;
  CardUser entry;
  while (lines < CARD_USER_LINES && fgets(line, sizeof line, f)) {
    lines++;
    Set_Access_List_Present(1);
    if (line[0] == '#' || line[0] == ';') continue;
    Split_Line(line, &entry);
    // A line without a card key opens nothing.
    if (entry.key[0] && part[0] && strcmp(entry.key, part) == 0) {
      matched = true;
      break;
    }
  }
  if (lines == 0) Set_Access_List_Present(0);
  fclose(f);
  char when[30];
  Access_Log_Time(when, sizeof when, false);
  char text[300];
  if (matched) {
    Grant_All_Doors(User_Number(entry.user));
    char first[51], second[51], user[11];
    Printable_Copy(first, sizeof first, entry.first);
    Printable_Copy(second, sizeof second, entry.second);
    Printable_Copy(user, sizeof user, entry.user);
    snprintf(text, sizeof text, "%s Access granted for %s %s (%s)\n\r", when, second, first, user);
  } else {
    Deny_All_Readers();
    char shown[KEY_PART + 1];
    Printable_Copy(shown, sizeof shown, part);
    snprintf(text, sizeof text, "%s Access denied for card key '%s'\n\r", when, shown);
  }
  Append_Access_Log(CARD_USER_LOG, CARD_USER_LOG_LIMIT, text);
  Clear_Card_Key();
  return matched ? 0 : ACCESS_NO_MATCH;
}
