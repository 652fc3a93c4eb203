// The modem line mode: with a PPP switch on, the modem line supervisor
// hands the line to pppd (SIGUSR2) once the serial-line program is gone;
// with both off it takes the line back (SIGINT) and the serial-line program
// starts again. The waits between the steps are stamps, never sleeps.
#include <csignal>
#include <cstdio>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/clock/maintenance.h"
#include "daemon/base/pid_file.h"
#include "daemon/services/ppp_files.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

namespace {

constexpr uint32_t SERLINE_END_WAIT_MS = 5000;
// A serial-line program waiting for a supervisor looks for one this often.
constexpr uint32_t SUPERVISOR_LOOK_MS = 10000;

struct ModemLine {
  uint8_t mode_on = 1;
  uint8_t forced = 1;          // the first pass sends the mode whatever it was
  uint8_t serline_pending;     // start the serial-line program
  uint8_t handover_waiting;    // SIGUSR2 once the serial-line program ended
  uint8_t takeback_waiting;    // serial-line program pending once the line is back
  uint32_t handover_stamp;
  uint32_t takeback_stamp;
  int supervisor_pid;          // as read at the last switch or look
  uint32_t supervisor_stamp;
};
ModemLine modem;

// The pid file is read here, when the line is switched, not on every pass.
void Look_For_Supervisor() {
  modem.supervisor_pid = Read_Ttyguard_Pid();
  modem.supervisor_stamp = now;
}

void Signal_Supervisor(int signal_number) {
  Look_For_Supervisor();
  if (modem.supervisor_pid > 1) kill(modem.supervisor_pid, signal_number);
}

}  // namespace

int Read_Ttyguard_Pid() { return Read_Pid_File(TTYGUARD_PID_PATH); }

void Switch_Modem_Line() {
  if (modem.handover_waiting && now - modem.handover_stamp >= SERLINE_END_WAIT_MS) {
    modem.handover_waiting = 0;
    Signal_Supervisor(SIGUSR2);
  }
  if (modem.takeback_waiting && now - modem.takeback_stamp >= SERLINE_END_WAIT_MS) {
    modem.takeback_waiting = 0;
    modem.serline_pending = 1;
  }
  if (modem.serline_pending && modem.supervisor_pid == 0 && now - modem.supervisor_stamp >= SUPERVISOR_LOOK_MS)
    Look_For_Supervisor();
  if (modem.serline_pending && modem.supervisor_pid != 0) {
    const char* const argv[] = {"./serline", nullptr};
    Run_Program(argv);
    modem.serline_pending = 0;
  }
  const NetConfig& net = nrv_work.net_config;
  if (net.ppp_dial_in || net.ppp_dial_out) {
    if (!modem.mode_on || modem.forced) {
      modem.mode_on = 1;
      modem.takeback_waiting = 0;
      if (Shm_Get_Int(&shared_segment->client_slots[SLOT_SERLINE].pid) != 0) {
        const char* const argv[] = {"/usr/bin/killall", "serline", nullptr};
        Run_Program(argv);
        modem.handover_waiting = 1;
        modem.handover_stamp = now;
      } else {
        Signal_Supervisor(SIGUSR2);
      }
    }
    modem.serline_pending = 0;
  } else if (modem.mode_on || modem.forced) {
    modem.mode_on = 0;
    modem.handover_waiting = 0;
    Signal_Supervisor(SIGINT);
    modem.takeback_waiting = 1;
    modem.takeback_stamp = now;
  }
  modem.forced = 0;
}

void Start_Modem_Line() { modem = {}; }
