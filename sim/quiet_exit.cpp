// Test equipment runs as thousands of short commands (a scenario polls the
// segment ten times a second). Under the sanitizers the leak scan at each exit
// costs more than the command itself; the programs under test keep it.
#include "sim/asan_build.h"

#ifdef NRV_ASAN_BUILD
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
