#include "common/process_name.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The line of /proc/PID/stat into stat; returns the character after the
// command's closing parenthesis, or null when no such process runs. The
// command may hold blanks and parentheses: the last ')' ends it.
const char* Read_Stat(pid_t pid, char* stat, size_t room, const char** command) {
  if (pid <= 0) return nullptr;
  char path[32];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const ssize_t n = read(fd, stat, room - 1);
  close(fd);
  if (n <= 0) return nullptr;
  stat[n] = '\0';
  const char* open_paren = strchr(stat, '(');
  const char* close_paren = strrchr(stat, ')');
  if (!open_paren || !close_paren || close_paren < open_paren || close_paren[1] != ' ') return nullptr;
  const char state = close_paren[2];
  if (state == 'Z' || state == 'X' || state == 'x') return nullptr;
  *command = open_paren + 1;
  return close_paren;
}

}  // namespace

bool Process_Name(pid_t pid, char* name, size_t room) {
  if (room == 0) return false;
  name[0] = '\0';
  char stat[128];
  const char* command;
  const char* close_paren = Read_Stat(pid, stat, sizeof stat, &command);
  if (!close_paren) return false;
  size_t length = static_cast<size_t>(close_paren - command);
  if (length >= room) length = room - 1;
  memcpy(name, command, length);
  name[length] = '\0';
  return true;
}

bool Process_Is(pid_t pid, const char* command) {
  char name[32];
  return Process_Name(pid, name, sizeof name) && strcmp(name, command) == 0;
}

bool Process_Start_Time(pid_t pid, uint64_t* start) {
  // The start time is field 22, the 20th after the command.
  char stat[512];
  const char* command;
  const char* field = Read_Stat(pid, stat, sizeof stat, &command);
  if (!field) return false;
  for (int skip = 0; skip < 20; skip++) {
    field = strchr(field + 1, ' ');
    if (!field) return false;
  }
  return sscanf(field + 1, "%" SCNu64, start) == 1;
}
