// Generated text files (the net.cfg export, the SNMP agent configuration):
// built in memory line by line and written in one piece through a temporary
// file and a rename, so a reader never sees half a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "daemon/core/record_file.h"

constexpr size_t TEXT_FILE_MAX = 8192;

struct TextFile {
  char data[TEXT_FILE_MAX];
  size_t used;
  uint8_t overflow;  // a line did not fit: the file is not written
};

// The daemon's date and time texts, as generated files name them.
struct FileStamp {
  char date[11];
  char time[9];
};
FileStamp File_Stamp();

// Empties the buffer.
void Text_Start(TextFile* file);
// Appends formatted text; a text that does not fit marks the buffer.
void Text_Add(TextFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the buffer as the whole new content of path: FS_OK, or the failure
// (FS_WRITE_FAILED for an overflowed buffer).
FileStatus Text_Write(const TextFile* file, const char* path, mode_t mode);
