/*
 * Reads lines from short files: each line is cut to the room given, the rest of a longer line is
 * skipped, and its trailing CR and LF are removed.
 */
#include "daemon/base/line_files.h"

#include <cstring>
#include <sys/stat.h>

int Read_Line(FILE* file, char* out, size_t room) {
  if (room == 0) return 0;
  out[0] = '\0';
  if (!fgets(out, static_cast<int>(room), file)) return 0;
  size_t n = strlen(out);
  // A line longer than the room: its rest is not the next line.
  if (n > 0 && out[n - 1] != '\n') {
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
  }
  while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) out[--n] = '\0';
  return 1;
}

int Read_First_Line(const char* path, char* out, size_t room) {
  if (room) out[0] = '\0';
  FILE* file = fopen(path, "re");
  if (!file) return 0;
  int got = Read_Line(file, out, room);
  fclose(file);
  return got;
}

int File_Exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}
