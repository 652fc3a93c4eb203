#include "daemon/main/reboot.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "common/loaded_mark.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/base/reboot_ask.h"
#include "daemon/base/run_command.h"
#include "daemon/base/syslog_out.h"
#include "daemon/base/time_base.h"
#include "daemon/main/client_requests.h"
#include "daemon/records/event_log.h"
#include "daemon/records/log_files.h"
#include "daemon/services/net_config_file.h"

namespace {

constexpr unsigned REBOOT_DELAY_S = 5;
// A reboot that has not taken the board down this long after its start
// will not come.
constexpr uint32_t REBOOT_COMES_MS = 60000;

uint8_t reboot_pending;
// The pages took posts before the reboot (or the start-up marked the records
// meanwhile): the mark goes back if it does not come.
uint8_t mark_back;
uint8_t reboot_failed;
uint32_t reboot_stamp;
// Reboot programs queued, and those whose end came back: the lane runs them
// in order, so the end that makes the counts equal is the last one queued.
uint32_t reboots_queued;
uint32_t reboots_ended;

void Put_Mark() {
  if (!Put_Loaded_Mark(getpid()))
    Tell_Daemon_Fault("Start time of nrv_main not readable: the pages refuse every post");
}

void Reboot_Ended(int status) {
  reboots_ended++;
  // An earlier reboot that fails late says nothing of the one queued after it.
  if (reboots_ended == reboots_queued && status != 0) reboot_failed = 1;
}

}  // namespace

void Mark_Records_Loaded() {
  if (reboot_pending) {
    mark_back = 1;
  } else {
    Put_Mark();
  }
}

bool Reboot_Program_Runs() { return reboots_ended != reboots_queued; }

void Reboot_Board() {
  // Posts in the wait below would be lost with the reboot: refused from now
  // on. Without the mark the segment holds nothing of this run to take.
  if (Loaded_Mark_Names(getpid())) {
    mark_back = 1;
    Take_Last_Changes();
  }
  Save_Pending_Config();
  Save_Event_Logs();
  Save_Alarm_History();
  Save_Net_Config();
  // A file the flash did not take is lost with the reboot: told as a stop
  // tells it, while there is time to.
  Report_Unsaved_Records();
  fflush(stdout);
  // The files must reach the flash before the board goes down.
  Sleep_Seconds(REBOOT_DELAY_S);
  reboot_pending = 1;
  reboot_failed = 0;
  reboot_stamp = ms_counter;
  const char* const argv[] = {"/sbin/reboot", nullptr};
  if (Queue_Program(LANE_REBOOT, argv, Reboot_Ended) < 0) {
    reboot_failed = 1;
  } else {
    reboots_queued++;
  }
}

void Reboot_Step() {
  // Asked again while one is under way: saved and started again all the same.
  if (Take_Reboot_Ask()) {
    Reboot_Board();
    return;
  }
  if (!reboot_pending) return;
  if (!reboot_failed && ms_counter - reboot_stamp < REBOOT_COMES_MS) return;
  reboot_pending = 0;
  const char* text = Get_Text(TEXT_EV_REBOOT_FAILED);
  printf("%s\n\r", text);
  Add_Event(text, 1);
  if (mark_back) Put_Mark();
  mark_back = 0;
}
