// Copying, moving, removing and writing files in code, so that no file name
// or setting ever passes through a shell. Every file is written whole to a
// temporary file in its target folder, synced and renamed over the old one:
// a reader or a power loss sees the old file or the new one, never half.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <sys/types.h>

// Writes size bytes, retrying short writes and EINTR; the bytes written.
size_t Write_All(int fd, const void* data, size_t size);

// Syncs the folder that holds path, so a rename in it is on the flash.
void Sync_Folder(const char* path);

// Writes data as the whole new content of path with the given mode
// ("<path>.tmp", fsync, rename). 0, or -1 (errno set; the old file stays).
int Write_Whole_File(const char* path, const void* data, size_t size, mode_t mode);

// Copies from to to (written whole as above) with the given mode. 0 or -1.
int Copy_File(const char* from, const char* to, mode_t mode);

// Moves from to to: a rename on one file system, else a copy and a removal
// of from. 0 or -1 (from is kept on failure).
int Move_File(const char* from, const char* to, mode_t mode);

// Removes path; a missing file counts as removed. 0 or -1.
int Remove_File(const char* path);

// Reads at most room - 1 bytes of path into out, NUL-terminated; the bytes
// read, or -1 when it cannot be opened or read.
ssize_t Read_Text_File(const char* path, char* out, size_t room);

// A generated text file built in memory before it is written.
struct TextBuffer {
  char text[8192];
  size_t used;
  bool overflow;  // a line did not fit: the file must not be written
};

// Empties the buffer.
void Text_Clear(TextBuffer* b);

// Appends a printf-formatted piece; sets overflow when it does not fit.
void Text_Append(TextBuffer* b, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the buffer as the whole new content of path; -1 on overflow too.
int Write_Text_Buffer(const char* path, const TextBuffer& b, mode_t mode);
