// nrv_main: the monitoring daemon. Creates and fills the segment, publishes its
// regions once per pass, and removes segment and semaphore when it ends.
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/core/debug.h"
#include "daemon/core/shared_copy.h"

static volatile sig_atomic_t stop_signal;

static void On_Stop_Signal(int) { stop_signal = 1; }

int main() {
  shm_debug_mask = nrv_debug_mask;
  Sem_Create();
  sm_serv1();
  shared_segment->client_slots[SLOT_DAEMON].pid = getpid();

  struct sigaction sa = {};
  sa.sa_handler = On_Stop_Signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  Copy_To_Shared(1, 1);
  while (!stop_signal) {
    Copy_From_Shared();
    if (nrv_work.system_state.quit_request) break;
    usleep(100000);
    Copy_To_Shared(0, 0);
  }
  return Shm_Remove();
}
