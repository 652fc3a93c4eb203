// nrv_main's main loop and its rotation of slow tasks.
#include <csignal>

#include "common/shm.h"

#include "daemon/clock/clock.h"
#include "daemon/main/client_requests.h"
#include "daemon/main/daemon.h"
#include "daemon/main/reboot.h"
#include "daemon/clock/maintenance.h"
#include "daemon/services/net_text.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/services/snmpd_conf.h"
#include "daemon/monitor/summaries.h"
#include "daemon/records/transfer_files.h"
#include "daemon/main/version_banner.h"
#include "daemon/records/event_log.h"
#include "daemon/monitor/log_saves.h"
#include "daemon/monitor/supply_monitor.h"
#include "daemon/monitor/panel.h"
#include "daemon/monitor/unit_cycle.h"

uint8_t slow_task_index;
uint32_t main_loop_passes;

namespace {

constexpr uint8_t SLOW_TASKS = 15;

// Set by SIGTERM and SIGINT. Kept apart from the quit byte: the next copy-in
// or copy-out would overwrite a byte written into the segment or the copy.
volatile sig_atomic_t stop_signal;

void On_Stop_Signal(int) { stop_signal = 1; }

}  // namespace

uint8_t Hardware_Generation(int argc, const char* const argv[]) {
  return argc == 2 && argv[1][0] == '2' ? 2 : 1;
}

void Install_Stop_Handlers() {
  stop_signal = 0;
  struct sigaction sa = {};
  sa.sa_handler = On_Stop_Signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

int Quit_Requested() { return stop_signal || nrv_work.system_state.quit_request; }

uint8_t Next_Periodic_Task() {
  uint8_t index = slow_task_index;
  slow_task_index = index + 1 >= SLOW_TASKS ? 0 : index + 1;
  return index;
}

void Run_Periodic_Task() {
  switch (Next_Periodic_Task()) {
    case 5:
      Import_Config_File(0);
      Import_Net_Text();
      Import_User_File();
      Import_Combination_File();
      break;
    case 6:
      Age_Admin_Session();
      Age_User_Sessions();
      break;
    case 7:
      Save_Alarm_History_Periodic();
      break;
    case 8:
      Flush_Client_Events();
      Save_Event_Logs_Periodic();
      break;
    case 9:
      Update_Ntp_Status(nrv_work.system_state.ntp_status);
      break;
    case 10:
      Read_Hardware_Info();
      Check_Firmware_Update();
      Check_Rootfs_Update();
      break;
    case 11:
      Power_Monitor_Task();
      Ping_Task();
      break;
    case 12:
      Ethernet_Check();
      break;
    case 13:
      Rotate_Logs();
      Check_Certificate();
      break;
    case 14:
      Import_Text_File();
      break;
    default:
      break;
  }
}

void Main_Loop_Pass() {
  now = ms_counter;
  // Segment and semaphore removed under the daemon: attach again, publish, read.
  if (Copy_From_Shared() < 0 && Shm_Reattach_If_Removed(Publish_Start_Again)) Copy_From_Shared();
  Poll_Panel_Inputs();
  Clock_Task();
  Units_Cycle();
  Update_Summaries();
  Process_Client_Requests();
  Run_Periodic_Task();
  Drive_Panel_Led();
  // Programs started in the background end on their own time; what their
  // follow-ups change goes out with this pass's copy.
  Reap_Children();
  Agent_Restart_Step();
  Reboot_Step();
  Copy_To_Shared(0, 0);
  main_loop_passes++;
}

void Main_Loop() {
  while (!Quit_Requested()) Main_Loop_Pass();
}
