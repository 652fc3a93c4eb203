// nrvstatus: the status pages, started by the web server once per request.
#include "common/shm.h"

int main() {
  Sem_Create();
  sm_serv1();
  return 0;
}
