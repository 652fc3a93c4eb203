/*
 * Maps the simulator's state file once per process and keeps the pointer. Sim_State_Fresh puts the
 * device fields back to their start values and leaves the magic and the device identities as they
 * are.
 */
#include "board/board_sim_state.h"

#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

SimState* Sim_State() {
  static SimState* state;
  if (state) return state;
  // The descriptor can be closed right after mmap because the mapping stays valid.
  int fd = open(SIM_STATE_PATH, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* map = mmap(nullptr, sizeof(SimState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return nullptr;
  auto* s = static_cast<SimState*>(map);
  // A file without the magic is unmapped and the pointer is not kept, so a later call tries the
  // file again.
  if (Sim_Get(&s->magic) != SIM_MAGIC) {
    munmap(map, sizeof(SimState));
    errno = ENODEV;
    return nullptr;
  }
  state = s;
  return state;
}

// Sim_State_Fresh names every field after the device files.
static_assert(offsetof(SimState, supply) == offsetof(SimState, panel) + 11 * sizeof(uint32_t));
// Together with the assert above, this stops the build when a field is added to SimState or
// SimSupply but not to the lists in Sim_State_Fresh.
static_assert(sizeof(SimSupply) == 12 * sizeof(uint32_t));

void Sim_State_Fresh(SimState* s) {
  for (uint32_t* field : {&s->panel, &s->relay, &s->relay_writes, &s->undervoltage, &s->leds, &s->led_requests,
                          &s->buzzer_tone, &s->buzzer_length, &s->buzzer_mode, &s->buzzer_sounds, &s->rs485})
    Sim_Put(field, 0);
  const uint32_t volts[3] = {240, 120, 50};
  for (SimSupply& su : s->supply) {
    Sim_Put(&su.present, 1);
    // Flags 0x08 marks the values as valid, and volts holds the raw bytes each unit starts with.
    Sim_Put(&su.flags, 0x08);
    for (int i = 0; i < 3; i++) Sim_Put(&su.raw[i], volts[i]);
    for (uint32_t* field : {&su.bad_sum, &su.indicators, &su.polls, &su.writes, &su.bad_head, &su.no_write, &su.refused})
      Sim_Put(field, 0);
  }
}
