// The command name of a process as the kernel shows it: how a program tells
// whether a pid another program published still names that program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The command name of process pid (at most 15 characters) into name (room
// bytes, NUL-terminated). False when no such process runs, a process that
// ended but was not yet reaped included.
bool Process_Name(pid_t pid, char* name, size_t room);

// True when process pid runs under the command name command.
bool Process_Is(pid_t pid, const char* command);

// The start time of process pid in clock ticks after boot: what tells a
// process from a later one under the same, recycled pid. False as above.
bool Process_Start_Time(pid_t pid, uint64_t* start);
