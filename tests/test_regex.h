// std::regex for the tests that match texts. At -O1 with the sanitizers
// GCC 12 warns inside libstdc++'s regex (a state moved before the library
// set its std::function): a false alarm about the library's own code, so
// that warning is off in the files that include this (clang has no such
// warning and rejects the name).
#pragma once
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
