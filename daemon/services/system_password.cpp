/*
 * Checks a user name, then either hashes a clear password or accepts a ready MD5-crypt hash. The
 * password file is then copied entry by entry through fgetpwent and putpwent into a temporary
 * file, with the new hash put on the matching user. The temporary file is flushed, synced and
 * renamed over the target, so a failure at any step leaves the old file in place.
 */
#include "daemon/services/system_password.h"

#include <cerrno>
#include <crypt.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "daemon/base/file_ops.h"
#include "daemon/services/setting_checks.h"

namespace {

constexpr size_t MD5_SALT_MAX = 8;
constexpr size_t MD5_HASH = 22;
constexpr char CRYPT_CHARS[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// MD5-crypt of text with a fresh random salt into out; false when libcrypt
// refuses.
bool Hash_Text(const char* text, char* out, size_t room) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // With a null random-bytes argument libcrypt draws the salt itself; count 0 asks for its
  // default.
  if (!crypt_gensalt_rn("$1$", 0, nullptr, 0, setting, sizeof setting)) return false;
  // crypt_data holds working state of the clear password, so the one static copy is zeroed after
  // each hash.
  static struct crypt_data data;
  const char* result = crypt_r(text, setting, &data);
  // The result must itself pass Is_Md5_Crypt_Text, which turns away any non-MD5 string crypt_r
  // returns.
  const bool ok = result && Is_Md5_Crypt_Text(result) && strlen(result) < room;
  if (ok) snprintf(out, room, "%s", result);
  explicit_bzero(&data, sizeof data);
  return ok;
}

}  // namespace

int Is_Md5_Crypt_Text(const char* text) {
  if (strncmp(text, "$1$", 3) != 0) return 0;
  const char* salt = text + 3;
  const size_t salt_len = strspn(salt, CRYPT_CHARS);
  // Example: "$1$ab$" followed by 22 characters passes; an empty salt, a 9-character salt or a
  // missing '$' fails.
  if (salt_len < 1 || salt_len > MD5_SALT_MAX || salt[salt_len] != '$') return 0;
  const char* hash = salt + salt_len + 1;
  return strspn(hash, CRYPT_CHARS) == MD5_HASH && hash[MD5_HASH] == '\0';
}

int Set_System_Password(const char* user, const char* text, uint8_t hash) {
  if (!Is_User_Text(user)) {
    Report_Refused("passwd", "user");
    return -1;
  }
  char password[128];
  if (hash) {
    if (!Is_Password_Text(text) || !Hash_Text(text, password, sizeof password)) {
      Report_Refused("passwd", "password");
      return -1;
    }
  } else {
    if (!Is_Md5_Crypt_Text(text)) {
      Report_Refused("passwd", "password hash");
      return -1;
    }
    snprintf(password, sizeof password, "%s", text);
  }
  FILE* in = fopen(SYSTEM_PASSWD_READ, "r");
  if (!in) {
    perror("fopen");
    return -1;
  }
  char temp[sizeof SYSTEM_PASSWD_PATH + 4];
  snprintf(temp, sizeof temp, "%s.tmp", SYSTEM_PASSWD_PATH);
  int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!out) {
    perror("fopen");
    if (fd >= 0) close(fd);
    fclose(in);
    return -1;
  }
  // open's mode is narrowed by the umask, and O_TRUNC keeps an existing file's mode, so fchmod
  // sets 0644 explicitly.
  fchmod(fd, 0644);
  int entries = 0;
  int changed = 0;
  bool ok = true;
  struct passwd* entry;
  while (ok && (entry = fgetpwent(in)) != nullptr) {
    // entries is counted for every entry, so only the eighth entry onward can match, and each such
    // entry with that name is changed.
    if (++entries > SYSTEM_ENTRIES && strcmp(entry->pw_name, user) == 0) {
      // pw_passwd points into password, which is wiped only after every entry has been written.
      entry->pw_passwd = password;
      changed++;
    }
    if (putpwent(entry, out) != 0) {
      perror("putpwent");
      ok = false;
    }
  }
  fclose(in);
  if (ok && fflush(out) != 0) ok = false;
  if (ok && fsync(fd) != 0) ok = false;
  if (fclose(out) != 0) ok = false;
  explicit_bzero(password, sizeof password);
  // When no entry matched, the copy is discarded, the old file stays and the call still succeeds.
  if (ok && changed == 0) {
    printf("passwd: no user '%s' to change\n", user);
    unlink(temp);
    return 0;
  }
  if (!ok || rename(temp, SYSTEM_PASSWD_PATH) != 0) {
    unlink(temp);
    printf("Fehler beim Kopieren\n");
    return -1;
  }
  Sync_Folder(SYSTEM_PASSWD_PATH);
  return 0;
}
