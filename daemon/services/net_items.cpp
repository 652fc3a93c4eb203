/*
 * Maps each net.cfg item number to a field of NetConfig by offset and width, and applies one text
 * value at a time to nrv_work.net_config by the item's kind. Apply_Net_Item finds the entry,
 * checks the text with Net_Text_Allowed or parses a number, then writes through Put_Text or
 * Put_Value. The two hash items skip the record and go to the system password store.
 * Sanitise_Net_Config walks the same table, plus other_texts, to terminate texts and reset
 * out-of-range numbers in a record read from disk. Net_Text_Allowed also checks the factory
 * values.
 */
#include "daemon/services/net_items.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_format.h"
#include "daemon/services/net_services.h"
#include "daemon/services/setting_checks.h"
#include "daemon/services/system_password.h"
#include "daemon/base/shared_copy.h"

namespace {

// Each macro builds one NetItem whose offset and width come from the NetConfig member, so the
// table follows the struct's layout without hand counts. TEXT sets a character limit, RANGE a
// maximum, and VALUE neither.
#define TEXT(n, kind, field, limit) \
  { n, kind, offsetof(NetConfig, field), sizeof(NetConfig::field), limit, 0 }
#define VALUE(n, kind, field) \
  { n, kind, offsetof(NetConfig, field), sizeof(NetConfig::field), 0, 0 }
#define RANGE(n, field, max) \
  { n, ITEM_RANGE, offsetof(NetConfig, field), sizeof(NetConfig::field), 0, max }
// AT and TEXT_AT address element i of an array member. For AT(303, ITEM_QUAD, trap_address, 1),
// the offset is that of trap_address plus one element's size, and the width is one element.
#define AT(n, kind, field, i) \
  { n, kind, static_cast<uint16_t>(offsetof(NetConfig, field) + i * sizeof(NetConfig::field[0])), \
    sizeof(NetConfig::field[0]), 0, 0 }
#define TEXT_AT(n, kind, field, i, limit) \
  { n, kind, static_cast<uint16_t>(offsetof(NetConfig, field) + i * sizeof(NetConfig::field[0])), \
    sizeof(NetConfig::field[0]), limit, 0 }

}  // namespace

