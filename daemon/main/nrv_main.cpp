// nrv_main: the monitoring daemon. Creates and fills the segment, runs its
// main loop until the quit byte or SIGTERM/SIGINT, then removes segment and
// semaphore. Ends with status 1 when a record file could not be saved.
#include <cstdio>
#include <sys/klog.h>

#include "common/shm.h"
#include "daemon/main/client_requests.h"
#include "daemon/main/daemon.h"
#include "daemon/base/debug.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/log_saves.h"

int main(int argc, char* argv[]) {
  // The console is the daemon's log: lines must not wait in a buffer, nor
  // reach a started program twice.
  setvbuf(stdout, nullptr, _IONBF, 0);
  shm_debug_mask = nrv_debug_mask;
  shm_lock_report = 1;
  Install_Stop_Handlers();
  // Before any record is loaded: the conversion of an old NET.CFG depends on it.
  nrv_work.system_state.hw_generation = Hardware_Generation(argc, argv);
  const char* failure = Init_Process();
  if (!failure) failure = Init_Services();
  if (failure) {
    printf("\n\rNRV fatal error\r%s", failure);
    return 1;
  }
  // Inside a private board the kernel log is out of reach; the daemon runs on.
  klogctl(8, nullptr, 4);
  klogctl(6, nullptr, 0);
  Main_Loop();
  Take_Last_Changes();
  Save_Pending_Config();
  Save_Changed_Logs();
  // A change that no save took is lost with this stop: never end as if all
  // were well.
  const int unsaved = Report_Unsaved_Records();
  Release_Ipc();
  return unsaved ? 1 : 0;
}
