/*
 * Run_Program forks and execs an argument vector without waiting for it. Run_Ping_Script checks
 * its address before starting anything, and Reap_Children later collects the ended children
 * without blocking.
 */
#include "daemon/core/run_command.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

pid_t Run_Program(const char* const argv[]) {
  pid_t pid = fork();
  if (pid < 0) {
    printf("fork %s: %s\n\r", argv[0], strerror(errno));
    return -1;
  }
  if (pid == 0) {
    execv(argv[0], const_cast<char* const*>(argv));
    // Only async-signal-safe calls between fork and exit.
    static const char failed[] = "exec failed\n\r";
    ssize_t ignored = write(STDOUT_FILENO, failed, sizeof failed - 1);
    (void)ignored;
    // _exit skips the exit handlers and the stdio buffers copied from the parent; 127 is the
    // shell's status for a command that could not run.
    _exit(127);
  }
  return pid;
}

int Run_Fixed_Command(const char* command) { return system(command); }

int Is_Dotted_Quad(const char* text) {
  struct in_addr addr;
  return inet_pton(AF_INET, text, &addr) == 1;
}

pid_t Run_Ping_Script(const char* address) {
  if (!Is_Dotted_Quad(address)) {
    printf("ping.sh: '%.15s' is no IP address, skipped\n\r", address);
    return -1;
  }
  const char* const argv[] = {"./ping.sh", address, nullptr};
  return Run_Program(argv);
}

void Reap_Children() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}
