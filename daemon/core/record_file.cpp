/*
 * Record files are written to "<path>.tmp", synced, then renamed over the target, so a reader sees
 * either the old or the new content whole. They are read back as a header, checked for magic, date
 * code and format, followed by fixed-size blocks. A writer either commits at once or pairs
 * Write_Record_Temp with a later Commit_Record_File. Every failure comes back as a FileStatus that
 * File_Status_Word turns into console text.
 */
#include "daemon/core/record_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Indexed by the FileStatus value; File_Status_Word gives an empty word for any value past the
// end.
constexpr const char* status_words[] = {
    "", "creation failed", "write failed", "Missing", "read failed",
    "Invalid", "Incompatible", "Updated",
};

// "<path>.tmp" in the same folder, so the rename stays on one file system.
bool Temp_Name(const char* path, char* out, size_t size) {
  int n = snprintf(out, size, "%s.tmp", path);
  // A negative result, or one that needs the whole buffer, means the name was cut short, and it is
  // refused.
  return n > 0 && static_cast<size_t>(n) < size;
}

size_t Write_All(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, p + done, size - done);
    // A write interrupted by a signal is tried again; an error or a zero-byte write ends the loop,
    // and the caller sees the short count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// A rename is only durable once the folder entry itself is on the flash.
void Sync_Folder(const char* path) {
  char folder[PATH_MAX];
  // "data/NRV.CFG" gives "data", "/NRV.CFG" gives "/" and "NRV.CFG" gives "."; a folder name too
  // long for the buffer, or one that fails to open, skips the sync.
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

}  // namespace

const char* File_Status_Word(FileStatus status) {
  size_t i = status;
  return i < sizeof status_words / sizeof status_words[0] ? status_words[i] : "";
}

void Print_File_Status(const char* name, FileStatus status) {
  if (status == FS_OK) return;
  printf("'%s' %s\n\r", name, File_Status_Word(status));
  fflush(stdout);
}

namespace {

// A header (or none) and the blocks into a fresh "<path>.tmp".
FileStatus Write_Temp(const char* path, const RecordFileHeader* header,
                      const RecordBlock* blocks, size_t count, mode_t mode) {
  char temp[PATH_MAX];
  if (!Temp_Name(path, temp, sizeof temp)) return FS_CREATION_FAILED;
  // Only a file created here has the mode asked for: a stale one keeps its own.
  unlink(temp);
  // Together with the unlink above, O_EXCL makes this create a new file, and O_NOFOLLOW refuses a
  // symbolic link at the temp name.
  int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return FS_CREATION_FAILED;
  bool ok = !header || Write_All(fd, header, sizeof *header) == sizeof *header;
  for (size_t i = 0; ok && i < count; ++i)
    ok = Write_All(fd, blocks[i].data, blocks[i].size) == blocks[i].size;
  // The data must be on storage before the rename makes it the file's content; a failing close
  // also counts as a failed write.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(temp);
    return FS_WRITE_FAILED;
  }
  return FS_OK;
}

}  // namespace

FileStatus Write_Record_Temp(const char* path, const RecordFileHeader& header,
                             const RecordBlock* blocks, size_t count, mode_t mode) {
  return Write_Temp(path, &header, blocks, count, mode);
}

FileStatus Write_Whole_File(const char* path, const void* data, size_t size, mode_t mode) {
  RecordBlock block{const_cast<void*>(data), size};
  FileStatus status = Write_Temp(path, nullptr, &block, 1, mode);
  return status == FS_OK ? Commit_Record_File(path) : status;
}

FileStatus Commit_Record_File(const char* path) {
  char temp[PATH_MAX];
  if (!Temp_Name(path, temp, sizeof temp)) return FS_WRITE_FAILED;
  // The rename replaces path in one step; when it fails, the temp file is removed rather than left
  // beside the record.
  if (rename(temp, path) != 0) {
    unlink(temp);
    return FS_WRITE_FAILED;
  }
  Sync_Folder(path);
  return FS_OK;
}

FileStatus Write_Record_File(const char* path, const char* print_name,
                             const RecordFileHeader& header,
                             const RecordBlock* blocks, size_t count, mode_t mode) {
  FileStatus status = Write_Record_Temp(path, header, blocks, count, mode);
  if (status == FS_OK) status = Commit_Record_File(path);
  // Prints only a failure; FS_OK stays silent.
  Print_File_Status(print_name, status);
  return status;
}

FileStatus Open_Record_File(const char* path, FILE** file, RecordFileHeader* header) {
  *file = fopen(path, "rbe");
  if (!*file) return FS_MISSING;
  if (fread(header, 1, sizeof *header, *file) != sizeof *header) {
    fclose(*file);
    *file = nullptr;
    return FS_READ_FAILED;
  }
  return FS_OK;
}

FileStatus Check_Record_Header(const RecordFileHeader& header, uint32_t own_date,
                               uint32_t own_format, uint32_t magic) {
  if (header.magic != magic) return FS_INVALID;
  // A newer date code or another format is refused, while an older date code of the same format is
  // read: with own_date 5, a file of 4 is taken and a file of 6 is not.
  if (header.Date_Code > own_date || header.format != own_format) return FS_INCOMPATIBLE;
  return FS_OK;
}

FileStatus Read_Record_Blocks(FILE* file, const RecordBlock* blocks, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (fread(blocks[i].data, 1, blocks[i].size, file) != blocks[i].size) return FS_READ_FAILED;
  return FS_OK;
}

FileStatus Read_Record_File(const char* path, uint32_t own_date, uint32_t own_format,
                            uint32_t magic, const RecordBlock* blocks, size_t count) {
  FILE* file;
  RecordFileHeader header;
  FileStatus status = Open_Record_File(path, &file, &header);
  if (status != FS_OK) return status;
  status = Check_Record_Header(header, own_date, own_format, magic);
  if (status == FS_OK) status = Read_Record_Blocks(file, blocks, count);
  fclose(file);
  return status;
}
