/*
 * Writes files through a temporary copy: Open_Temp creates "<path>.tmp" with its mode set by
 * fchmod, and the caller writes into it. Commit_Temp then syncs it, closes it and renames it over
 * the target, and finally syncs the folder so that the rename itself is kept. Write_Whole_File and
 * Copy_File both follow that order, and Move_File falls back to Copy_File only when a rename
 * crosses file systems. TextBuffer pieces are appended in memory and written whole by
 * Write_Text_Buffer, which refuses a buffer that overflowed.
 */
#include "daemon/base/file_ops.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/output_file.h"

namespace {

bool Temp_Name(const char* path, char* out, size_t size) {
  // snprintf returns the full length, so n >= size means the name would be cut, and the function
  // returns false.
  int n = snprintf(out, size, "%s.tmp", path);
  return n > 0 && static_cast<size_t>(n) < size;
}

// Opens "<path>.tmp" for a new content with exactly mode (no umask; the
// download folder's own mode there).
int Open_Temp(const char* path, char* temp, size_t size, mode_t mode) {
  if (!Temp_Name(path, temp, size)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = Open_Output_File(temp, O_WRONLY | O_TRUNC, mode);
  if (fd < 0) return -1;
  if (fchmod(fd, Output_File_Mode(temp, mode)) != 0) {
    close(fd);
    unlink(temp);
    return -1;
  }
  return fd;
}

// Syncs and closes the temporary file and renames it over path; on any
// failure the temporary file goes and the old file stays.
int Commit_Temp(int fd, bool ok, const char* temp, const char* path) {
  // fsync runs before rename so the new name never points at unwritten data; a close error also
  // counts as a failure.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp, path) != 0) ok = false;
  if (!ok) {
    // The errno of the failure is kept across unlink for the caller.
    int saved = errno;
    unlink(temp);
    errno = saved;
    return -1;
  }
  Sync_Folder(path);
  return 0;
}

}  // namespace

size_t Write_All(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write or any other error stops the loop; the caller compares the count with
    // size.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void Sync_Folder(const char* path) {
  char folder[PATH_MAX];
  // "a/b" gives "a", "/x" gives "/" and "x" gives "."; a folder name too long for the buffer is
  // not synced.
  const char* slash = strrchr(path, '/');
  if (!slash) {
    snprintf(folder, sizeof folder, ".");
  } else if (slash == path) {
    snprintf(folder, sizeof folder, "/");
  } else {
    int n = snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - path), path);
    if (n < 0 || static_cast<size_t>(n) >= sizeof folder) return;
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int Write_Whole_File(const char* path, const void* data, size_t size, mode_t mode) {
  char temp[PATH_MAX];
  int fd = Open_Temp(path, temp, sizeof temp, mode);
  if (fd < 0) return -1;
  return Commit_Temp(fd, Write_All(fd, data, size) == size, temp, path);
}

int Copy_File(const char* from, const char* to, mode_t mode) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  char temp[PATH_MAX];
  int out = Open_Temp(to, temp, sizeof temp, mode);
  if (out < 0) {
    close(in);
    return -1;
  }
  bool ok = true;
  char block[4096];
  for (;;) {
    ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (Write_All(out, block, static_cast<size_t>(n)) != static_cast<size_t>(n)) {
      ok = false;
      break;
    }
  }
  close(in);
  return Commit_Temp(out, ok, temp, to);
}

int Move_File(const char* from, const char* to, mode_t mode) {
  // Within one file system a rename is enough; the mode is applied afterwards, and a chmod failure
  // is ignored.
  if (rename(from, to) == 0) {
    chmod(to, mode);
    Sync_Folder(to);
    return 0;
  }
  if (errno != EXDEV) return -1;
  if (Copy_File(from, to, mode) != 0) return -1;
  // from is removed only after the copy has been committed.
  return Remove_File(from);
}

int Remove_File(const char* path) { return unlink(path) == 0 || errno == ENOENT ? 0 : -1; }

ssize_t Read_Text_File(const char* path, char* out, size_t room) {
  if (room == 0) return -1;
  out[0] = '\0';
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t used = 0;
  // Reading stops at room - 1 bytes without error, so a longer file comes back cut.
  while (used < room - 1) {
    ssize_t n = read(fd, out + used, room - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return -1;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  out[used] = '\0';
  return static_cast<ssize_t>(used);
}

void Text_Clear(TextBuffer* b) {
  b->used = 0;
  b->overflow = false;
  b->text[0] = '\0';
}

void Text_Append(TextBuffer* b, const char* format, ...) {
  if (b->overflow) return;
  va_list args;
  va_start(args, format);
  size_t room = sizeof b->text - b->used;
  int n = vsnprintf(b->text + b->used, room, format, args);
  va_end(args);
  // A piece that does not fit is cut off at used again, so text holds only whole pieces, and
  // overflow stays set until Text_Clear: with room for 10 characters, a 15-character piece leaves
  // the text as it was.
  if (n < 0 || static_cast<size_t>(n) >= room) {
    b->overflow = true;
    b->text[b->used] = '\0';
    return;
  }
  b->used += static_cast<size_t>(n);
}

int Write_Text_Buffer(const char* path, const TextBuffer& b, mode_t mode) {
  if (b.overflow) {
    errno = EFBIG;
    return -1;
  }
  return Write_Whole_File(path, b.text, b.used, mode);
}
