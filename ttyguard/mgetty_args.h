// The argument vector for mgetty: the supervisor's own command line passed on,
// with "-r" (direct line, no modem) present or left out according to the mode.
#pragma once

enum TtyMode { TTY_MODEM = 1, TTY_DIRECT = 2, TTY_STOPPED = 4 };

// The start mode of a command line: TTY_DIRECT when an argument after the
// program name begins with "-r", else TTY_MODEM. *r_index gets the position of
// the first such argument (0 = none).
int Start_Mode(int argc, char* const* argv, int* r_index);

// Fills args (room for argc + 2 entries) with "mgetty" and the arguments after
// the program name: TTY_DIRECT without a "-r" argument inserts "-r" before the
// last one (the line); any other mode leaves the "-r" argument out. Ends with
// a null entry. Needs argc >= 2.
void Build_Args(int argc, char* const* argv, int r_index, int mode, const char** args);
