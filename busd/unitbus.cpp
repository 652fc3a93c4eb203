// unitbus: the bus daemon that polls the sensor units on the four serial lines.
#include <unistd.h>

#include "common/shm.h"

int main() {
  Sem_Create();
  sm_serv1();
  shared_segment->client_slots[SLOT_BUS].pid = getpid();
  for (;;) pause();
}