// Items 604 and 605 carry offset and width 0 because they name no record field. ITEM_HASH is
// neither a text nor a ranged kind, so neither Sanitise_Net_Config nor Apply_Net_Item reads a
// field for them.
const NetItem net_items[] = {
    TEXT(101, ITEM_ADDRESS, ip_address, 16),
    TEXT(102, ITEM_ADDRESS, netmask, 16),
    TEXT(103, ITEM_ADDRESS, gateway, 16),
    VALUE(104, ITEM_FLAG, dhcp),
    RANGE(105, ethernet_mode, 4),
    TEXT(201, ITEM_PLAIN, unit_name, 41),
    TEXT(202, ITEM_PLAIN, contact, 41),
    TEXT(203, ITEM_PLAIN, location, 41),
    TEXT(204, ITEM_NAME, read_community, 21),
    TEXT(205, ITEM_NAME, write_community, 21),
    TEXT(206, ITEM_NAME, trap_community, 21),
    VALUE(207, ITEM_FLAG, auth_traps),
    RANGE(208, snmp_version, 2),
    TEXT(209, ITEM_NAME, snmp_user, 21),
    TEXT(210, ITEM_PASSWORD, snmp_password, 21),
    AT(301, ITEM_QUAD, trap_address, 0),
    AT(302, ITEM_FLAG, trap_enabled, 0),
    AT(303, ITEM_QUAD, trap_address, 1),
    AT(304, ITEM_FLAG, trap_enabled, 1),
    AT(305, ITEM_QUAD, trap_address, 2),
    AT(306, ITEM_FLAG, trap_enabled, 2),
    AT(307, ITEM_QUAD, trap_address, 3),
    AT(308, ITEM_FLAG, trap_enabled, 3),
    AT(401, ITEM_QUAD, snmp_filter, 0),
    AT(402, ITEM_QUAD, snmp_filter, 1),
    AT(403, ITEM_QUAD, snmp_filter, 2),
    AT(404, ITEM_QUAD, snmp_filter, 3),
    AT(405, ITEM_QUAD, snmp_filter, 4),
    AT(406, ITEM_QUAD, snmp_filter, 5),
    AT(407, ITEM_QUAD, snmp_filter, 6),
    AT(408, ITEM_QUAD, snmp_filter, 7),
    AT(409, ITEM_QUAD, snmp_filter, 8),
    AT(410, ITEM_QUAD, snmp_filter, 9),
    AT(411, ITEM_QUAD, snmp_filter, 10),
    AT(412, ITEM_QUAD, snmp_filter, 11),
    VALUE(501, ITEM_PORT, http_port),
    VALUE(502, ITEM_PORT, https_port),
    VALUE(503, ITEM_FLAG, ssl),
    VALUE(601, ITEM_BYTE, terminal_timeout),
    VALUE(602, ITEM_FLAG, telnet_enabled),
    VALUE(603, ITEM_FLAG, ftp_enabled),
    {604, ITEM_HASH, 0, 0, 0, 0},
    {605, ITEM_HASH, 0, 0, 0, 0},
    VALUE(701, ITEM_FLAG, ntp_enabled),
    RANGE(702, tz_index, 28),
    RANGE(703, ntp_interval, 8760),
    TEXT_AT(704, ITEM_ADDRESS, ntp_server, 0, 16),
    TEXT_AT(705, ITEM_ADDRESS, ntp_server, 1, 16),
    TEXT(706, ITEM_DST, dst_start, 7),
    TEXT(707, ITEM_DST, dst_end, 7),
    VALUE(801, ITEM_FLAG, ppp_dial_in),
    TEXT(802, ITEM_ADDRESS, dial_in_local, 16),
    TEXT(803, ITEM_ADDRESS, dial_in_remote, 16),
    TEXT(804, ITEM_PHONE, callback_number, 31),
    TEXT(805, ITEM_NAME, dial_in_user, 21),
    TEXT(806, ITEM_PASSWORD, dial_in_password, 21),
    RANGE(901, modem_type, 2),
    RANGE(902, baud_index, 4),
    TEXT(903, ITEM_DIGITS, msn, 31),
    VALUE(1001, ITEM_FLAG, ppp_dial_out),
    TEXT(1002, ITEM_ADDRESS, dial_out_local, 16),
    TEXT(1003, ITEM_ADDRESS, dial_out_remote, 16),
    TEXT(1004, ITEM_PHONE, dial_out_number, 31),
    TEXT(1005, ITEM_NAME, dial_out_user, 21),
    TEXT(1006, ITEM_PASSWORD, dial_out_password, 21),
    TEXT(1101, ITEM_ADDRESS_OR_EMPTY, smtp_server, 16),
    VALUE(1102, ITEM_FLAG, smtp_auth),
    TEXT(1103, ITEM_NAME, smtp_user, 21),
    TEXT(1104, ITEM_PASSWORD, smtp_password, 21),
    TEXT(1105, ITEM_PLAIN, mail_sender, 41),
    TEXT(1106, ITEM_PLAIN, mail_reply_to, 41),
    VALUE(1107, ITEM_FLAG, mail_unit_messages),
    TEXT_AT(1108, ITEM_PLAIN, mail_recipient, 0, 41),
    TEXT_AT(1109, ITEM_PLAIN, mail_recipient, 1, 41),
    TEXT_AT(1110, ITEM_PLAIN, mail_recipient, 2, 41),
    TEXT_AT(1111, ITEM_PLAIN, mail_recipient, 3, 41),
};

#undef TEXT
#undef VALUE
#undef RANGE
#undef AT
#undef TEXT_AT

const int net_item_count = sizeof net_items / sizeof net_items[0];

namespace {

// Record texts that no item carries, ended inside their field on load.
const struct {
  // Offset and width locate each field, so Sanitise_Net_Config can zero its last byte as it does
  // for text items.
  uint16_t offset;
  uint8_t width;
} other_texts[] = {
    {offsetof(NetConfig, web_user), sizeof(NetConfig::web_user)},
    {offsetof(NetConfig, web_password), sizeof(NetConfig::web_password)},
    {offsetof(NetConfig, boot_mac), sizeof(NetConfig::boot_mac)},
    {offsetof(NetConfig, nrv_password), sizeof(NetConfig::nrv_password)},
    {offsetof(NetConfig, admin_password), sizeof(NetConfig::admin_password)},
    {offsetof(NetConfig, syslog_server[0]), sizeof(NetConfig::syslog_server[0])},
    {offsetof(NetConfig, syslog_server[1]), sizeof(NetConfig::syslog_server[1])},
};

// Relies on every text kind preceding ITEM_PLAIN in NetItemKind and every value kind following it;
// a new text kind must be declared before ITEM_PLAIN.
bool Is_Text_Kind(NetItemKind kind) { return kind <= ITEM_PLAIN; }

// True for an empty text, as no character fails.
bool All_Of(const char* text, bool (*allowed)(unsigned char c)) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (!allowed(*p)) return false;
  return true;
}

bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool Not_Control(unsigned char c) { return c >= 0x20 && c != 0x7F; }
// The alphabet of MD5-crypt salts and hashes: '.', '/', digits and both letter cases.
bool Crypt_Char(unsigned char c) { return c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A decimal number, nothing else: 1 and *value, else 0.
int Parse_Number(const char* text, long* value) {
  // Refused here because strtol would read an empty text as 0, with end at the terminator.
  if (!*text) return 0;
  errno = 0;
  char* end;
  long v = strtol(text, &end, 10);
  // errno catches overflow past long, and a non-null *end rejects trailing text such as "80x".
  // Leading blanks and a sign are still taken by strtol, so "-1" parses and is left to the
  // caller's range check.
  if (errno != 0 || *end != 0) return 0;
  *value = v;
  return 1;
}

// One part of a DST rule: digits up to the separator, within lo..hi.
const char* Dst_Part(const char* p, char separator, int lo, int hi) {
  // A null p from a failed earlier part fails this one too, so Valid_Dst chains the calls without
  // checks.
  if (!p || !Digit(static_cast<unsigned char>(*p))) return nullptr;
  int v = 0;
  int digits = 0;
  while (Digit(static_cast<unsigned char>(*p)) && digits < 3) v = v * 10 + (*p++ - '0'), digits++;
  if (*p != separator || v < lo || v > hi) return nullptr;
  // After the last part, whose separator is 0, p stays on the terminator instead of stepping past
  // it.
  return separator ? p + 1 : p;
}

bool Valid_Dst(const char* text) {
  // Example: "10.5.0" gives month 10 within 1..12, week 5 within 1..5 and day 0 within 0..6, so it
  // passes; "13.1.0" fails at the month.
  const char* p = Dst_Part(text, '.', 1, 12);
  p = Dst_Part(p, '.', 1, 5);
  return Dst_Part(p, 0, 0, 6) != nullptr;
}

bool Valid_Address(const char* text) {
  struct in_addr a;
  // With AF_INET, inet_pton takes only a full dotted quad, returning 1 on success and 0 for bad
  // text.
  return inet_pton(AF_INET, text, &a) == 1;
}

uint8_t* Field(NetConfig& net, const NetItem& item) { return reinterpret_cast<uint8_t*>(&net) + item.offset; }

void Put_Value(NetConfig& net, const NetItem& item, long value) {
  uint8_t* field = Field(net, item);
  // A one-byte field gets the low byte; any other width is written as a 32-bit int, copied
  // bytewise so the field needs no alignment.
  if (item.width == 1) {
    *field = static_cast<uint8_t>(value);
  } else {
    int32_t v = static_cast<int32_t>(value);
    memcpy(field, &v, sizeof v);
  }
}

long Get_Value(const NetConfig& net, const NetItem& item) {
  const uint8_t* field = reinterpret_cast<const uint8_t*>(&net) + item.offset;
  // Read back the way Put_Value writes: a byte, or a 32-bit int for any other width.
  if (item.width == 1) return *field;
  int32_t v;
  memcpy(&v, field, sizeof v);
  return v;
}

// Text of at most the item's limit and the field's room - 1 characters.
void Put_Text(NetConfig& net, const NetItem& item, const char* text) {
  char* field = reinterpret_cast<char*>(Field(net, item));
  // The limit counts characters, so it is used only while it leaves room for the terminator;
  // otherwise the cap is width - 1. With limit 16 and width 16, 15 characters are kept. The memset
  // clears the rest of the field, so a shorter new value leaves no tail of the old one.
  size_t take = strnlen(text, item.limit < item.width ? item.limit : item.width - 1u);
  memcpy(field, text, take);
  memset(field + take, 0, item.width - take);
}

uint16_t Refuse(uint16_t number) {
  // The console line is the only trace of the refusal; the caller gets the item number back.
  printf("net.cfg item %d refused\n\r", number);
  fflush(stdout);
  return number;
}

uint16_t Apply_Hash(uint16_t number, const char* value) {
  // An empty hash is what the export writes for a user it could not read.
  if (!*value) return 0;
  if (!Is_Md5_Crypt_Hash(value)) return Refuse(number);
  // Any hash item other than 604, which in the table is only 605, sets the admin user.
  const char* user = number == 604 ? "nrv" : "admin";
  // A non-zero result from the password store is reported as a refusal of the item.
  return Set_System_Password(user, value, 0) == 0 ? 0 : Refuse(number);
}

}  // namespace

const NetItem* Find_Net_Item(uint16_t number) {
  // Linear search; item numbers are unique in the table, so the first match is the only one.
  for (const NetItem& item : net_items)
    if (item.number == number) return &item;
  return nullptr;
}

