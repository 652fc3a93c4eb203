// The client address the web server hands the login program (REMOTE_ADDR):
// any text ends in the table's form, the same text always in the same one;
// an IPv4 address counts the same in its IPv6-mapped form, an IPv6 address
// whole and, as a block, by its /64, and a text that is no unicast address
// by itself, in a range that no parsed address reaches.
#include <arpa/inet.h>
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
  uint8_t again[LOGIN_ADDRESS_ROOM];
  Login_Client_Address(text.c_str(), again);
  Fuzz_Require(memcmp(plain, again, sizeof plain) == 0, "the same text counts the same");
  static const uint8_t none[LOGIN_ADDRESS_ROOM] = {};
  in_addr v4{};
  in6_addr v6{};
  bool is_v4 = inet_pton(AF_INET, text.c_str(), &v4) == 1;
  bool is_v6 = !is_v4 && inet_pton(AF_INET6, text.c_str(), &v6) == 1 && v6.s6_addr[0] != 0xff;
  bool by_text = plain[0] == 0xff && plain[1] == 0x00;
  Fuzz_Require(by_text == (!is_v4 && !is_v6 && !text.empty()), "by the text exactly when it is no address");
  if (text.empty()) Fuzz_Require(memcmp(plain, none, sizeof plain) == 0, "no text is no address");
  // An address read from a text without a colon is IPv4.
  if (is_v4 && text.find(':') == std::string::npos) {
    uint8_t mapped[LOGIN_ADDRESS_ROOM];
    Login_Client_Address(("::ffff:" + text).c_str(), mapped);
    Fuzz_Require(memcmp(plain, mapped, sizeof plain) == 0, "an IPv4 address counts the same mapped");
  }
  if (is_v6) {
    static const uint8_t mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    static const uint8_t loopback[LOGIN_ADDRESS_ROOM] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    bool whole = memcmp(v6.s6_addr, mapped_prefix, sizeof mapped_prefix) == 0 ||
                 memcmp(v6.s6_addr, loopback, sizeof loopback) == 0;
    Fuzz_Require(memcmp(plain, v6.s6_addr, 16) == 0, "an IPv6 address is kept whole");
    uint8_t block[LOGIN_ADDRESS_ROOM];
    Login_Address_Block(plain, block);
    Fuzz_Require(memcmp(block, v6.s6_addr, whole ? 16 : 8) == 0, "an IPv6 address keeps its /64");
    Fuzz_Require(whole || memcmp(block + 8, none, 8) == 0, "an IPv6 address counts by its /64");
  }
  return 0;
}
