// The one way nrv_main starts outside programs. A command that carries a
// setting (an address, a name, a password) runs from an argument vector with
// fork and exec, never through a shell, and the pass does not wait for it;
// only fixed command texts go through the shell.
#pragma once
#include <sys/types.h>

// Starts argv[0] (a path) with the NULL-ended argument vector and returns at
// once: the child's pid, or -1 when it could not be started (console line).
pid_t Run_Program(const char* const argv[]);

// Runs a fixed command text through the shell and waits for it, as system()
// does; the text must never carry a setting or outside input.
int Run_Fixed_Command(const char* command);

// 1 when text is an IPv4 dotted quad (inet_pton), else 0.
int Is_Dotted_Quad(const char* text);

// Starts "./ping.sh ADDRESS" in the background when the address is a dotted
// quad; any other text is skipped with a console line. The child's pid, or -1.
pid_t Run_Ping_Script(const char* address);

// Collects every ended child without blocking; once per main-loop pass.
void Reap_Children();
