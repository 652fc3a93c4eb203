// nrv_main's process set-up, start-up sequence and release.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include <unistd.h>

#include "common/loaded_mark.h"
#include "common/net_config.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/access/access_codes.h"
#include "daemon/records/access_files.h"
#include "daemon/clock/clock.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/config_file.h"
#include "daemon/main/client_requests.h"
#include "daemon/monitor/log_saves.h"
#include "daemon/main/options.h"
#include "daemon/main/reboot.h"
#include "daemon/main/daemon.h"
#include "daemon/records/language.h"
#include "daemon/records/log_files.h"
#include "daemon/records/record_saves.h"
#include "daemon/clock/maintenance.h"
#include "daemon/services/net_config_file.h"
#include "daemon/services/net_services.h"
#include "daemon/services/net_text.h"
#include "daemon/services/snmpd_conf.h"
#include "daemon/services/ppp_files.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/transfer_files.h"
#include "daemon/main/version_banner.h"
#include "daemon/services/web_server_conf.h"
#include "daemon/records/event_log.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/supply_monitor.h"
#include "daemon/monitor/panel.h"
#include "daemon/monitor/unit_cycle.h"
#include "daemon/monitor/snmp_traps.h"

namespace {

// The gateway text of the record; a room without NUL is cut at its end.
void Start_Reachability_Check() {
  const NetConfig& net = nrv_work.net_config;
  char address[sizeof net.gateway + 1];
  snprintf(address, sizeof address, "%.*s", static_cast<int>(sizeof net.gateway), net.gateway);
  Ping_At_Start(address);
}

// The markers of changes the last run lost, found before this run saves
// (and so marks) anything.
uint32_t lost_at_last_stop;

}  // namespace

void On_Timer_Tick(int) { ms_counter = ms_counter + 100; }

const char* Start_Timer() {
  struct sigaction sa = {};
  sa.sa_handler = On_Timer_Tick;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGALRM, &sa, nullptr) < 0) perror("sigaction");
  struct itimerval timer = {};
  timer.it_interval.tv_usec = 100000;
  timer.it_value.tv_usec = 100000;
  if (setitimer(ITIMER_REAL, &timer, nullptr) < 0) {
    perror("error calling setitimer()");
    exit(1);
  }
  return nullptr;
}

const char* Init_Process() {
  lost_at_last_stop = Find_Lost_Markers();
  Sem_Create();
  sm_serv1();
  Start_Timer();
  Load_Net_Config();
  Write_Web_Server_Conf();
  Snmp_Init();
  Set_Host_Name();
  // A segment left by an nrv_main that was killed keeps its marks: cleared
  // before the pid names this one, so no page sees both before the load.
  Clear_Loaded_Mark();
  Publish_Records_Owed();
  shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
  return nullptr;
}

void Load_Record_Files() {
  Install_Web_Server_Conf();
  Load_Config();
  Load_Access_Codes();
  Load_Combinations();
  Load_Users();
  Read_Boot_Mac_Address();
  Load_Text_Table();
}

const char* Init_Services() {
  const char* failure = Open_Panel_Devices();
  Publish_Daemon_Version();
  Load_Record_Files();
  Read_Option_File();
  Init_Unit_Status();
  // The records were just loaded; saving them again at once gains nothing.
  nrv_work.general_settings.changed = 0;
  nrv_work.net_config.changed = 0;
  Init_Voltage_States();
  Init_Clock();
  Start_Client_Requests();
  Start_Session_Ageing();
  Start_Ping_Supervision();
  Start_Modem_Line();
  Start_Transfer_Imports();
  Start_Periodic_Log_Saves();
  Clear_Active_Alarm_List();
  Load_Event_Logs();
  Load_Alarm_History();
  Report_Lost_Changes(lost_at_last_stop);
  // Needs the logs and the texts: a DHCP change is an event before the restart.
  Reconcile_Dhcp();
  Reboot_Step();
  Write_Event_Log_Text();
  Write_Ppp_Files();
  Start_Ppp_Dial_Out();
  if (nrv_work.system_state.access_ec) {
    Check_Access_Code_Ec(0, 0, 1);
  } else {
    Check_Access_Code(0, 0, 1);
  }
  Report_Factory_Door_Codes();
  Copy_To_Shared(1, 1);
  // Posts are taken from now on: what a page writes into the segment is no
  // longer overwritten by the files.
  Mark_Records_Loaded();
  Export_Config_File();
  Export_Net_Text();
  Export_User_File();
  Write_Snmpd_Conf(0);
  const char* const snmpd[] = {"./snmpd", "-l", "/dev/null", nullptr};
  Run_Program(snmpd);
  for (uint8_t k = 0; k < TRAP_RECEIVERS; k++) Send_Link_Trap(1, k);
  Log_Update_Result();
  Check_Rootfs_Version();
  Start_Reachability_Check();
  return failure;
}

void Publish_Start_Again() {
  shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
  Publish_Daemon_Slot();
  Load_Text_Table();
  // Readers of the new segment have not seen the list yet.
  status_changes_dirty = 1;
  Copy_To_Shared(1, 1);
  Publish_Records_Owed();
  Mark_Records_Loaded();
}

void Release_Ipc() {
  printf("\33[2J\r\nTerminated\r\n\r\n");
  if (Shm_Remove() != 0) exit(1);
  Close_Panel_Devices();
}
