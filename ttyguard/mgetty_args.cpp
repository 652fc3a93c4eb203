/*
 * Derives the start mode from the command line and rebuilds that line as mgetty's arguments,
 * adding or dropping "-r" to match the mode.
 */
#include "ttyguard/mgetty_args.h"

#include <cstring>

int Start_Mode(int argc, char* const* argv, int* r_index) {
  *r_index = 0;
  for (int i = 1; i < argc; i++) {
    if (strncmp(argv[i], "-r", 2) == 0) {
      *r_index = i;
      return TTY_DIRECT;
    }
  }
  return TTY_MODEM;
}

void Build_Args(int argc, char* const* argv, int r_index, int mode, const char** args) {
  int n = 0;
  args[n++] = "mgetty";
  for (int i = 1; i < argc; i++) {
    // E.g. {ttyguard, -x, ttyS0} in TTY_DIRECT becomes {mgetty, -x, -r, ttyS0}.
    if (mode == TTY_DIRECT && r_index == 0 && i == argc - 1) args[n++] = "-r";
    if (mode != TTY_DIRECT && i == r_index) continue;
    args[n++] = argv[i];
  }
  args[n] = nullptr;
}
