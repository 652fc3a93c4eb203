#include "common/vam_busy.h"

#include <ctime>

#include "common/shm_field.h"
#include "common/vam_unit_data.h"

namespace {

uint64_t Now_Ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// One millisecond between two looks: the holder is another process.
void Pause() {
  timespec t = {0, 1000000};
  nanosleep(&t, nullptr);
}

template <typename Try>
bool Wait_For(unsigned wait_ms, Try attempt) {
  uint64_t end = Now_Ms() + wait_ms;
  for (;;) {
    if (attempt()) return true;
    if (Now_Ms() >= end) return false;
    Pause();
  }
}

}  // namespace

bool Vam_Busy_Read_Begin(uint32_t* word, uint32_t reading_bit, unsigned wait_ms) {
  return Wait_For(wait_ms, [&] {
    if (Shm_Get_Word(word) & VAM_FLAG_WRITING) return false;
    uint32_t before = Shm_Set_Word_Bits(word, reading_bit);
    if (!(before & VAM_FLAG_WRITING)) return true;
    // A writer came in between: step back unless the bit was held before.
    if (!(before & reading_bit)) Shm_Clear_Word_Bits(word, reading_bit);
    return false;
  });
}

void Vam_Busy_Read_End(uint32_t* word, uint32_t reading_bit) { Shm_Clear_Word_Bits(word, reading_bit); }

bool Vam_Busy_Write_Begin(uint32_t* word, unsigned wait_ms) {
  return Wait_For(wait_ms, [&] { return Shm_Swap_Word_If(word, 0, VAM_FLAG_WRITING) != 0; });
}

void Vam_Busy_Write_End(uint32_t* word) { Shm_Clear_Word_Bits(word, VAM_FLAG_WRITING); }
