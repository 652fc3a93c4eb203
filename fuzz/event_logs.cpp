// EVENT.LOGS through the start-up loader, then event.log written from it.
#include "daemon/records/log_files.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/event_log.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RecordBlock region{&nrv_work.event_log, sizeof nrv_work.event_log};
  Fuzz_Load_Twice(EVENT_LOGS_PATH, data, size, Load_Event_Logs, &region, 1);
  Write_Event_Log_Text();
  return 0;
}
