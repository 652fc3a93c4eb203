// Network settings whose change reconfigures an outside service. The pages
// only edit the record; the daemon notices the new value on its next pass.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/records/language.h"
#include "daemon/services/net_services.h"
#include "daemon/main/request_steps.h"
#include "daemon/base/shared_copy.h"
#include "daemon/services/system_password.h"
#include "daemon/services/web_server_conf.h"
#include "daemon/services/xinetd_services.h"
#include "daemon/records/event_log.h"

namespace {

enum WatchKind : uint8_t {
  WATCH_VALUE,  // bytes compared as they are
  WATCH_TEXT,   // a text compared up to its NUL or its room
  WATCH_BIT0,   // only bit 0 of the byte
};

// password_sync bytes of slot 2: the outside program says which password it changed.
enum PasswordSync : uint8_t {
  SYNC_ADMIN = 0,
  SYNC_NRV = 1,
  SYNC_WEB = 2,
};
constexpr uint8_t SLOT_PASSWORD_SYNC = 2;

constexpr size_t WATCH_ROOM = sizeof(NetConfig::admin_password);

struct WatchedSetting {
  RegionId region;
  uint16_t offset;
  uint8_t width;
  WatchKind kind;
  uint8_t seen_at_start;  // 0: starts as never seen (0, empty), so its first value acts
  void (*action)(const char* value);
};

// A text setting as a terminated string, however full its room.
struct SettingText {
  char text[WATCH_ROOM + 1];
};

SettingText Text_Of(const char* field, size_t room) {
  SettingText t;
  Copy_Field(t.text, sizeof t.text, field, room);
  return t;
}

// The outside program marks a password it changed; only then is it applied.
bool Take_Password_Sync(PasswordSync which) {
  uint8_t* sync = &shared_segment->client_slots[SLOT_PASSWORD_SYNC].password_sync[which];
  return Shm_Swap_Byte_If(sync, 1, 0);
}

void Wipe(SettingText& t) { explicit_bzero(t.text, sizeof t.text); }

void Telnet_Changed(const char*) { Write_Telnet_Service(); }
void Ftp_Changed(const char*) { Write_Ftp_Service(); }
void Nrv_Password_Changed(const char* field) {
  if (!Take_Password_Sync(SYNC_NRV)) return;
  SettingText t = Text_Of(field, sizeof(NetConfig::nrv_password));
  Set_System_Password("nrv", t.text, 1);
  Wipe(t);
}
void Admin_Password_Changed(const char* field) {
  if (!Take_Password_Sync(SYNC_ADMIN)) return;
  SettingText t = Text_Of(field, sizeof(NetConfig::admin_password));
  Set_System_Password("admin", t.text, 1);
  Wipe(t);
}
void Web_Password_Changed(const char* field) {
  if (!Take_Password_Sync(SYNC_WEB)) return;
  SettingText t = Text_Of(field, sizeof(NetConfig::web_password));
  Set_Web_Password(t.text);
  Wipe(t);
}
void Port_Changed(const char*) { Write_Web_Server_Conf(); }
void Ssl_Changed(const char*) {
  Write_Web_Server_Conf();
  const NetConfig& net = nrv_work.net_config;
  char text[EVENT_TEXT_SIZE + 1];
  if (net.ssl) {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_SSL_ON), "i", static_cast<int>(net.https_port));
  } else {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_SSL_OFF), "i", static_cast<int>(net.http_port));
  }
  Add_Event(text, 1);
}
void Dhcp_Changed(const char*) { Dhcp_Flag_File(1); }
void Ethernet_Mode_Changed(const char*) { Set_Ethernet_Mode(0); }
void Language_Changed(const char*) {
  Load_Text_Table();
  char text[EVENT_TEXT_SIZE + 1];
  Format_Text(text, sizeof text, Get_Text(TEXT_EV_LANGUAGE), "s", Get_Text(TEXT_LANGUAGE_NAME));
  Add_Event(text, 1);
}

#define NET_SETTING(field, kind, at_start, action) \
  { REGION_NET_CONFIG, offsetof(NetConfig, field), sizeof(NetConfig::field), kind, at_start, action }

const WatchedSetting watched_settings[] = {
    NET_SETTING(telnet_enabled, WATCH_VALUE, 1, Telnet_Changed),
    NET_SETTING(ftp_enabled, WATCH_VALUE, 1, Ftp_Changed),
    NET_SETTING(nrv_password, WATCH_TEXT, 0, Nrv_Password_Changed),
    NET_SETTING(admin_password, WATCH_TEXT, 0, Admin_Password_Changed),
    NET_SETTING(web_password, WATCH_TEXT, 0, Web_Password_Changed),
    NET_SETTING(http_port, WATCH_VALUE, 1, Port_Changed),
    NET_SETTING(https_port, WATCH_VALUE, 1, Port_Changed),
    NET_SETTING(ssl, WATCH_VALUE, 1, Ssl_Changed),
    NET_SETTING(dhcp, WATCH_VALUE, 0, Dhcp_Changed),
    NET_SETTING(ethernet_mode, WATCH_VALUE, 1, Ethernet_Mode_Changed),
    {REGION_GENERAL_SETTINGS, offsetof(GeneralSettings, option_bits), 1, WATCH_BIT0, 1, Language_Changed},
};

#undef NET_SETTING

constexpr int WATCHED_COUNT = sizeof watched_settings / sizeof watched_settings[0];

// What each setting held when last seen.
uint8_t remembered[WATCHED_COUNT][WATCH_ROOM];

const uint8_t* Field_Of(const WatchedSetting& w) { return Region_Ptr(&nrv_work, w.region) + w.offset; }

bool Differs(const WatchedSetting& w, const uint8_t* field, const uint8_t* seen) {
  switch (w.kind) {
    case WATCH_TEXT:
      return strncmp(reinterpret_cast<const char*>(field), reinterpret_cast<const char*>(seen), w.width) != 0;
    case WATCH_BIT0:
      return ((field[0] ^ seen[0]) & 1) != 0;
    case WATCH_VALUE:
    default:
      return memcmp(field, seen, w.width) != 0;
  }
}

}  // namespace

void Remember_Watched_Settings() {
  for (int i = 0; i < WATCHED_COUNT; i++) {
    const WatchedSetting& w = watched_settings[i];
    if (w.seen_at_start) {
      memcpy(remembered[i], Field_Of(w), w.width);
    } else {
      memset(remembered[i], 0, sizeof remembered[i]);
    }
  }
}

void Check_Watched_Settings() {
  for (int i = 0; i < WATCHED_COUNT; i++) {
    const WatchedSetting& w = watched_settings[i];
    const uint8_t* field = Field_Of(w);
    if (!Differs(w, field, remembered[i])) continue;
    // Remembered even when the action does nothing (a password without its sync byte).
    memcpy(remembered[i], field, w.width);
    w.action(reinterpret_cast<const char*>(field));
  }
}
