#include "board/board_sim_state.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

SimState* Sim_State() {
  static SimState* state;
  if (state) return state;
  int fd = open(SIM_STATE_PATH, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* map = mmap(nullptr, sizeof(SimState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return nullptr;
  auto* s = static_cast<SimState*>(map);
  if (Sim_Get(&s->magic) != SIM_MAGIC) {
    munmap(map, sizeof(SimState));
    errno = ENODEV;
    return nullptr;
  }
  state = s;
  return state;
}
