// The hashes of the login guard: a keyed one that places names, and a plain
// digest that gives a client text no address parses from a count of its own.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t KEYED_HASH_KEY_ROOM = 16;

// SipHash-2-4 of size bytes at data under the 16-byte key: its outputs tell
// nothing of the key, so nobody outside can choose names that collide.
uint64_t Keyed_Hash(const uint8_t key[KEYED_HASH_KEY_ROOM], const uint8_t* data, size_t size);

// 64-bit FNV-1a of the text up to its NUL, starting from basis.
uint64_t Text_Digest(const char* text, uint64_t basis);

// The usual starting basis of Text_Digest.
constexpr uint64_t TEXT_DIGEST_BASIS = 0xcbf29ce484222325ULL;
