/*
 * Runs the unit supervisor by playing unitbus's part. Driver_Start must come first: it points
 * shared_segment at a zeroed segment, zeroes the work copy and responders, resets message and
 * transfer state, and runs Init_Unit_Status. Each Driver_Pass sets now, answers the standing bus
 * commands, runs Units_Cycle once and then advances ms_counter. Each unit's BusResponder decides
 * whether a command is answered, after how many passes, whether the answer is the lost status, and
 * whether the unit takes the job's data. Driver_Run_Ms and Driver_Run_Until_Idle repeat passes,
 * and Driver_Print_Pass writes one trace line per pass when driver_trace is set.
 */
#include "tests/daemon/monitor/unit_driver.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/monitor/unit_cycle.h"

SharedSegment* driver_segment;
BusResponder bus_responder[UNIT_COUNT];
FILE* driver_trace;

namespace {

// The segment is allocated once and reused; Driver_Start zeroes it at every start.
std::unique_ptr<SharedSegment> segment_store;

// A unit that takes what a job sends: the values flagged for sending (a
// switch value by its bit 0), or the name, which it reports from then on.
void Take_Job(int unit, uint8_t command) {
  const BusCommand& cmd = nrv_work.bus_command[unit];
  BusStatus& bus = nrv_work.bus_status[unit];
  // SEND_K hands over the ten name bytes; only SEND_OUTPUTS carries values.
  if (command == BUS_CMD_SEND_K) memcpy(bus.name, cmd.name, 10);
  if (command != BUS_CMD_SEND_OUTPUTS) return;
  for (int i = 0; i < 40; i++) {
    // Flag 1 takes the value as it is; flag 2 takes only bit 0, so a value of 7 becomes 1.
    if (cmd.value_flags[i] == 1) bus.output_value[i] = cmd.values[i];
    if (cmd.value_flags[i] == 2) bus.output_value[i] = cmd.values[i] & 1;
  }
}

// unitbus's side: a command that has stood long enough gets its answer.
void Answer_Commands() {
  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    BusResponder& r = bus_responder[unit];
    const uint8_t command = nrv_work.bus_command[unit].handshake_command;
    // A new command restarts the pass count, so answer_after counts from the pass on which the
    // command appeared.
    if (command != r.last_command) {
      r.last_command = command;
      r.command_passes = 0;
    }
    // Command 0, commands above 7 and any command to a silent unit go unanswered.
    if (command == 0 || command > 7 || r.silent) continue;
    // The count is tested before it is incremented, so with answer_after 2 the answer comes on the
    // third pass that sees the command.
    if (r.command_passes++ < r.answer_after) continue;
    const uint8_t answer = r.lost && command != BUS_CMD_IDLE ? static_cast<uint8_t>(BUS_STATUS_LOST) : command;
    // Counting and taking the job happen only when the status changes, so a command that stands
    // over many passes is taken once.
    if (nrv_work.bus_status[unit].handshake_status != answer) {
      r.answers[command]++;
      if (r.takes && answer == command) Take_Job(unit, command);
    }
    nrv_work.bus_status[unit].handshake_status = answer;
  }
}

}  // namespace

void Driver_Start(uint32_t start_ms) {
  // Unit detection saves the daemon's record files in its working folder;
  // outside a board (counting stand-ins) there is none and nothing is saved.
  if (chdir("/home/hb2") != 0) errno = 0;
  if (!segment_store) segment_store = std::make_unique<SharedSegment>();
  memset(segment_store.get(), 0, sizeof(SharedSegment));
  driver_segment = segment_store.get();
  shared_segment = driver_segment;
  memset(&nrv_work, 0, sizeof nrv_work);
  memset(bus_responder, 0, sizeof bus_responder);
  // Driver_Pass copies ms_counter into now before the cycle, so Units_Cycle sees the time from
  // before each step.
  ms_counter = start_ms;
  now = start_ms;
  Reset_Message_States();
  Reset_Set_Transfer();
  Init_Unit_Status();
}

void Driver_Pass(uint32_t step_ms) {
  now = ms_counter;
  Answer_Commands();
  Units_Cycle();
  if (driver_trace) Driver_Print_Pass(driver_trace);
  ms_counter = ms_counter + step_ms;
}

void Driver_Run_Ms(uint32_t ms, uint32_t step_ms) {
  // The loop compares a signed difference, so it still ends correctly when ms_counter wraps. For
  // example, with end 5 and the counter at 0xFFFFFFF0 the difference is 21 and passes continue.
  const uint32_t end = ms_counter + ms;
  while (static_cast<int32_t>(end - ms_counter) > 0) Driver_Pass(step_ms);
}

int Driver_Run_Until_Idle(int unit, int max_passes) {
  for (int n = 1; n <= max_passes; n++) {
    Driver_Pass();
    // Returns the pass on which the unit became idle with no job, or max_passes if that never
    // happened.
    if (handshake_state[unit] == HS_IDLE && pending_job[unit] == JOB_NONE) return n;
  }
  return max_passes;
}

void Driver_Bus_Unit(uint8_t unit_type, const char* name, std::initializer_list<uint8_t> output_types) {
  BusStatus& b = nrv_work.bus_status[0];
  b.unit_type = unit_type;
  b.version = 0x10;
  memset(b.name, ' ', 10);
  // The name is padded with spaces to ten bytes, with no terminator.
  memcpy(b.name, name, strnlen(name, 10));
  b.serial = 4711;
  b.unit_state = UNIT_STATE_OK;
  b.value_count = 1;
  b.sensor_type[0] = SENSOR_TYPE_TEMPERATURE;
  b.value[0] = 25;
  b.output_count = static_cast<uint8_t>(output_types.size());
  int j = 0;
  for (uint8_t type : output_types) b.output_type[j++] = type;
  b.received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
}

void Driver_Redetect() { driver_segment->client_slots[3].client_command = 1; }

void Driver_Print_Pass(FILE* out) {
  fprintf(out, "%7u ms", now);
  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    const UnitStatus& s = nrv_work.unit_status[unit];
    fprintf(out, " | u%d hs %u cmd %u st %u job %u us %u msg", unit, handshake_state[unit],
            nrv_work.bus_command[unit].handshake_command, nrv_work.bus_status[unit].handshake_status,
            pending_job[unit], s.unit_state);
    for (int j = 0; j < 4; j++) fprintf(out, " %u", s.message_status[j]);
  }
  fputc('\n', out);
}
