#include "common/password_hash.h"

#include <crypt.h>
#include <cstring>

int Hash_Password(const char* password, const char* setting, char* salt, char* hash) {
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
