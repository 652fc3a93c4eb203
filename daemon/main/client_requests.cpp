// Process_Client_Requests: the debounced configuration save, the network
// record save, the client slots' requests and the watched network settings.
#include "daemon/main/client_requests.h"

#include <cstdio>

#include "common/event_entry.h"
#include "common/loaded_mark.h"
#include "common/shm.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/records/access_files.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/config_file.h"
#include "daemon/records/log_files.h"
#include "daemon/clock/maintenance.h"
#include "daemon/services/net_config_file.h"
#include "daemon/services/net_services.h"
#include "daemon/services/snmpd_conf.h"
#include "daemon/records/record_saves.h"
#include "daemon/main/reboot.h"
#include "daemon/main/request_steps.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/records/event_log.h"
#include "daemon/base/syslog_out.h"

namespace {

uint8_t first_pass = 1;
uint8_t config_save_pending;
uint32_t last_edit_stamp;
uint32_t first_edit_stamp;  // the first edit not yet saved

// Every edit restarts the wait, so a user typing several fields costs one save.
void Note_Config_Edit() {
  if (!config_save_pending) first_edit_stamp = now;
  last_edit_stamp = now;
  config_save_pending = 1;
}

// A stream of edits does not keep the changes out of the file (nor a
// failing save from being tried and marked owed) for longer than the
// longest wait. While a reboot program runs there is no wait: it may take
// the board down on any pass.
bool Config_Save_Due() {
  return config_save_pending && (Reboot_Program_Runs() || now - last_edit_stamp > CONFIG_SAVE_DELAY_MS ||
                                 now - first_edit_stamp >= CONFIG_SAVE_LONGEST_MS);
}

// A mark that counts saves still owed (the network record) is lowered by one.
void Lower_Change_Mark(uint8_t* mark) {
  const uint8_t seen = Copy_In_Value(mark);
  if (seen != 0) Settle_Change_Mark(mark, static_cast<uint8_t>(seen - 1));
}

void Save_Edited_Records() {
  for (UnitConfig& config : nrv_work.unit_config) {
    if (config.changed == 0) continue;
    Note_Config_Edit();
    Settle_Change_Mark(&config.changed, 0);
  }
  GeneralSettings& general = nrv_work.general_settings;
  if (general.changed != 0) {
    Note_Config_Edit();
    Settle_Change_Mark(&general.changed, 0);
  }

  int saves = 0;
  if (Config_Save_Due()) {
    config_save_pending = 0;
    Save_Changed = 1;
    Save_Config();
    saves++;
  }
  NetConfig& net = nrv_work.net_config;
  if (net.changed != 0) {
    Save_Net_Config();
    net.changed = 0;
    Write_Snmpd_Conf(0);
    saves++;
  }
  if (saves == 0) return;
  // Only marks still as the copy-in saw them: a page's edit since then is
  // not in what was saved and must keep its mark.
  for (UnitConfig& config : nrv_work.unit_config) Settle_Change_Mark(&config.changed, 0);
  Lower_Change_Mark(&general.changed);
  Lower_Change_Mark(&net.changed);
}

// A failed save is tried again after this long: a full flash is not
// written to on every pass.
constexpr uint32_t SAVE_RETRY_MS = 10000;

// The saver of each record, by SavedRecord.
void (*const record_savers[SAVED_RECORDS])() = {
    Save_Config, Save_Net_Config, Save_Access_Codes, Save_Combinations, Save_Users, Save_Event_Logs, Save_Alarm_History,
};

void Tell_Save(uint16_t number, const char* name) {
  char text[EVENT_TEXT_SIZE + 1];
  Format_Text(text, sizeof text, Get_Text(number), "s", name);
  Add_Event(text, 1);
}

// Owed saves that are due are tried again; a file that just failed is told
// once, and once more when it is saved at last.
void Retry_Record_Saves() {
  for (int r = 0; r < SAVED_RECORDS; r++) {
    SaveMark& mark = save_marks[r];
    if (mark.owed && now - mark.stamp >= SAVE_RETRY_MS) record_savers[r]();
    if (mark.owed && !mark.told) {
      mark.told = 1;
      Tell_Save(TEXT_EV_SAVE_FAILED, saved_record_names[r]);
    } else if (!mark.owed && mark.told) {
      mark.told = 0;
      Tell_Save(TEXT_EV_SAVED_AGAIN, saved_record_names[r]);
    }
  }
}

}  // namespace

void Take_Last_Changes() {
  // This pass's own work goes out first: the copy-in below must lose none of it.
  Copy_To_Shared(0, 0);
  // Under the lock: a page's write-back is whole before the mark goes, and
  // is taken below, or comes after it, and that page finds the mark gone.
  const bool locked = Shm_Lock() == 0;
  Clear_Loaded_Mark();
  if (locked) Shm_Unlock();
  if (Copy_From_Shared() < 0) {
    Tell_Daemon_Fault("Segment not readable at the end: posts since the last pass are not saved");
    return;
  }
  Save_Edited_Records();
  for (uint8_t slot = 0; slot < CLIENT_SLOT_COUNT; slot++) Take_Slot_Saves(slot);
}

void Save_Pending_Config() {
  if (config_save_pending) {
    config_save_pending = 0;
    Save_Config();
  }
  for (int r = 0; r < SAVED_RECORDS; r++) {
    if (save_marks[r].owed) record_savers[r]();
  }
}

int Report_Unsaved_Records() {
  int unsaved = 0;
  for (int r = 0; r < SAVED_RECORDS; r++) {
    if (!save_marks[r].owed) continue;
    unsaved++;
    const char* name = saved_record_names[r];
    char text[EVENT_TEXT_SIZE + 1];
    Format_Text(text, sizeof text, Get_Text(TEXT_SYSLOG_NOT_SAVED), "s", name);
    Tell_Daemon_Fault(text);
    if (!Write_Lost_Marker(static_cast<SavedRecord>(r)))
      printf("'%s.lost' %s\n\r", name, File_Status_Word(FS_CREATION_FAILED));
  }
  return unsaved;
}

void Report_Lost_Changes(uint32_t lost) {
  for (int r = 0; r < SAVED_RECORDS; r++) {
    if (!(lost & 1u << r)) continue;
    Tell_Save(TEXT_EV_CHANGES_LOST, saved_record_names[r]);
    Remove_Lost_Markers(static_cast<SavedRecord>(r));
  }
}

void Process_Client_Requests() {
  if (first_pass) {
    Remember_Watched_Settings();
    Set_Ethernet_Mode(1);
    first_pass = 0;
  }
  Save_Edited_Records();
  for (uint8_t slot = 0; slot < CLIENT_SLOT_COUNT; slot++) Take_Slot_Requests(slot);
  Retry_Record_Saves();
  Check_Watched_Settings();
  Switch_Modem_Line();
  Write_Syslog_Conf();
}

void Start_Client_Requests() {
  first_pass = 1;
  config_save_pending = 0;
  last_edit_stamp = 0;
}
