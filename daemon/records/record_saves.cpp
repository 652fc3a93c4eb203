#include "daemon/records/record_saves.h"

#include "daemon/base/time_base.h"

SaveMark save_marks[SAVED_RECORDS];

void Note_Record_Save(SavedRecord record, FileStatus status) {
  SaveMark& mark = save_marks[record];
  mark.owed = status != FS_OK;
  if (mark.owed) mark.stamp = now;
}
