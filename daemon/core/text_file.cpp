/*
 * Builds text in a fixed buffer and writes it whole through Write_Whole_File; once an addition
 * does not fit, the buffer is marked and is never written.
 */
#include "daemon/core/text_file.h"

#include <cstdarg>
#include <cstdio>

#include "common/text_format.h"
#include "daemon/core/shared_copy.h"

FileStamp File_Stamp() {
  const SystemState& state = nrv_work.system_state;
  FileStamp stamp;
  Copy_Field(stamp.date, sizeof stamp.date, state.date_text, sizeof state.date_text);
  Copy_Field(stamp.time, sizeof stamp.time, state.time_text, sizeof state.time_text);
  return stamp;
}

void Text_Start(TextFile* file) {
  file->used = 0;
  file->overflow = 0;
  file->data[0] = 0;
}

void Text_Add(TextFile* file, const char* format, ...) {
  if (file->overflow) return;
  size_t room = sizeof file->data - file->used;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(file->data + file->used, room, format, args);
  va_end(args);
  // vsnprintf returns the full length wanted: with 10 bytes of room, a 12-character line returns
  // 12, so the cut text is dropped and later additions are ignored.
  if (n < 0 || static_cast<size_t>(n) >= room) {
    file->overflow = 1;
    file->data[file->used] = 0;
    return;
  }
  file->used += static_cast<size_t>(n);
}

FileStatus Text_Write(const TextFile* file, const char* path, mode_t mode) {
  if (file->overflow) return FS_WRITE_FAILED;
  return Write_Whole_File(path, file->data, file->used, mode);
}
