// Test equipment runs as thousands of short commands (a scenario polls the
// segment ten times a second). Under the sanitizers the leak scan at each exit
// costs more than the command itself; the programs under test keep it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NRV_QUIET_EXIT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NRV_QUIET_EXIT 1
#endif

#ifdef NRV_QUIET_EXIT
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
