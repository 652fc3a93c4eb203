// Unit detection. A unit is examined when the bus reports it new, when the
// panel key is held, or on a client's re-detect or clear-all command (again
// once identified, when that came too early for a changed or new unit); what
// it then gets (a reset, its defaults, a full re-initialisation) depends on
// its unit state and on whether the bus has identified it completely.
#include "daemon/monitor/detection.h"

#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "daemon/records/combination_file.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/records/transfer_files.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/combinations.h"
#include "daemon/monitor/supply_monitor.h"
#include "daemon/monitor/panel.h"
#include "daemon/monitor/unit_cycle.h"
#include "daemon/monitor/unit_defaults.h"

namespace {

// BusStatus.received_parts once identification, values and outputs are in.
constexpr uint8_t BUS_IDENTIFIED = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;

uint32_t key_stamp;
uint8_t key_long;
uint8_t key_taken;

// A re-detection asked for while a changed or new unit is still being
// identified (a power unit whose first module answers late reports its type
// before its identity) cannot set it up yet: it waits for the identification
// rather than being lost.
uint8_t setup_waiting[UNIT_COUNT];

// 1 once per hold of the panel key longer than KEY_HOLD_MS.
bool Key_Held_Long() {
  if (!panel_key) {
    key_stamp = now;
    key_long = 0;
    key_taken = 0;
  } else if (now - key_stamp > KEY_HOLD_MS) {
    key_long = 1;
  }
  if (key_long && !key_taken) {
    key_taken = 1;
    return true;
  }
  return false;
}

// Faulty units are reset on re-detection, except the kinds whose fault is a
// report of their own (cooling and wireless units keep their set-up).
bool Fault_Resets(uint8_t bus_type) {
  return bus_type != UNIT_TYPE_COOLING && bus_type != UNIT_TYPE_WIRELESS_16 && bus_type != UNIT_TYPE_WIRELESS_32;
}

// The power modules and strips report every message again after a set-up.
bool Reports_Again_After_Setup(uint8_t bus_type) {
  switch (bus_type) {
    case UNIT_TYPE_QEL_4:
    case UNIT_TYPE_QEL_8:
    case UNIT_TYPE_QEL_S:
    case UNIT_TYPE_QEL_6:
    case UNIT_TYPE_QEL_8X:
    case UNIT_TYPE_QEL_SX:
    case UNIT_TYPE_QEL_6X:
    case UNIT_TYPE_QEL_SB:
      return true;
    default:
      return false;
  }
}

bool Identified(int unit) { return nrv_work.bus_status[unit].received_parts == BUS_IDENTIFIED; }

// A changed or new unit is set up only from a complete identification.
bool Awaits_Setup(int unit) {
  const uint8_t state = nrv_work.unit_status[unit].unit_state;
  return state == UNIT_STATE_CHANGED || state == UNIT_STATE_NEW;
}

void Take_Identity(int unit) {
  UnitConfig& config = nrv_work.unit_config[unit];
  const BusStatus& bus = nrv_work.bus_status[unit];
  config.serial = static_cast<uint32_t>(bus.serial);
  config.version = bus.version;
}

// Examines one unit; true when it was set up or reset.
bool Examine_Unit(int unit) {
  UnitStatus& status = nrv_work.unit_status[unit];
  UnitConfig& config = nrv_work.unit_config[unit];
  const BusStatus& bus = nrv_work.bus_status[unit];
  const bool identified = Identified(unit);
  bool handled = false;

  status.clear_request = 1;
  if (!(status.unit_state == UNIT_STATE_CHANGED && identified)) {
    if (status.unit_state == UNIT_STATE_LOST || status.unit_state == UNIT_STATE_ABSENT ||
        (status.unit_state == UNIT_STATE_2 && Fault_Resets(bus.unit_type))) {
      Reset_Unit(static_cast<uint8_t>(unit));
      config.serial = 0;
      handled = true;
    } else if ((status.unit_state == UNIT_STATE_NEW || bus.unit_state == UNIT_STATE_BUS_NEW) && identified) {
      if (bus.unit_type != UNIT_TYPE_VAM) Set_Unit_Defaults(static_cast<uint8_t>(unit));
      Take_Identity(unit);
      handled = true;
    }
  } else if (bus.value_count != 0 || bus.unit_type != UNIT_TYPE_VAM) {
    // A different unit on the line: start it from scratch, combinations too.
    Reset_Unit(static_cast<uint8_t>(unit));
    config.unit_type = bus.unit_type;
    Set_Unit_Defaults(static_cast<uint8_t>(unit));
    Take_Identity(unit);
    Set_Combination_Defaults(static_cast<uint8_t>(unit));
    Save_Combinations();
    // A removed segment gets the tables with the publication after the re-attach.
    if (Shm_Lock() == 0) {
      memcpy(shared_segment->combinations, nrv_work.combinations, sizeof nrv_work.combinations);
      Shm_Unlock();
    }
    handled = true;
  }

  if (handled) {
    detect_done[unit] = 1;
    query_pending[unit] = 1;
    quit_import_armed = 1;
    if (Reports_Again_After_Setup(bus.unit_type)) {
      const uint8_t count = Unit_Message_Count(unit);
      for (int j = 0; j < count; j++) last_message_status[unit][j] = 0;
    }
  }
  supply_recheck = 1;
  return handled;
}

}  // namespace

