// ALARM.HISTORY through the start-up loader, then the history's text file and
// the RSS feed written from it.
#include "daemon/records/log_files.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_list.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RecordBlock region{&nrv_work.alarm_history, sizeof nrv_work.alarm_history};
  Fuzz_Load_Twice(ALARM_HISTORY_PATH, data, size, Load_Alarm_History, &region, 1);
  Write_Alarm_History_Text();
  Write_Rss_Feed();
  return 0;
}
