// One start of a program to its exit as the web server runs a CGI: fork, exec
// with standard output to /dev/null, wait. Shared by the exec benchmarks.
#pragma once
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs argv[0] with argv in the current folder; false when it could not run.
// use receives the child's resource use (CPU time, peak RSS). input, when
// given, is the file the child reads as standard input (a posted form).
inline bool Exec_Once(char** argv, rusage* use, const char* input = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    if (input && !freopen(input, "r", stdin)) _exit(127);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  return pid > 0 && wait4(pid, &status, 0, use) == pid && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}
