#include "common/vam_busy.h"

#include <ctime>

#include "common/shm_field.h"
#include "common/vam_unit_data.h"

namespace {

uint32_t Monotonic_Ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u);
}

// One millisecond between two looks: the holder is another process.
void Pause_1ms() {
  timespec t = {0, 1000000};
  nanosleep(&t, nullptr);
}

// Tries until attempt() succeeds (true) or wait_ms have passed (false).
// Differences of the wrapping counter, so its wrap costs nothing.
template <typename Try>
bool Wait_For(unsigned wait_ms, const VamBusyClock& clock, Try attempt) {
  const uint32_t start = clock.now_ms();
  for (;;) {
    if (attempt()) return true;
    if (clock.now_ms() - start > wait_ms) return false;
    clock.pause();
  }
}

}  // namespace

const VamBusyClock vam_busy_monotonic = {Monotonic_Ms, Pause_1ms};

bool Vam_Busy_Read_Begin(uint32_t* word, uint32_t reading_bit, unsigned wait_ms, VamBusyOnStale on_stale,
                         const VamBusyClock& clock) {
  const bool taken = Wait_For(wait_ms, clock, [&] {
    if (Shm_Get_Word(word) & VAM_FLAG_WRITING) return false;
    uint32_t before = Shm_Set_Word_Bits(word, reading_bit);
    if (!(before & VAM_FLAG_WRITING)) return true;
    // A writer came in between: step back unless the bit was held before.
    if (!(before & reading_bit)) Shm_Clear_Word_Bits(word, reading_bit);
    return false;
  });
  if (taken || on_stale == VAM_BUSY_REFUSE) return taken;
  Shm_Clear_Word_Bits(word, VAM_FLAG_WRITING);
  Shm_Set_Word_Bits(word, reading_bit);
  return true;
}

void Vam_Busy_Read_End(uint32_t* word, uint32_t reading_bit) { Shm_Clear_Word_Bits(word, reading_bit); }

bool Vam_Busy_Write_Begin(uint32_t* word, unsigned wait_ms, VamBusyOnStale on_stale, const VamBusyClock& clock) {
  const bool taken = Wait_For(wait_ms, clock, [&] { return Shm_Swap_Word_If(word, 0, VAM_FLAG_WRITING) != 0; });
  if (taken || on_stale == VAM_BUSY_REFUSE) return taken;
  // Every flag of every program is dropped: the hold is taken as stale.
  Shm_Put_Word(word, VAM_FLAG_WRITING);
  return true;
}

void Vam_Busy_Write_End(uint32_t* word) { Shm_Clear_Word_Bits(word, VAM_FLAG_WRITING); }
