// The request bytes of the client slots. Any program may set one in its slot;
// the daemon takes it with one atomic exchange before the work, so a request
// set again while the work runs is seen on the next pass.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/net_config.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "daemon/clock/clock.h"
#include "daemon/records/access_files.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/config_file.h"
#include "daemon/records/language.h"
#include "daemon/records/log_files.h"
#include "daemon/clock/maintenance.h"
#include "daemon/services/net_services.h"
#include "daemon/services/snmpd_conf.h"
#include "daemon/services/ppp_files.h"
#include "daemon/main/client_requests.h"
#include "daemon/main/reboot.h"
#include "daemon/main/request_steps.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/records/event_log.h"
#include "daemon/monitor/snmp_traps.h"

namespace {

// download_progress of a rack controller: which of its files ended.
constexpr uint8_t VAM_BOTH_DONE = 6;
constexpr uint8_t VAM_CONTROLLER_DONE = 7;
constexpr uint8_t VAM_ANTENNA_DONE = 8;

const RegionId net_region[] = {REGION_NET_CONFIG};
const RegionId access_regions[] = {REGION_ACCESS_TABLE};
const RegionId combination_regions[] = {REGION_COMBINATIONS, REGION_COMBINATION_LOGIC, REGION_SHUTDOWN_SERVERS};
const RegionId user_regions[] = {REGION_USER_TABLE};

void Add_Text_Event(uint16_t number) { Add_Event(Get_Text(number), 1); }

void Set_Factory_Defaults(uint8_t) {
  Set_Config_Defaults();
  Save_Config();
  Set_Access_Defaults();
  Save_Access_Codes();
  Set_Combination_Defaults(COMBINATION_GROUP_ALL);
  Save_Combinations();
  Copy_To_Shared(1, 1);
  Add_Text_Event(TEXT_EV_DEFAULTS);
}

void Reboot(uint8_t slot) {
  printf("Reboot from %d\n\r", slot);
  for (uint8_t receiver = 0; receiver < TRAP_RECEIVERS; receiver++) Send_Link_Trap(0, receiver);
  Add_Text_Event(TEXT_EV_REBOOT);
  Reboot_Board();
}

void Save_Access(uint8_t) { Save_Access_Codes(); }
void Save_Combination_Tables(uint8_t) { Save_Combinations(); }
void Save_User_Table(uint8_t) { Save_Users(); }
void Rebuild_Time_Zone(uint8_t) { Request_Time_Zone_Rebuild(); }
void Redo_Modem(uint8_t) {
  Write_Ppp_Files();
  Start_Ppp_Dial_Out();
}
void Redo_Modem_Files(uint8_t) { Write_Ppp_Files(); }
void Redo_Dial_Out(uint8_t) { Start_Ppp_Dial_Out(); }
void Restart_Snmp_Agent(uint8_t) { Write_Snmpd_Conf(1); }
void Report_Units_Again(uint8_t) {
  Add_Text_Event(TEXT_EV_RESEND);
  Report_Unit_State_Changes(1);
}
void Clear_History(uint8_t) {
  Clear_Alarm_History();
  Save_Alarm_History();
}
// Clearing records the clearing as the ring's first event and saves the ring.
void Clear_Events(uint8_t) { Clear_Event_Log(); }
void Ping_Address(uint8_t slot) {
  const ClientSlot& s = shared_segment->client_slots[slot];
  char address[sizeof s.ping_address + 1];
  Copy_Field(address, sizeof address, s.ping_address, sizeof s.ping_address);
  Ping_Request(address);
}

// One request byte: the regions it takes over (copied in under one lock
// after the byte was taken) and the work.
struct SlotRequest {
  uint16_t offset;  // in ClientSlot
  const RegionId* regions;
  uint8_t region_count;
  void (*action)(uint8_t slot);
};

#define REQUEST(field, regions, action) \
  { offsetof(ClientSlot, field), regions, sizeof regions / sizeof(RegionId), action }
#define REQUEST_ALONE(field, action) \
  { offsetof(ClientSlot, field), nullptr, 0, action }

// In the order the work must run when several requests wait in one slot.
// The first SAVE_REQUESTS hand a table over to be saved.
constexpr int SAVE_REQUESTS = 3;
const SlotRequest slot_requests[] = {
    REQUEST(access_changed, access_regions, Save_Access),
    REQUEST(combinations_changed, combination_regions, Save_Combination_Tables),
    REQUEST(users_changed, user_regions, Save_User_Table),
    REQUEST_ALONE(defaults_request, Set_Factory_Defaults),
    REQUEST_ALONE(reboot_request, Reboot),
    REQUEST(tz_request, net_region, Rebuild_Time_Zone),
    REQUEST(modem_request, net_region, Redo_Modem),
    REQUEST(modem_files_request, net_region, Redo_Modem_Files),
    REQUEST(dialout_request, net_region, Redo_Dial_Out),
    REQUEST_ALONE(snmp_changed, Restart_Snmp_Agent),
    REQUEST_ALONE(resend_request, Report_Units_Again),
    REQUEST_ALONE(clear_history_request, Clear_History),
    REQUEST_ALONE(clear_events_request, Clear_Events),
    REQUEST_ALONE(ping_request, Ping_Address),
};

#undef REQUEST
#undef REQUEST_ALONE

// Bit 3 marks the request; bits 0..2 are taken with it in one step.
void Take_Net_Reload(ClientSlot& slot) {
  if (!(Shm_Get_Byte(&slot.net_reload) & NET_RELOAD_REQUEST)) return;
  const uint8_t bits =
      Shm_Clear_Bits(&slot.net_reload, NET_RELOAD_REQUEST | NET_RELOAD_INTERFACE | NET_RELOAD_ROUTES);
  // The record the request came with is gone with a removed segment.
  if (Copy_Regions_In(net_region, 1) < 0) return;
  if (bits & NET_RELOAD_INTERFACE) {
    Configure_Interface();
    Add_Default_Route();
  } else if (bits & NET_RELOAD_ROUTES) {
    Add_Default_Route();
  }
}

void Add_Download_Event(uint8_t unit, int major, int minor, uint16_t part_text) {
  const UnitStatus& status = nrv_work.unit_status[unit];
  char name[sizeof status.name + 1];
  Copy_Field(name, sizeof name, status.name, sizeof status.name);
  char text[EVENT_TEXT_SIZE + 1];
  Format_Text(text, sizeof text, Get_Text(TEXT_EV_DOWNLOAD), "isii", unit + 1, name, major, minor);
  if (part_text != 0) {
    const size_t used = strlen(text);
    snprintf(text + used, sizeof text - used, " %s", Get_Text(part_text));
  }
  Add_Event(text, 1);
}

// Versions of a rack controller's parts count in thousandths.
void Add_Vam_Event(uint8_t unit, int32_t version, uint16_t part_text) {
  Add_Download_Event(unit, version / 1000, version % 1000, part_text);
}

void Take_Download_Report(ClientSlot& slot, uint8_t unit) {
  const uint8_t progress = Shm_Get_Byte(&slot.download_progress[unit]);
  if (progress <= DOWNLOAD_ENDED_ABOVE) return;
  UnitConfig& config = nrv_work.unit_config[unit];
  // From the segment, not this pass's copy: unitbus writes the new version
  // there before the report, and the copy may predate both.
  config.version = Shm_Get_Byte(&shared_segment->bus_status[unit].version);
  Save_Changed = 1;
  Save_Config();
  const VamUnitData& vam = shared_segment->vam_unit_data[unit];
  const bool rack_controller = config.unit_type == UNIT_TYPE_VAM;
  if (rack_controller && (progress == VAM_BOTH_DONE || progress == VAM_CONTROLLER_DONE))
    Add_Vam_Event(unit, vam.sw_controller, TEXT_VAM_CONTROLLER);
  if (rack_controller && (progress == VAM_BOTH_DONE || progress == VAM_ANTENNA_DONE))
    Add_Vam_Event(unit, vam.sw_antenna, TEXT_VAM_ANTENNA);
  // Any other end (and a rack controller's value above 8) tells the unit's own version.
  if (!rack_controller || progress > VAM_ANTENNA_DONE) Add_Download_Event(unit, config.version >> 4, config.version & 0x0F, 0);
  // A new report that came in meanwhile stays for the next pass.
  Shm_Swap_Byte_If(&slot.download_progress[unit], progress, 0);
}

void Take_Request(uint8_t slot_number, const SlotRequest& request) {
  uint8_t* field = reinterpret_cast<uint8_t*>(&shared_segment->client_slots[slot_number]) + request.offset;
  if (Shm_Get_Byte(field) == 0 || Shm_Take_Byte(field) == 0) return;
  if (request.region_count && Copy_Regions_In(request.regions, request.region_count) < 0) return;
  request.action(slot_number);
}

}  // namespace

void Take_Slot_Requests(uint8_t slot_number) {
  ClientSlot& slot = shared_segment->client_slots[slot_number];
  Take_Net_Reload(slot);
  for (const SlotRequest& request : slot_requests) Take_Request(slot_number, request);
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) Take_Download_Report(slot, unit);
}

void Take_Slot_Saves(uint8_t slot_number) {
  for (int r = 0; r < SAVE_REQUESTS; r++) Take_Request(slot_number, slot_requests[r]);
}
