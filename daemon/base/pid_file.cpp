#include "daemon/base/pid_file.h"

#include <cstdio>

int Read_Pid_File(const char* path) {
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  char line[32];
  const char* got = fgets(line, sizeof line, f);
  fclose(f);
  if (!got) return 0;
  long pid = 0;
  int digits = 0;
  const char* p = line;
  // Nine digits at most: no overflow of an int, and more than any pid.
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 9) return 0;
    pid = pid * 10 + (*p - '0');
  }
  if (digits == 0) return 0;
  for (; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return 0;
  return pid > 1 ? static_cast<int>(pid) : 0;
}
