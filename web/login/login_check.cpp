/*
 * Finds a login name's slot in the user table and checks a password against that slot's salted
 * hash. Login_Find_Slot gives SESSION_ADMIN for the admin name, 1..WEB_USERS for a user, and 0 for
 * none. Login_Password_Matches takes that slot. Unknown slots, and entries with an all-zero salt
 * or hash, still hash the password once with a fixed salt before failing.
 */
#include "web/login/login_check.h"

#include <cstring>

#include "common/client_slot.h"
#include "common/password_hash.h"

namespace {

constexpr size_t NAME_FIELD = sizeof(UserTable::admin_name);

bool Name_Is(const char* field, const char* name) {
  size_t n = strlen(name);
  // A name that fills the whole field matches with no terminator; a shorter one needs a nul right
  // after it; an empty name never matches.
  return n > 0 && n <= NAME_FIELD && strncmp(field, name, NAME_FIELD) == 0 && (n == NAME_FIELD || field[n] == '\0');
}

bool All_Zero(const char* p, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (p[i]) return false;
  return true;
}

}  // namespace

unsigned Login_Find_Slot(const UserTable& users, const char* name) {
  if (Name_Is(users.admin_name, name)) return SESSION_ADMIN;
  for (int s = 0; s < WEB_USERS; s++)
    if (Name_Is(users.user_name[s], name)) return static_cast<unsigned>(s + 1);
  return 0;
}

bool Login_Password_Matches(const UserTable& users, unsigned slot, const char* password) {
  static const char unknown_salt[PASSWORD_SALT] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  static const char unknown_hash[PASSWORD_HASH] = {};
  const char* salt = unknown_salt;
  const char* stored = unknown_hash;
  if (slot == static_cast<unsigned>(SESSION_ADMIN)) {
    salt = users.admin_salt;
    stored = users.admin_hash;
  } else if (slot >= 1 && slot <= WEB_USERS) {
    // A user entry holds the salt followed by the hash.
    salt = reinterpret_cast<const char*>(users.user_password[slot - 1]);
    stored = salt + PASSWORD_SALT;
  }
  bool usable = slot != 0 && !All_Zero(salt, PASSWORD_SALT) && !All_Zero(stored, PASSWORD_HASH);
  char setting[3 + PASSWORD_SALT + 2] = "$1$";
  memcpy(setting + 3, usable ? salt : unknown_salt, PASSWORD_SALT);
  setting[3 + PASSWORD_SALT] = '$';
  setting[4 + PASSWORD_SALT] = '\0';
  char got_salt[PASSWORD_SALT];
  char got[PASSWORD_HASH];
  if (!Hash_Password(password, setting, got_salt, got)) return false;
  // Fixed width, every byte looked at whatever the first difference.
  unsigned char diff = 0;
  for (int i = 0; i < PASSWORD_HASH; i++) diff |= static_cast<unsigned char>(got[i] ^ stored[i]);
  return usable && diff == 0;
}
