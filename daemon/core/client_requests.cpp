// Process_Client_Requests: the debounced configuration save, the network
// record save, the client slots' requests and the watched network settings.
#include "daemon/core/client_requests.h"

#include "common/shm.h"
#include "daemon/core/config_file.h"
#include "daemon/core/maintenance.h"
#include "daemon/core/net_config_file.h"
#include "daemon/core/net_services.h"
#include "daemon/core/snmpd_conf.h"
#include "daemon/core/request_steps.h"
#include "daemon/core/shared_copy.h"
#include "daemon/core/time_base.h"
#include "daemon/monitor/syslog_out.h"

namespace {

uint8_t first_pass = 1;
uint8_t config_save_pending;
uint32_t last_edit_stamp;

// Every edit restarts the wait, so a user typing several fields costs one save.
void Note_Config_Edit() {
  last_edit_stamp = now;
  config_save_pending = 1;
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
  if (config_save_pending && now - last_edit_stamp > CONFIG_SAVE_DELAY_MS) {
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

}  // namespace

void Save_Pending_Config() {
  if (!config_save_pending) return;
  config_save_pending = 0;
  Save_Config();
}

void Process_Client_Requests() {
  if (first_pass) {
    Remember_Watched_Settings();
    Set_Ethernet_Mode(1);
    first_pass = 0;
  }
  Save_Edited_Records();
  for (uint8_t slot = 0; slot < CLIENT_SLOT_COUNT; slot++) Take_Slot_Requests(slot);
  Check_Watched_Settings();
  Switch_Modem_Line();
  Write_Syslog_Conf();
}
