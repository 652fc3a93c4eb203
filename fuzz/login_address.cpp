// The client address the web server hands the login program (REMOTE_ADDR):
// any text ends in the table's form, and an IPv4 address counts the same in
// its IPv6-mapped form.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_target.h"
#include "web/login/login_guard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();
  uint8_t plain[LOGIN_ADDRESS_ROOM];
  Login_Client_Address(text.c_str(), plain);
  static const uint8_t none[LOGIN_ADDRESS_ROOM] = {};
  // An address read from a text without a colon is IPv4.
  if (text.find(':') == std::string::npos && memcmp(plain, none, sizeof plain) != 0) {
    uint8_t mapped[LOGIN_ADDRESS_ROOM];
    Login_Client_Address(("::ffff:" + text).c_str(), mapped);
    Fuzz_Require(memcmp(plain, mapped, sizeof plain) == 0, "an IPv4 address counts the same mapped");
  }
  return 0;
}