void Init_Detection() {
  key_stamp = now;
  key_long = 0;
  key_taken = 0;
  memset(setup_waiting, 0, sizeof setup_waiting);
}

uint8_t Take_Client_Command() {
  for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
    uint8_t* field = &shared_segment->client_slots[k].client_command;
    if (!Shm_Get_Byte(field)) continue;
    const uint8_t command = Shm_Take_Byte(field);
    if (command) return command;
  }
  return CLIENT_CMD_NONE;
}

uint8_t User_May_Change_Unit(int unit, int user) {
  if (unit < 0 || unit >= UNIT_COUNT || user < 0 || user >= WEB_USERS) return 0;
  return (nrv_work.user_table.unit_rights[user] >> (8 * unit + 1)) & 1;
}

void Request_Message_Resend() {
  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    const uint8_t count = Unit_Message_Count(unit);
    for (int j = 0; j < count; j++) {
      switch (nrv_work.unit_status[unit].message_status[j]) {
        case 5: case 6: case 7: case 8: case 11: case 12: case 22:
          last_message_status[unit][j] = MSG_STATUS_RESEND;
          break;
        default:
          break;
      }
    }
  }
}

void Detect_Units() {
  const bool key_redetect = Key_Held_Long();
  const uint8_t command = Take_Client_Command();
  if (command == CLIENT_CMD_RESEND) Request_Message_Resend();

  bool any_handled = false;
  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    UnitStatus& status = nrv_work.unit_status[unit];
    const uint8_t bus_state = nrv_work.bus_status[unit].unit_state;
    if (command >= CLIENT_CMD_CLEAR_BY_USER && command < CLIENT_CMD_CLEAR_BY_ADMIN &&
        User_May_Change_Unit(unit, command - CLIENT_CMD_CLEAR_BY_USER))
      status.clear_request = 1;

    const bool asked = key_redetect || command == CLIENT_CMD_REDETECT || command == CLIENT_CMD_CLEAR_BY_ADMIN;
    bool examine = (bus_state == UNIT_STATE_BUS_NEW && detect_done[unit] != 1) || asked;
    if (setup_waiting[unit] && (Identified(unit) || !Awaits_Setup(unit))) {
      // The wait ends: identified, the unit is set up now; lost or in service
      // meanwhile, it has nothing left to set up.
      examine = examine || Awaits_Setup(unit);
      setup_waiting[unit] = 0;
    }
    if (examine) {
      if (Examine_Unit(unit)) any_handled = true;
      else if (asked && Awaits_Setup(unit) && !Identified(unit)) setup_waiting[unit] = 1;
    } else if (bus_state != UNIT_STATE_BUS_NEW) {
      detect_done[unit] = 0;
    }
  }

  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    // The query waits for a free round: a queued name or output job is kept.
    if (query_pending[unit] && idle_seen[unit] && pending_job[unit] == JOB_NONE) {
      query_pending[unit] = 0;
      pending_job[unit] = JOB_SEND_Q;
    }
  }

  if (any_handled) {
    Save_Changed = 1;
    Update_Active_Inputs();
    nrv_work.general_settings.changed = 1;
  }
}
