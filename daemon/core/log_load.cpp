// Start-up loaders of the two log files; a file that cannot be taken leaves
// an empty ring and a fresh file, and the daemon goes on.
#include <cstring>

#include "common/text_table.h"
#include "daemon/core/log_files.h"
#include "daemon/core/shared_copy.h"
#include "daemon/monitor/event_log.h"

namespace {
constexpr int TEXT_ALARM_HISTORY_CLEARED = 2422;
}  // namespace

void Load_Event_Logs() {
  FileStatus status = Read_Event_Logs();
  if (status == FS_OK) return;
  Print_File_Status("EVENT.LOGS", status);
  Clear_Event_Log();
}

void Load_Alarm_History() {
  FileStatus status = Read_Alarm_History();
  if (status == FS_OK) return;
  Print_File_Status("ALARM.HISTORY", status);
  // Whole image emptied, so a short read leaves nothing partial; position 0.
  memset(&nrv_work.alarm_history, 0, sizeof nrv_work.alarm_history);
  Save_Alarm_History();
  Add_Event(Get_Text(TEXT_ALARM_HISTORY_CLEARED), 1);
  Save_Event_Logs();
}
