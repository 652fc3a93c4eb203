// Single bytes that programs read and write in place in the segment, without
// the lock (request bytes of the client slots and the like). A request is
// taken with one atomic exchange, so a request written between read and clear
// is never lost.
#pragma once
#include <cstdint>

inline uint8_t Shm_Get_Byte(const uint8_t* field) { return __atomic_load_n(field, __ATOMIC_ACQUIRE); }

inline void Shm_Put_Byte(uint8_t* field, uint8_t value) { __atomic_store_n(field, value, __ATOMIC_RELEASE); }

// Reads the byte and leaves 0 in its place.
inline uint8_t Shm_Take_Byte(uint8_t* field) { return __atomic_exchange_n(field, 0, __ATOMIC_ACQ_REL); }

// Clears the given bits and returns the byte as it was before.
inline uint8_t Shm_Clear_Bits(uint8_t* field, uint8_t bits) {
  return __atomic_fetch_and(field, static_cast<uint8_t>(~bits), __ATOMIC_ACQ_REL);
}

// Sets the given bits and returns the byte as it was before.
inline uint8_t Shm_Set_Bits(uint8_t* field, uint8_t bits) { return __atomic_fetch_or(field, bits, __ATOMIC_ACQ_REL); }

// Puts value in place only while the byte still holds expected; 1 when done.
inline int Shm_Swap_Byte_If(uint8_t* field, uint8_t expected, uint8_t value) {
  return __atomic_compare_exchange_n(field, &expected, value, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

// Adds n to the byte (change counters that the other side clears).
inline uint8_t Shm_Add_Byte(uint8_t* field, uint8_t n) { return __atomic_fetch_add(field, n, __ATOMIC_ACQ_REL); }

// Flips the given bits; returns the byte as it was before.
inline uint8_t Shm_Flip_Bits(uint8_t* field, uint8_t bits) { return __atomic_fetch_xor(field, bits, __ATOMIC_ACQ_REL); }

// The same for 32-bit words (flag words, busy words, values that the bus
// side publishes in place). The word must be 4-byte aligned in the segment:
// only then is each access one load or store that no reader sees half done.
inline uint32_t Shm_Get_Word(const uint32_t* field) { return __atomic_load_n(field, __ATOMIC_ACQUIRE); }

inline void Shm_Put_Word(uint32_t* field, uint32_t value) { __atomic_store_n(field, value, __ATOMIC_RELEASE); }

// Puts value in place and returns what the word held.
inline uint32_t Shm_Exchange_Word(uint32_t* field, uint32_t value) {
  return __atomic_exchange_n(field, value, __ATOMIC_ACQ_REL);
}

// Sets the given bits; returns the word as it was before.
inline uint32_t Shm_Set_Word_Bits(uint32_t* field, uint32_t bits) {
  return __atomic_fetch_or(field, bits, __ATOMIC_ACQ_REL);
}

// Clears the given bits; returns the word as it was before.
inline uint32_t Shm_Clear_Word_Bits(uint32_t* field, uint32_t bits) {
  return __atomic_fetch_and(field, ~bits, __ATOMIC_ACQ_REL);
}

inline uint32_t Shm_Add_Word(uint32_t* field, uint32_t n) { return __atomic_fetch_add(field, n, __ATOMIC_ACQ_REL); }

// Puts value in place only while the word still holds expected; 1 when done.
inline int Shm_Swap_Word_If(uint32_t* field, uint32_t expected, uint32_t value) {
  return __atomic_compare_exchange_n(field, &expected, value, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

// Signed twins for words that hold values.
inline int32_t Shm_Get_Int(const int32_t* field) { return __atomic_load_n(field, __ATOMIC_ACQUIRE); }

inline void Shm_Put_Int(int32_t* field, int32_t value) { __atomic_store_n(field, value, __ATOMIC_RELEASE); }
