#include "daemon/monitor/log_saves.h"

#include <cstdint>

#include "daemon/records/log_files.h"
#include "daemon/base/time_base.h"
#include "daemon/records/event_log.h"
#include "daemon/monitor/alarm_list.h"

namespace {

constexpr uint32_t SAVE_INTERVAL_MS = 1800000;

// One 30-minute save: the first step only stamps (the start-up loaded the
// file already; loading it again here would drop the first minutes), and a
// due save waits until something changed.
struct PeriodicSave {
  uint8_t started;
  uint8_t due;
  uint32_t stamp;
};
PeriodicSave event_save;
PeriodicSave history_save;

void Save_Step(PeriodicSave& save, uint8_t& changed, void (*save_file)()) {
  if (!save.started) {
    save.started = 1;
    save.stamp = now;
  }
  if (now - save.stamp > SAVE_INTERVAL_MS) {
    save.due = 1;
    save.stamp = now;
  }
  if (save.due && changed) {
    save_file();
    changed = 0;
    save.due = 0;
    save.stamp = now;
  }
}

}  // namespace

void Save_Event_Logs_Periodic() { Save_Step(event_save, events_changed, Save_Event_Logs); }

void Save_Alarm_History_Periodic() { Save_Step(history_save, history_changed, Save_Alarm_History); }

void Start_Periodic_Log_Saves() {
  event_save = {};
  history_save = {};
}

void Save_Changed_Logs() {
  if (events_changed) {
    Save_Event_Logs();
    events_changed = 0;
  }
  if (history_changed) {
    Save_Alarm_History();
    history_changed = 0;
  }
}
