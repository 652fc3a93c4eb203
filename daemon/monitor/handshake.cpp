// The handshake state machine: per unit 0 idle → job state (1..6) → 7 → 0,
// or → 8 → 0 when the bus reports the unit lost.
#include "daemon/monitor/handshake.h"

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/monitor/unit_cycle.h"

namespace {

// Per job state: the command written while waiting and the answer awaited.
struct HandshakeStep {
  uint8_t command;
  uint8_t awaited;
};
constexpr HandshakeStep handshake_steps[] = {
    {0, 0},                                          // HS_IDLE: nothing written
    {BUS_CMD_FETCH, BUS_STATUS_DATA_READY},          // HS_FETCH
    {BUS_CMD_SEND_OUTPUTS, BUS_STATUS_O_DONE},       // HS_OUTPUTS
    {BUS_CMD_SEND_K, BUS_STATUS_K_DONE},             // HS_SEND_K
    {BUS_CMD_SEND_Q, BUS_STATUS_Q_DONE},             // HS_QUERY
    {BUS_CMD_SEND_S, BUS_STATUS_S_DONE},             // HS_SEND_S
    {BUS_CMD_SEND_R, BUS_STATUS_R_DONE},             // HS_SEND_R
    {BUS_CMD_IDLE, BUS_STATUS_IDLE},                 // HS_RELEASE
};

// The state a pending job leaves idle for.
uint8_t Job_State(uint8_t job) {
  switch (job) {
    case JOB_SEND_K: return HS_SEND_K;
    case JOB_SEND_OUTPUTS: return HS_OUTPUTS;
    case JOB_SEND_S: return HS_SEND_S;
    case JOB_SEND_Q: return HS_QUERY;
    case JOB_SEND_R: return HS_SEND_R;
    default: return HS_FETCH;
  }
}

// After outputs were sent, the power modules and strips need time to switch
// before the next job: ms from the answer of command 4.
uint32_t Post_Output_Wait(uint8_t unit_type) {
  switch (unit_type) {
    case UNIT_TYPE_QEL_8:
    case UNIT_TYPE_QEL_S:
    case UNIT_TYPE_QEL_6:
    case UNIT_TYPE_QEL_SB:
      return 8000;
    case UNIT_TYPE_QEL_8X:
    case UNIT_TYPE_QEL_SX:
    case UNIT_TYPE_QEL_6X:
      return 2000;
    default:
      return 0;
  }
}

}  // namespace

void Take_Unit_Requests(int unit) {
  for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
    uint8_t* request = &shared_segment->set_requests[unit][k].r_request;
    if (!Shm_Get_Byte(request)) continue;
    // A job already queued (outputs, a name) would be overwritten and lost;
    // the request waits in its slot for the next free round instead.
    if (pending_job[unit] != JOB_NONE && pending_job[unit] != JOB_SEND_R) return;
    uint8_t argument = Shm_Take_Byte(request);
    if (!argument) continue;
    nrv_work.bus_command[unit].r_argument = argument;
    pending_job[unit] = JOB_SEND_R;
  }
}

void Unit_Handshake_Step(int unit) {
  UnitStatus& status = nrv_work.unit_status[unit];
  BusCommand& command = nrv_work.bus_command[unit];
  const uint8_t answer = nrv_work.bus_status[unit].handshake_status;
  uint8_t& state = handshake_state[unit];

  idle_seen[unit] = 0;
  switch (state) {
    case HS_IDLE:
      idle_seen[unit] = 1;
      Sent_Job_Started(static_cast<uint8_t>(unit), pending_job[unit]);
      state = Job_State(pending_job[unit]);
      pending_job[unit] = JOB_NONE;
      state_stamp[unit] = now;
      break;
    case HS_FETCH:
    case HS_OUTPUTS:
    case HS_SEND_K:
    case HS_QUERY:
    case HS_SEND_S:
    case HS_SEND_R:
      command.handshake_command = handshake_steps[state].command;
      if (answer == handshake_steps[state].awaited) {
        if (state == HS_FETCH) {
          Process_Unit_Data(static_cast<uint8_t>(unit));
          Judge_Sent_Changes(static_cast<uint8_t>(unit));
        }
        if (state == HS_OUTPUTS) outputs_done_stamp[unit] = now;
        if (state == HS_OUTPUTS || state == HS_SEND_K) Sent_Job_Answered(static_cast<uint8_t>(unit));
        state = HS_RELEASE;
      } else if (answer == BUS_STATUS_LOST) {
        Sent_Job_Failed(static_cast<uint8_t>(unit));
        state = HS_LOST;
      }
      break;
    case HS_RELEASE:
      command.handshake_command = BUS_CMD_IDLE;
      if (answer == BUS_STATUS_IDLE &&
          now - outputs_done_stamp[unit] >= Post_Output_Wait(nrv_work.unit_config[unit].unit_type))
        state = HS_IDLE;
      break;
    case HS_LOST:
      status.unit_state = nrv_work.unit_config[unit].serial ? UNIT_STATE_LOST : UNIT_STATE_ABSENT;
      state = HS_IDLE;
      break;
    default:
      state = HS_IDLE;
      break;
  }
  if (state != HS_IDLE && now - state_stamp[unit] > HANDSHAKE_TIMEOUT_MS) {
    // No answer in time: what the job carried goes again once the unit answers.
    Sent_Job_Failed(static_cast<uint8_t>(unit));
    state = HS_IDLE;
    state_stamp[unit] = now;
  }
}

void Run_Unit_Handshake() {
  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    Take_Unit_Requests(unit);
    Unit_Handshake_Step(unit);
  }
}
