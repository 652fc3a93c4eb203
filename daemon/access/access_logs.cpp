/*
 * Handles the card key that the serial-line client leaves in its client slot of the shared
 * segment. Take_Card_Key copies it out NUL-terminated, Clear_Card_Key zeroes it byte by byte, and
 * Log_Unknown_Card appends it with a local time stamp to one of two logs in the upload folder.
 * Keys pass through Printable_Copy first, and Append_Access_Log stops adding to a log once it
 * exceeds its size limit.
 */
#include "daemon/access/access_logs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/access/access_codes.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr long UNKNOWN_CARD_LOG_LIMIT = 9999;

char* Card_Key_Field() { return shared_segment->client_slots[SLOT_SERLINE].card_key; }

}  // namespace

void Take_Card_Key(char (&key)[CARD_KEY_ROOM]) {
  memcpy(key, Card_Key_Field(), CARD_KEY_ROOM - 1);
  key[CARD_KEY_ROOM - 1] = 0;
}

void Clear_Card_Key() {
  char* field = Card_Key_Field();
  for (size_t i = 0; i < CARD_KEY_ROOM - 1; i++) Shm_Put_Byte(reinterpret_cast<uint8_t*>(field + i), 0);
}

void Printable_Copy(char* out, size_t room, const char* text) {
  if (!room) return;
  size_t n = 0;
  for (; text[n] && n + 1 < room; n++) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    // Any byte outside printable ASCII becomes '?', so a key cannot put line breaks or control
    // characters into a log line.
    out[n] = c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
  }
  out[n] = 0;
}

void Access_Log_Time(char* out, size_t room, bool with_slash) {
  time_t t = time(nullptr);
  struct tm local;
  localtime_r(&t, &local);
  if (!strftime(out, room, with_slash ? "%Y.%m.%d / %H:%M:%S" : "%Y.%m.%d %H:%M:%S", &local) && room) out[0] = 0;
}

void Append_Access_Log(const char* path, long limit, const char* text) {
  // O_NOFOLLOW makes the open fail on a symbolic link at the path; a new log is created readable
  // by its owner only.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  // Writes only to a regular file of at most 9999 bytes; a line can still take it past that, after
  // which nothing more is appended.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
    const size_t len = strlen(text);
    if (write(fd, text, len) != static_cast<ssize_t>(len)) {
      // A full flash: the log stays as it was; the check itself goes on.
    }
  }
  close(fd);
}

void Log_Unknown_Card() {
  char key[CARD_KEY_ROOM];
  Take_Card_Key(key);
  char shown[CARD_KEY_ROOM];
  Printable_Copy(shown, sizeof shown, key);
  char when[30];
  Access_Log_Time(when, sizeof when, true);
  char line[CARD_KEY_ROOM + 64];
  snprintf(line, sizeof line, "'%s','0000' @ %s\r\n", shown, when);
  const char* path = nrv_work.system_state.feig_rfid == 1 ? "/home/nrv/upload/unknown.codes"
                                                          : "/home/nrv/upload/kaba.codes";
  Append_Access_Log(path, UNKNOWN_CARD_LOG_LIMIT, line);
}
