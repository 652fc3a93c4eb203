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

// Puts value in place only while the byte still holds expected; 1 when done.
inline int Shm_Swap_Byte_If(uint8_t* field, uint8_t expected, uint8_t value) {
  return __atomic_compare_exchange_n(field, &expected, value, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}
