// ClientSlot: the mailbox of one attached program (request bytes, identity,
// event text); Session: one web login.
#pragma once
#include <cstddef>
#include <cstdint>

enum ClientSlotNumber : uint8_t {
  SLOT_DAEMON = 0,   // nrv_main
  SLOT_BUS = 1,      // unitbus
  SLOT_CGI = 3,      // nrvget and nrvstatus
  SLOT_SNMP = 4,     // ./snmpd
  SLOT_SERLINE = 5,  // ./serline
  SLOT_HWINFO = 6,   // the program that fills hardware_info
  CLIENT_SLOT_COUNT = 9,
};

// ClientSlot.net_reload: bit 3 marks the request, bits 0..2 say what to redo.
constexpr uint8_t NET_RELOAD_INTERFACE = 0x03;
constexpr uint8_t NET_RELOAD_ROUTES = 0x04;
constexpr uint8_t NET_RELOAD_REQUEST = 0x08;

// ClientSlot.session_state, written into slot 3 for the web pages.
enum SessionStateCode : uint8_t {
  SESSION_STATE_TIMED_OUT = 3,   // the administrator session timed out
  SESSION_STATE_WRONG_USER = 4,
};

// Session numbers: user i (1..16) has session i-1, the administrator his own.
constexpr int USER_SESSIONS = 16;
constexpr int32_t SESSION_ADMIN = 17;
constexpr size_t SESSION_NAME_SIZE = 15;

// download_progress above this: a firmware download ended (6..8 a rack
// controller's files, 9 any other unit).
constexpr uint8_t DOWNLOAD_ENDED_ABOVE = 5;

#pragma pack(push, 1)
struct ClientSlot {
  uint8_t client_command;
  uint8_t reboot_request;
  char clock_date[10];
  uint8_t reserved_12;
  char clock_time[8];
  uint8_t reserved_21;
  uint8_t clock_set;
  uint8_t net_reload;
  uint8_t access_changed;
  uint8_t combinations_changed;
  uint8_t reserved_26[2];
  int32_t pid;
  uint8_t reserved_32[51];
  uint8_t hwinfo_ready;
  uint8_t reserved_84[2];
  uint8_t changes_published;
  uint8_t reserved_87;
  uint8_t defaults_request;
  uint8_t password_sync[3];       // administrator, nrv system user, web password (slot 2)
  char card_key[40];             // pending unmatched card key (slot 5)
  uint8_t reserved_132;
  uint8_t ping_request;
  char ping_address[17];
  uint8_t session_state;
  uint8_t resend_request;
  uint8_t reserved_153;
  uint8_t tz_request;
  uint8_t modem_request;
  uint8_t modem_files_request;
  uint8_t dialout_request;
  uint8_t reserved_158[2];
  uint32_t build_time;
  char version[10];
  uint8_t users_changed;
  uint8_t snmp_changed;
  uint8_t page_state;
  uint8_t download_progress[4];
  char event_text[200];
  uint8_t clear_history_request;
  uint8_t clear_events_request;
  uint8_t reserved_383[2];
  uint8_t test_request;          // the logic page's test button (slot 3); no reader yet
  uint8_t reserved_386[62];
};

struct Session {
  uint8_t in_use;
  uint8_t reserved_1[3];
  int32_t session_number;
  int32_t last_access;           // Unix seconds, 0: no session
  char user_name[SESSION_NAME_SIZE];  // not terminated when it fills the room
  uint8_t reserved_27;
};
#pragma pack(pop)

static_assert(sizeof(ClientSlot) == 448);
static_assert(offsetof(ClientSlot, client_command) == 0);
static_assert(offsetof(ClientSlot, reboot_request) == 1);
static_assert(offsetof(ClientSlot, clock_date) == 2);
static_assert(offsetof(ClientSlot, clock_time) == 13);
static_assert(offsetof(ClientSlot, clock_set) == 22);
static_assert(offsetof(ClientSlot, net_reload) == 23);
static_assert(offsetof(ClientSlot, access_changed) == 24);
static_assert(offsetof(ClientSlot, combinations_changed) == 25);
static_assert(offsetof(ClientSlot, pid) == 28);
static_assert(offsetof(ClientSlot, hwinfo_ready) == 83);
static_assert(offsetof(ClientSlot, changes_published) == 86);
static_assert(offsetof(ClientSlot, defaults_request) == 88);
static_assert(offsetof(ClientSlot, password_sync) == 89);
static_assert(offsetof(ClientSlot, card_key) == 92);
static_assert(offsetof(ClientSlot, ping_request) == 133);
static_assert(offsetof(ClientSlot, ping_address) == 134);
static_assert(offsetof(ClientSlot, session_state) == 151);
static_assert(offsetof(ClientSlot, resend_request) == 152);
static_assert(offsetof(ClientSlot, tz_request) == 154);
static_assert(offsetof(ClientSlot, modem_request) == 155);
static_assert(offsetof(ClientSlot, modem_files_request) == 156);
static_assert(offsetof(ClientSlot, dialout_request) == 157);
static_assert(offsetof(ClientSlot, build_time) == 160);
static_assert(offsetof(ClientSlot, version) == 164);
static_assert(offsetof(ClientSlot, users_changed) == 174);
static_assert(offsetof(ClientSlot, snmp_changed) == 175);
static_assert(offsetof(ClientSlot, page_state) == 176);
static_assert(offsetof(ClientSlot, download_progress) == 177);
static_assert(offsetof(ClientSlot, event_text) == 181);
static_assert(offsetof(ClientSlot, clear_history_request) == 381);
static_assert(offsetof(ClientSlot, clear_events_request) == 382);
static_assert(offsetof(ClientSlot, test_request) == 385);

static_assert(sizeof(Session) == 28);
static_assert(offsetof(Session, in_use) == 0);
static_assert(offsetof(Session, session_number) == 4);
static_assert(offsetof(Session, last_access) == 8);
static_assert(offsetof(Session, user_name) == 12);
