// The frame of nrv_main: process set-up, the 100 ms time base, the start-up
// sequence, the main loop with its slow-task rotation, and the release of
// segment and semaphore at the end.
#pragma once
#include <csignal>
#include <cstdint>

#include "daemon/base/time_base.h"

// Position in the slow-task rotation, 0..14.
extern uint8_t slow_task_index;
// Passes of the main loop since start (for the benchmarks).
extern uint32_t main_loop_passes;

// Hardware generation from the command line: 2 when exactly one argument is
// given and it begins with "2", else 1.
uint8_t Hardware_Generation(int argc, const char* const argv[]);

// Semaphore, segment, timer, network record, web server configuration, SNMP
// library, host name, pid. Returns a failure text or null.
const char* Init_Process();

// Installs the SIGALRM handler and starts the 100 ms interval timer; ends the
// process with status 1 when the timer cannot be started.
const char* Start_Timer();

// SIGALRM: 100 ms more.
void On_Timer_Tick(int signal_number);

// SIGTERM and SIGINT: end the main loop as the quit byte does (none asked yet).
void Install_Stop_Handlers();

// The start-up sequence. Returns a failure text or null.
const char* Init_Services();

// Start-up step: web server configuration check, unit configuration, access
// codes, combinations, users, boot-loader MAC, language texts.
void Load_Record_Files();

// After a re-attach to a new segment: what the start-up put there (pid,
// version, language texts, every region the daemon builds), from what the
// daemon holds now.
void Publish_Start_Again();

// Runs passes until the quit byte of the system state (or a stop signal) is seen.
void Main_Loop();

// One pass of the main loop.
void Main_Loop_Pass();

// 1 when the loop must end: the quit byte of the last copy-in, or a stop signal.
int Quit_Requested();

// One step of the slow-task rotation.
void Run_Periodic_Task();

// The rotation's next index (read, then advanced; back to 0 after 14).
uint8_t Next_Periodic_Task();

// End banner, removal of segment and semaphore, panel devices closed.
void Release_Ipc();
