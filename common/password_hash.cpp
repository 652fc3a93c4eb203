#include "common/password_hash.h"

#include <crypt.h>
#include <cstring>

namespace {

// "$1$", 1 to 8 salt characters, optionally "$", nothing else. Checked
// before crypt: other methods take a cost from the setting and can hold the
// daemon for hours.
bool MD5_Setting(const char* setting) {
  if (!setting || strncmp(setting, "$1$", 3) != 0) return false;
  size_t n = 0;
  const char* p = setting + 3;
  while (n <= MD5_CRYPT_SALT && Is_Crypt_Char(p[n])) n++;
  if (n == 0 || n > MD5_CRYPT_SALT) return false;
  p += n;
  if (*p == '$') p++;
  return *p == '\0';
}

}  // namespace

int Is_Crypt_Char(int c) {
  return c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int Hash_Password(const char* password, const char* setting, char* salt, char* hash) {
  if (!MD5_Setting(setting)) return 0;
  // libcrypt's work area is large; one static area keeps it off the stack.
  static struct crypt_data data;
  memset(&data, 0, sizeof data);
  const char* result = crypt_r(password, setting, &data);
  if (!result || strncmp(result, "$1$", 3) != 0) return 0;
  const char* salt_start = result + 3;
  const char* end = strchr(salt_start, '$');
  if (!end || static_cast<size_t>(end - salt_start) != MD5_CRYPT_SALT) return 0;
  if (strlen(end + 1) != MD5_CRYPT_HASH) return 0;
  memcpy(salt, salt_start, MD5_CRYPT_SALT);
  memcpy(hash, end + 1, PASSWORD_HASH_KEPT);
  return 1;
}
