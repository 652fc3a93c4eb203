#include "common/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool In_Download_Folder(const char* path) {
  return strncmp(path, DOWNLOAD_FOLDER, sizeof DOWNLOAD_FOLDER - 1) == 0 &&
         !strchr(path + sizeof DOWNLOAD_FOLDER - 1, '/');
}

mode_t Output_File_Mode(const char* path, mode_t mode) { return In_Download_Folder(path) ? DOWNLOAD_FILE_MODE : mode; }

int Open_Output_File(const char* path, int flags, mode_t mode) {
  int fd = open(path, flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, Output_File_Mode(path, mode));
  if (fd < 0 || !In_Download_Folder(path)) return fd;
  // Looked up at each write: the account is the board's, not ours. Without
  // it, or without the right to give the group, the file stays its owner's.
  if (const passwd* account = getpwnam(DOWNLOAD_ACCOUNT)) {
    int given = fchown(fd, static_cast<uid_t>(-1), account->pw_gid);
    (void)given;
  }
  if (fchmod(fd, DOWNLOAD_FILE_MODE) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

FILE* Open_Output_Stream(const char* path, const char* how) {
  int flags = how[0] == 'a' ? O_APPEND : O_TRUNC;
  flags |= how[1] == '+' ? O_RDWR : O_WRONLY;
  int fd = Open_Output_File(path, flags, 0666);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, how);
  if (!f) close(fd);
  return f;
}
