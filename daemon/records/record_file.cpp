/*
 * Saves record files without leaving a half-written file: the header and body blocks go into a
 * fsync'ed "<path>.tmp", which then replaces the target by rename before the folder is synced.
 * Write_Record_Temp must run before Commit_Record_File, because the commit only renames a temp
 * file that already exists. Loads run open, header check and block reads in order.
 */
#include "daemon/records/record_file.h"

#include "daemon/base/file_ops.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/output_file.h"

namespace {

// Indexed by FileStatus, so the order must follow the enum; index 0 is FS_OK, which prints
// nothing.
constexpr const char* status_words[] = {
    "", "creation failed", "write failed", "Missing", "read failed",
    "Invalid", "Incompatible", "Updated",
};

// "<path>.tmp" in the same folder, so the rename stays on one file system.
bool Temp_Name(const char* path, char* out, size_t size) {
  int n = snprintf(out, size, "%s.tmp", path);
  // snprintf returns the length it needed, so n >= size means the name was cut off; such a name is
  // refused rather than used.
  return n > 0 && static_cast<size_t>(n) < size;
}

}  // namespace

const char* File_Status_Word(FileStatus status) {
  size_t i = status;
  // A value past the table, such as 8, gives "" instead of reading beyond the array.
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
  int fd = Open_Output_File(temp, O_WRONLY | O_EXCL, mode);
  if (fd < 0) return FS_CREATION_FAILED;
  // The blocks follow the 16-byte header back to back, in the order given; a null header writes
  // only the blocks.
  bool ok = !header || Write_All(fd, header, sizeof *header) == sizeof *header;
  for (size_t i = 0; ok && i < count; ++i)
    ok = Write_All(fd, blocks[i].data, blocks[i].size) == blocks[i].size;
  // The sync comes before any rename, so the new data is on the flash before the target name
  // points at it. A failed close also counts as a failed write.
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

FileStatus Commit_Record_File(const char* path) {
  char temp[PATH_MAX];
  if (!Temp_Name(path, temp, sizeof temp)) return FS_WRITE_FAILED;
  // On one file system the rename swaps the file in whole. If it fails, the temp file is removed
  // and the old file stays.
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
  // An older date code with the same format passes; only a newer date code or a different format
  // is refused.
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
  // Once the open has succeeded, the file is closed on every path; Open_Record_File closes it
  // itself on its own failures.
  if (status == FS_OK) status = Read_Record_Blocks(file, blocks, count);
  fclose(file);
  return status;
}
