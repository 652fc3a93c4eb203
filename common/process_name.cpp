#include "common/process_name.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool Process_Name(pid_t pid, char* name, size_t room) {
  if (room == 0) return false;
  name[0] = '\0';
  if (pid <= 0) return false;
  char path[32];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // "pid (command) state ...": the command may hold blanks and parentheses.
  char stat[128];
  const ssize_t n = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (n <= 0) return false;
  stat[n] = '\0';
  const char* open_paren = strchr(stat, '(');
  const char* close_paren = strrchr(stat, ')');
  if (!open_paren || !close_paren || close_paren < open_paren || close_paren[1] != ' ') return false;
  const char state = close_paren[2];
  if (state == 'Z' || state == 'X' || state == 'x') return false;
  size_t length = static_cast<size_t>(close_paren - open_paren - 1);
  if (length >= room) length = room - 1;
  memcpy(name, open_paren + 1, length);
  name[length] = '\0';
  return true;
}

bool Process_Is(pid_t pid, const char* command) {
  char name[32];
  return Process_Name(pid, name, sizeof name) && strcmp(name, command) == 0;
}
