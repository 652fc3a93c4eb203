#include "tests/daemon/monitor/unit_cycle_doubles.h"

#include <cstdio>
#include <cstring>

#include "daemon/access/door_control.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/event_log.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/combinations.h"
#include "daemon/monitor/supply_monitor.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/monitor/snmp_traps.h"
#include "daemon/monitor/unit_defaults.h"

NeighbourCalls calls;
// Indexed by receiver & 3; a test clears an entry to make Schedule_Allows_Unit refuse that
// receiver.
uint8_t schedule_allows[4] = {1, 1, 1, 1};

void Reset_Calls() {
  memset(&calls, 0, sizeof calls);
  memset(schedule_allows, 1, sizeof schedule_allows);
}

// The panel key as the panel poll would leave it.
uint8_t panel_key;
uint8_t supply_recheck;

// Acquisition: takes the unit state the bus reports, as its frame does.
void Process_Unit_Data(uint8_t unit) {
  calls.process_unit_data[unit]++;
  const uint8_t bus_state = nrv_work.bus_status[unit].unit_state;
  if (bus_state != 4) nrv_work.unit_status[unit].unit_state = bus_state == 5 ? 8 : bus_state;
}
// Status and config are zeroed first, so only unit_type 1 and unit_state 7 survive the reset.
void Reset_Unit(uint8_t unit) {
  calls.reset_unit[unit]++;
  memset(&nrv_work.unit_status[unit], 0, sizeof(UnitStatus));
  memset(&nrv_work.unit_config[unit], 0, sizeof(UnitConfig));
  nrv_work.unit_config[unit].unit_type = 1;
  nrv_work.unit_status[unit].unit_state = 7;
}
void Set_Unit_Defaults(uint8_t unit) {
  calls.set_unit_defaults[unit]++;
  nrv_work.unit_config[unit].unit_type = nrv_work.bus_status[unit].unit_type;
}

// Only the Type2 evaluator counts, once per message pass; the other evaluators do nothing.
void Evaluate_Messages_Type2() { calls.message_blocks++; }
void Evaluate_Messages_Type4() {}
void Evaluate_Messages_Type5() {}
void Evaluate_Messages_Type7() {}
void Evaluate_Messages_Type8() {}
void Evaluate_Messages_Type18() {}
void Evaluate_Messages_Type10() {}
void Evaluate_Messages_Type6() {}
void Evaluate_Messages_Type11() {}
void Reset_Message_States() {}
void Run_Door_Control() {}
void Evaluate_Messages_Vam() {}

void Transfer_Set_Requests() { calls.transfers++; }
void Clear_Group_Transfer_Flags() {}
void Reset_Set_Transfer() {}

// Only the most recent alarm update is kept in last_alarm.
void Update_Alarm_List(uint8_t source, uint8_t index, uint8_t status) {
  calls.alarm_updates++;
  calls.last_alarm = {source, index, status};
}
uint8_t Remove_Alarms_Of_Source(uint8_t source) {
  // The source is folded to its low four bits, so sources 1 and 17 share a counter. The function
  // always returns 0.
  calls.removals[source & 15]++;
  return 0;
}
uint8_t Remove_Supply_Alarms(uint8_t supply) {
  // Supplies are folded to bit 0, so supply 2 counts as supply 0.
  calls.supply_removals[supply & 1]++;
  return 0;
}
void Evaluate_Combinations(uint8_t, uint8_t) { calls.combinations++; }
void Update_Active_Inputs() { calls.active_inputs++; }
void Syslog_Unit_State(uint8_t, uint8_t) { calls.syslog_unit_states++; }

int Send_Alarm_Trap(int kind, int, int) {
  calls.traps++;
  // The kind is folded to four bits like the removal counters, and every trap reports success with
  // 1.
  calls.trap_kind[kind & 15]++;
  return 1;
}
// Receiver 5 reads slot 1 because of the & 3 fold.
uint8_t Schedule_Allows_Unit(uint8_t receiver) { return schedule_allows[receiver & 3]; }

// The combination file: counted, no file is written.
void Set_Combination_Defaults(uint8_t group) {
  // Groups 4 and above are not counted.
  if (group < 4) calls.combination_defaults[group]++;
}
void Save_Combinations() { calls.combination_saves++; }
void Write_Combination_Listing() { calls.listings++; }
void Write_Shutdown_Listing() {}

// The event sink: counted and the last text kept, no log file is written.
void Add_Event(const char* text, uint8_t) {
  calls.events++;
  // The text goes through "%s" so it is never read as a format string; longer texts are cut to fit
  // last_event.
  snprintf(calls.last_event, sizeof calls.last_event, "%s", text);
}
