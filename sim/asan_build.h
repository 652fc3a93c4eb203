// NRV_ASAN_BUILD: this object is built with AddressSanitizer (g++ and clang++
// tell it in different ways).
#pragma once
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NRV_ASAN_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(NRV_ASAN_BUILD)
#define NRV_ASAN_BUILD 1
#endif
