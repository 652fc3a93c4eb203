// Start-up loaders of the two log files; a file that cannot be taken leaves
// an empty ring and a fresh file, and the daemon goes on.
#include "daemon/records/log_files.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/records/event_log.h"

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
  // The whole image emptied (a short read leaves nothing partial), position
  // 0, the clearing noted in the event log. The active list stays as it is.
  Clear_Alarm_History();
  Save_Alarm_History();
  history_changed = 0;
  Save_Event_Logs();
}
