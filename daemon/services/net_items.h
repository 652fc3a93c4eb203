// The items of the network settings record: each field that the net.cfg text
// carries, with its item number, its kind and the rule a new value must pass.
// The import takes values by these rules, the export writes by them, and the
// writers of outside configuration check a field by its kind before it goes
// into a file or onto a command line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/net_config.h"

enum NetItemKind : uint8_t {
  // texts
  ITEM_ADDRESS,           // IPv4 dotted quad
  ITEM_ADDRESS_OR_EMPTY,  // the same, or empty
  ITEM_NAME,              // user or community: printable ASCII, no blank, '"', '\', '#'
  ITEM_PASSWORD,          // printable ASCII, no '"', '\'
  ITEM_PHONE,             // 0-9 * # + , W P T
  ITEM_DIGITS,            // 0-9
  ITEM_DST,               // month.week.day: 1..12, 1..5, 0..6
  ITEM_PLAIN,             // no control characters
  // values
  ITEM_FLAG,              // 1 when the value is 1, else 0
  ITEM_RANGE,             // 0..max; another value is stored as 0 and reported
  ITEM_PORT,              // 1..65535; another value is refused
  ITEM_BYTE,              // 0..255; another value is refused
  ITEM_QUAD,              // 32-bit address from a dotted quad; refused otherwise
  ITEM_HASH,              // MD5-crypt hash of a system user (not in the record)
};

struct NetItem {
  uint16_t number;
  NetItemKind kind;
  uint16_t offset;  // in NetConfig
  uint8_t width;    // bytes of the field
  uint8_t limit;    // texts: characters taken at most; ITEM_RANGE: unused
  uint16_t max;     // ITEM_RANGE: the largest value
};

constexpr uint16_t NET_ITEM_UNKNOWN = 9999;

// The item table in item order, and its length.
extern const NetItem net_items[];
extern const int net_item_count;

// The entry of an item number, or null.
const NetItem* Find_Net_Item(uint16_t number);

// 1 when text passes the rule of a text kind, else 0.
int Net_Text_Allowed(NetItemKind kind, const char* text);

// 1 when text is an MD5-crypt hash "$1$salt$hash" as the password file holds it.
int Is_Md5_Crypt_Hash(const char* text);

// Takes one net.cfg value into the working copy: 0 when taken, the item
// number when refused (console line; the field keeps its value, except a
// number out of range, which becomes 0), NET_ITEM_UNKNOWN for a number
// without a meaning. Item 103 also redoes the interface and the route;
// 604 and 605 set the system password of "nrv" and "admin".
uint16_t Apply_Net_Item(uint16_t number, const char* value);

// Makes a record from a file safe to use: every text ends inside its field
// and every ranged number is inside its range (else 0).
void Sanitise_Net_Config(NetConfig& net);
