// Record files: the 16-byte header every binary record file of nrv_main
// starts with, the status words of a load or save, and the common reader and
// writer. A save never leaves a half-written file behind: the new image goes
// to a temporary file in the same folder and replaces the old one by rename,
// so a power loss during a save keeps the previous configuration or log.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

static_assert(std::endian::native == std::endian::little,
              "record files hold little-endian words; the board is little-endian");

#pragma pack(push, 1)
struct RecordFileHeader {
  uint32_t Date_Code;    // layout date 0xYYYYMMDD
  uint32_t format;       // format number of the layout
  uint32_t magic;        // file kind
  uint32_t record_size;  // written, never consulted by a reader
};
#pragma pack(pop)
static_assert(sizeof(RecordFileHeader) == 16);
static_assert(offsetof(RecordFileHeader, Date_Code) == 0);
static_assert(offsetof(RecordFileHeader, format) == 4);
static_assert(offsetof(RecordFileHeader, magic) == 8);
static_assert(offsetof(RecordFileHeader, record_size) == 12);

// Outcome of one load or save; FS_OK is the absent status.
enum FileStatus : uint8_t {
  FS_OK = 0,
  FS_CREATION_FAILED,
  FS_WRITE_FAILED,
  FS_MISSING,
  FS_READ_FAILED,
  FS_INVALID,
  FS_INCOMPATIBLE,
  FS_UPDATED,
};

// Modes a record file is created with (before the umask): the door codes and
// the password hashes are for nrv_main alone, the board's other accounts
// read the rest.
constexpr mode_t RECORD_MODE_SHARED = 0666;
constexpr mode_t RECORD_MODE_PRIVATE = 0600;

// One block of a file body, read or written with its full size.
struct RecordBlock {
  void* data;
  size_t size;
};

// The console word of a status ("" for FS_OK).
const char* File_Status_Word(FileStatus status);
// Prints "'<name>' <word>\n\r"; nothing for FS_OK.
void Print_File_Status(const char* name, FileStatus status);

// Writes the header and the blocks to a fresh "<path>.tmp" of the given
// mode (a stale one is removed first), flushed and fsync'ed.
// FS_CREATION_FAILED when it cannot be created, FS_WRITE_FAILED when a write
// or the sync fails (the temporary file is then removed). The old file is
// not touched.
FileStatus Write_Record_Temp(const char* path, const RecordFileHeader& header,
                             const RecordBlock* blocks, size_t count, mode_t mode);
// Renames "<path>.tmp" over path and syncs the folder; FS_WRITE_FAILED when
// the rename fails.
FileStatus Commit_Record_File(const char* path);
// The common writer: the two steps above; prints the status under
// print_name (the name the operators know) and returns it. The saved file
// has the new mode, whatever the old file had.
FileStatus Write_Record_File(const char* path, const char* print_name,
                             const RecordFileHeader& header,
                             const RecordBlock* blocks, size_t count, mode_t mode);

// Opens path "rb" and reads the header: FS_MISSING or FS_READ_FAILED (the
// file is closed then and *file is null).
FileStatus Open_Record_File(const char* path, FILE** file, RecordFileHeader* header);
// FS_INVALID when magic differs, FS_INCOMPATIBLE when the date code is newer
// than the program's own or the format differs.
FileStatus Check_Record_Header(const RecordFileHeader& header, uint32_t own_date,
                               uint32_t own_format, uint32_t magic);
// Reads each block straight into place; FS_READ_FAILED on a short block.
FileStatus Read_Record_Blocks(FILE* file, const RecordBlock* blocks, size_t count);
// The common reader for a file without conversions: open, check, read,
// close. Prints nothing; the caller prints and repairs.
FileStatus Read_Record_File(const char* path, uint32_t own_date, uint32_t own_format,
                            uint32_t magic, const RecordBlock* blocks, size_t count);
