// The login guard's hashes against their published values.
#include <gtest/gtest.h>

#include <cstdint>

#include "web/login/login_hash.h"

namespace {

// The keyed hash's reference values: key 00..0f, the message 00, 01, ... of
// each length; lengths around the 8-byte word show the tail's handling.
TEST(LoginHash, KeyedHashGivesTheReferenceValues) {
  uint8_t key[KEYED_HASH_KEY_ROOM];
  for (size_t i = 0; i < KEYED_HASH_KEY_ROOM; i++) key[i] = static_cast<uint8_t>(i);
  uint8_t message[16];
  for (int i = 0; i < 16; i++) message[i] = static_cast<uint8_t>(i);
  const struct {
    size_t size;
    uint64_t hash;
  } cases[] = {
      {0, 0x726fdb47dd0e0e31ULL},
      {1, 0x74f839c593dc67fdULL},
      {7, 0xab0200f58b01d137ULL},
      {8, 0x93f5f5799a932462ULL},
      {15, 0xa129ca6149be45e5ULL},
  };
  for (const auto& c : cases) EXPECT_EQ(Keyed_Hash(key, message, c.size), c.hash) << c.size;
  key[15] ^= 1;
  EXPECT_NE(Keyed_Hash(key, message, 15), 0xa129ca6149be45e5ULL);
}

TEST(LoginHash, TextDigestIsFnv1a) {
  EXPECT_EQ(Text_Digest("", TEXT_DIGEST_BASIS), TEXT_DIGEST_BASIS);
  EXPECT_EQ(Text_Digest("a", TEXT_DIGEST_BASIS), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(Text_Digest("foobar", TEXT_DIGEST_BASIS), 0x85944171f73967e8ULL);
}

}  // namespace
