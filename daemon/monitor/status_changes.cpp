// The status-change list: a ring of the last 150 state changes in the daemon's
// working copy, published by the next copy-out.
#include <cstring>

#include "common/date_words.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/panel.h"

void Add_Status_Change(uint8_t source, uint8_t index, uint8_t state) {
  StatusChangeList& list = nrv_work.status_change_list;
  // The index comes from the segment: anything past the last entry restarts
  // the ring instead of writing beyond it.
  uint16_t newest = list.newest;
  newest = newest >= STATUS_CHANGE_COUNT - 1 ? 0 : static_cast<uint16_t>(newest + 1);
  list.newest = newest;

  StatusChange& entry = list.entries[newest];
  memset(&entry, 0, sizeof entry);
  entry.date = Pack_Date_Word(clock_local);
  entry.time = Pack_Time_Word(clock_local);
  entry.source = source;
  entry.index = index;
  entry.state = state;
  status_changes_dirty = 1;
}
