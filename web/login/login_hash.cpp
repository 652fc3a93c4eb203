/*
 * Hashes bytes two ways: Keyed_Hash runs SipHash-2-4 rounds over the data under a 16-byte key, and
 * Text_Digest folds a NUL-ended text into a 64-bit FNV-1a value from the caller's basis.
 */
#include "web/login/login_hash.h"

namespace {

uint64_t Rotate(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void Sip_Round(uint64_t v[4]) {
  v[0] += v[1]; v[1] = Rotate(v[1], 13); v[1] ^= v[0]; v[0] = Rotate(v[0], 32);
  v[2] += v[3]; v[3] = Rotate(v[3], 16); v[3] ^= v[2];
  v[0] += v[3]; v[3] = Rotate(v[3], 21); v[3] ^= v[0];
  v[2] += v[1]; v[1] = Rotate(v[1], 17); v[1] ^= v[2]; v[2] = Rotate(v[2], 32);
}

uint64_t Load_Le(const uint8_t* p, size_t n) {
  uint64_t x = 0;
  for (size_t i = 0; i < n; i++) x |= uint64_t{p[i]} << (8 * i);
  return x;
}

}  // namespace

uint64_t Keyed_Hash(const uint8_t key[KEYED_HASH_KEY_ROOM], const uint8_t* data, size_t size) {
  uint64_t k0 = Load_Le(key, 8), k1 = Load_Le(key + 8, 8);
  uint64_t v[4] = {k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                   k1 ^ 0x7465646279746573ULL};
  // Bytes taken in whole 8-byte words: size 13 gives whole 8, so one word in the loop and 5 bytes
  // left over.
  size_t whole = size - size % 8;
  for (size_t i = 0; i < whole; i += 8) {
    uint64_t m = Load_Le(data + i, 8);
    v[3] ^= m;
    Sip_Round(v);
    Sip_Round(v);
    v[0] ^= m;
  }
  // The leftover bytes fill the low end and the size's low byte the top, so texts differing only
  // in length part; with size 13: 5 bytes, then 13 << 56.
  uint64_t last = Load_Le(data + whole, size % 8) | (uint64_t{size & 0xff} << 56);
  v[3] ^= last;
  Sip_Round(v);
  Sip_Round(v);
  v[0] ^= last;
  v[2] ^= 0xff;
  // Four finishing rounds after v[2] ^= 0xff.
  for (int i = 0; i < 4; i++) Sip_Round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

uint64_t Text_Digest(const char* text, uint64_t basis) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    basis = (basis ^ *p) * 0x100000001b3ULL;
  return basis;
}