int Net_Text_Allowed(NetItemKind kind, const char* text) {
  switch (kind) {
    // An empty address is refused, since inet_pton fails on it; only ITEM_ADDRESS_OR_EMPTY accepts
    // empty.
    case ITEM_ADDRESS: return Valid_Address(text);
    case ITEM_ADDRESS_OR_EMPTY: return !*text || Valid_Address(text);
    // An empty text clears the field; the writers leave its line out.
    case ITEM_NAME: return !*text || Is_User_Text(text);
    case ITEM_PASSWORD: return !*text || Is_Password_Text(text);
    case ITEM_PHONE: return !*text || Is_Phone_Text(text);
    case ITEM_DIGITS: return !*text || Is_Digit_Text(text);
    // Empty is refused too, since Dst_Part needs a digit first.
    case ITEM_DST: return Valid_Dst(text);
    case ITEM_PLAIN: return All_Of(text, Not_Control);
    // Value kinds are not texts, so each of them gives 0.
    default: return 0;
  }
}

int Is_Md5_Crypt_Hash(const char* text) {
  if (strncmp(text, "$1$", 3) != 0) return 0;
  const char* salt = text + 3;
  size_t salt_length = strspn(salt, "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The salt is 1 to 8 characters of the crypt alphabet and must end at a '$'; a longer run passes
  // 8 and fails.
  if (salt_length < 1 || salt_length > 8 || salt[salt_length] != '$') return 0;
  const char* hash = salt + salt_length + 1;
  // The hash part is exactly 22 crypt characters with nothing after them, e.g. "$1$abcd$" followed
  // by 22 such characters.
  return strlen(hash) == 22 && All_Of(hash, Crypt_Char);
}

uint16_t Apply_Net_Item(uint16_t number, const char* value) {
  const NetItem* item = Find_Net_Item(number);
  if (!item) return NET_ITEM_UNKNOWN;
  NetConfig& net = nrv_work.net_config;
  long v = 0;
  // Text kinds are checked and stored before the switch; a refused text leaves the field as it
  // was.
  if (Is_Text_Kind(item->kind)) {
    if (!Net_Text_Allowed(item->kind, value)) return Refuse(number);
    Put_Text(net, *item, value);
    // The gateway, item 103, takes effect at once: the interface is reconfigured and the default
    // route re-added from the record.
    if (number == 103) {
      Configure_Interface();
      Add_Default_Route();
    }
    return 0;
  }
  switch (item->kind) {
    case ITEM_FLAG:
      if (!Parse_Number(value, &v)) return Refuse(number);
      // Any parsed number other than 1, including 2 or -1, stores 0; only unparsable text is
      // refused.
      Put_Value(net, *item, v == 1 ? 1 : 0);
      return 0;
    case ITEM_RANGE:
      if (Parse_Number(value, &v) && v >= 0 && v <= item->max) {
        Put_Value(net, *item, v);
        return 0;
      }
      // Unlike the other kinds, a bad ranged value is not only refused: the field is also set to
      // 0.
      Put_Value(net, *item, 0);
      return Refuse(number);
    case ITEM_PORT:
      if (!Parse_Number(value, &v) || v < 1 || v > 65535) return Refuse(number);
      Put_Value(net, *item, v);
      return 0;
    case ITEM_BYTE:
      if (!Parse_Number(value, &v) || v < 0 || v > 255) return Refuse(number);
      Put_Value(net, *item, v);
      return 0;
    case ITEM_QUAD: {
      struct in_addr a;
      if (inet_pton(AF_INET, value, &a) != 1) return Refuse(number);
      // s_addr is stored as inet_pton produced it, in network byte order.
      memcpy(Field(net, *item), &a.s_addr, sizeof a.s_addr);
      return 0;
    }
    case ITEM_HASH:
      // The hash items change no record field.
      return Apply_Hash(number, value);
    default:
      return NET_ITEM_UNKNOWN;
  }
}

void Sanitise_Net_Config(NetConfig& net) {
  uint8_t* base = reinterpret_cast<uint8_t*>(&net);
  for (const NetItem& item : net_items) {
    // Zeroing the last byte of each text field puts a terminator inside the field, whatever the
    // file held.
    if (Is_Text_Kind(item.kind)) base[item.offset + item.width - 1] = 0;
    if (item.kind == ITEM_RANGE) {
      long v = Get_Value(net, item);
      // A ranged value outside 0..max, such as a tz_index of 40 against a max of 28, becomes 0.
      if (v < 0 || v > item.max) Put_Value(net, item, 0);
    }
  }
  for (const auto& text : other_texts) base[text.offset + text.width - 1] = 0;
}
