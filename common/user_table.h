// UserTable: the administrator and the 16 web users with their rights words
// (region user_table, body of NRV.PWD). User s (1..16) uses index s-1.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int WEB_USERS = 16;

#pragma pack(push, 1)
struct UserTable {
  uint8_t changed;                   // set by the status pages when they wrote it back
  char admin_name[21];
  char admin_salt[8];                // MD5-crypt salt, without "$1$"
  char admin_hash[12];               // first 12 of the 22 hash characters
  uint8_t reserved_42[2];
  int32_t admin_timeout;             // session time-out in seconds
  char user_name[WEB_USERS][21];
  uint8_t user_password[WEB_USERS][21];  // salt[8], hash[12], one byte
  uint32_t unit_rights[WEB_USERS];   // byte u holds the rights of unit u
  uint32_t own_rights[WEB_USERS];    // pages of the processing unit itself
  uint32_t rights[WEB_USERS][4];
  uint8_t reserved_1104[384];
  int32_t user_timeout[WEB_USERS];   // session time-out in seconds; 0 or less: never
};
#pragma pack(pop)

static_assert(sizeof(UserTable) == 1552);
static_assert(offsetof(UserTable, admin_name) == 1);
static_assert(offsetof(UserTable, admin_salt) == 22);
static_assert(offsetof(UserTable, admin_hash) == 30);
static_assert(offsetof(UserTable, admin_timeout) == 44);
static_assert(offsetof(UserTable, user_name) == 48);
static_assert(offsetof(UserTable, user_password) == 384);
static_assert(offsetof(UserTable, unit_rights) == 720);
static_assert(offsetof(UserTable, own_rights) == 784);
static_assert(offsetof(UserTable, rights) == 848);
static_assert(offsetof(UserTable, user_timeout) == 1488);
