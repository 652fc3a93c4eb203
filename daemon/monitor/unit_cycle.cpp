// The unit cycle of every main-loop pass and the unit records at start-up.
#include "daemon/monitor/unit_cycle.h"

#include <cstring>

#include "common/shm.h"
#include "common/unit_counts.h"
#include "common/unit_type.h"
#include "daemon/access/door_control.h"
#include "daemon/records/combination_file.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/detection.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/handshake.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/monitor/set_requests.h"

uint8_t handshake_state[UNIT_COUNT];
uint32_t state_stamp[UNIT_COUNT];
uint32_t outputs_done_stamp[UNIT_COUNT];
uint8_t pending_job[UNIT_COUNT];
uint8_t idle_seen[UNIT_COUNT];
uint8_t first_fetch[UNIT_COUNT];
uint8_t detect_done[UNIT_COUNT];
uint8_t query_pending[UNIT_COUNT];
uint8_t last_unit_state[UNIT_COUNT];
uint8_t last_summary[UNIT_COUNT];
uint8_t last_dispatched_unit_state[UNIT_COUNT];
uint8_t last_message_status[UNIT_COUNT][UNIT_MESSAGES];
uint8_t first_fetch_mask;

uint32_t block_stamp;
// Counts 1000 ms blocks after start: the listings are written once, in the
// 29th block, when the units have had time to report.
constexpr uint8_t LISTING_BLOCKS = 30;
uint8_t listing_countdown = LISTING_BLOCKS;

namespace {

constexpr uint32_t BLOCK_MS = 1000;

// Dispatch_Message_Changes runs after every evaluation, so it sends the changes of all unit kinds
// from this same block.
void Run_Message_Block() {
  Evaluate_Messages_Type2();
  Run_Door_Control();
  Evaluate_Messages_Type4();
  Evaluate_Messages_Type5();
  Evaluate_Messages_Type7();
  Evaluate_Messages_Type8();
  Evaluate_Messages_Type18();
  Evaluate_Messages_Type10();
  Evaluate_Messages_Type6();
  Evaluate_Messages_Type11();
  Evaluate_Messages_Vam();
  Dispatch_Message_Changes();
  if (listing_countdown) {
    // The test reads the value before the decrement: blocks see 30, 29, … 2, so the listings are
    // written when the count goes from 2 to 1. The next block takes it to 0, and the outer test
    // then stops any further decrement, so the count never wraps.
    if (listing_countdown-- == 2) {
      Write_Combination_Listing();
      Write_Shutdown_Listing();
    }
  }
}

}  // namespace

uint8_t Unit_Message_Count(int unit) { return static_cast<uint8_t>(Message_Count(nrv_work.unit_config[unit])); }

void Units_Cycle() {
  // block_stamp moves to now rather than ahead by 1000, so a late pass pushes the next block back
  // instead of running blocks back to back to catch up.
  if (now - block_stamp >= BLOCK_MS) {
    block_stamp = now;
    Run_Message_Block();
  }
  // The handshake runs last in the pass, so jobs queued earlier in the same pass by the
  // set-request transfer and the state reports can be taken up in this pass.
  Transfer_Set_Requests();
  Detect_Units();
  Count_Units();
  Report_Unit_State_Changes(0);
  Run_Unit_Handshake();
}

void Count_Units() {
  uint8_t count = 0;
  for (const UnitConfig& config : nrv_work.unit_config)
    if (config.unit_type > UNIT_TYPE_NONE) count++;
  // configured_units is written and state_dirty set only when the count changes, so an unchanged
  // count triggers no publication.
  if (nrv_work.system_state.configured_units != count) {
    nrv_work.system_state.configured_units = count;
    state_dirty = 1;
  }
}

void Init_Unit_Status() {
  // Every status, bus and command record is zeroed first; the loop then sets only the fields whose
  // start value is not zero.
  memset(nrv_work.unit_status, 0, sizeof nrv_work.unit_status);
  memset(nrv_work.bus_status, 0, sizeof nrv_work.bus_status);
  memset(nrv_work.bus_command, 0, sizeof nrv_work.bus_command);

  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    UnitStatus& status = nrv_work.unit_status[unit];
    UnitConfig& config = nrv_work.unit_config[unit];
    strcpy(status.name, "not avail");
    status.unit_state = UNIT_STATE_ABSENT;
    if (config.unit_type == UNIT_TYPE_UNKNOWN) config.unit_type = UNIT_TYPE_NONE;
    memset(status.sensor_state, 1, sizeof status.sensor_state);
    memset(status.output_type, 1, sizeof status.output_type);
    memset(status.output_state, 1, sizeof status.output_state);
    memset(status.message_status, MSG_STATUS_OFF, sizeof status.message_status);
    status.door_state[0] = status.door_state[1] = 2;
    if (config.unit_type == UNIT_TYPE_QEL_8X || config.unit_type == UNIT_TYPE_QEL_SX ||
        config.unit_type == UNIT_TYPE_QEL_6X) {
      // The strips compare their own limits with these before the first report.
      LimitSync& reports = shared_segment->limit_reports[unit];
      // The mapping matches the one in Write_Sensor_Defaults: low to limit1, warning to limit2,
      // high to limit3. Clearing changed keeps a slot from reading as a fresh report.
      for (int j = 0; j < 40; j++) {
        reports.limit1[j] = config.low_limit[j];
        reports.limit2[j] = config.warning_limit[j];
        reports.limit3[j] = config.high_limit[j];
        reports.changed[j] = 0;
      }
    }
    status.dispatch_flag_a = status.dispatch_flag_b = 0;
    first_fetch[unit] = 1;

    Forget_Sent_Changes(static_cast<uint8_t>(unit));
    handshake_state[unit] = HS_IDLE;
    // The handshake timeout and the outputs stamp count from start-up, not from an old or zero
    // time.
    state_stamp[unit] = outputs_done_stamp[unit] = now;
    pending_job[unit] = JOB_NONE;
    idle_seen[unit] = detect_done[unit] = query_pending[unit] = 0;
    last_unit_state[unit] = last_summary[unit] = last_dispatched_unit_state[unit] = 0;
    memset(last_message_status[unit], 0, sizeof last_message_status[unit]);
  }
  Clear_Group_Transfer_Flags();
  // One bit per unit for units 0..3, so all four begin as still waiting for their first fetch.
  first_fetch_mask = 0x0F;
  // block_stamp is set to now so the first message block runs one full block after start-up.
  block_stamp = now;
  listing_countdown = LISTING_BLOCKS;
  Init_Detection();
  Init_Dispatch();
}
