// The small maintenance tasks of nrv_main's slow-task rotation: NTP status,
// reachability (ping) supervision, software and root file system updates,
// the Ethernet link check with the PPP link watch, log rotation, the web
// certificate take-over, and the modem line mode of the modem line
// supervisor. Outside scripts run in the background; what they leave behind
// is read on a later pass, so no pass waits for them.
#pragma once
#include <cstdint>

#include "common/ip_address.h"

constexpr char NTP_STATUS_PATH[] = "/tmp/ntp.status";
constexpr char PING_LOG_PATH[] = "/tmpfs/tmp/ping.log";
constexpr char ETH_LOG_PATH[] = "/tmpfs/tmp/eth.log";

// The NTP status text into text (the system state's 26 bytes): link down,
// time server not reachable, the status line of the NTP script, or "OK";
// also the text of client slot 5 into the system state.
void Update_Ntp_Status(char* text);

// Reachability supervision of the trap receiver that the ping selector
// names; six failed pings in a row raise the ping alarm.
void Ping_Task();

// At the start: no ping runs or waits, no failure counted; the first ping
// runs a period after the first call.
void Start_Ping_Supervision();

// One ping of the address a client asked for, told as an event once the
// script ended.
void Ping_Request(const char* address);

// The ping of the start-up sequence; its answer is not kept.
void Ping_At_Start(const char* address);

// A firmware update marker in the upload folder: allowed, the new version
// is noted for the next start; refused, the upload is removed. Both ask
// for a reboot.
void Check_Firmware_Update();

// A root file system update marker in the download folder: its script runs
// with the hardware version, then a reboot is asked (refused: at once).
void Check_Rootfs_Update();


// Start-up: the lines the last firmware update left become events.
void Log_Update_Result();

// Start-up: an event when the root file system is not the one the hardware
// generation expects.
void Check_Rootfs_Version();

// Link state, speed, duplex and negotiation of eth0 through the check
// script, and the PPP link watch that restarts the web server after a link
// came or went.
void Ethernet_Check();

// Removes or rotates the board's log files that grew past their limit.
void Rotate_Logs();

// An uploaded web certificate is taken over when it looks like one.
void Check_Certificate();

// Pid of the modem line supervisor; 0 when unknown.
int Read_Ttyguard_Pid();

// Puts the modem line supervisor into the mode the PPP switches ask for;
// after every request pass.
void Switch_Modem_Line();

// At the start: the first switch sends the mode whatever it was.
void Start_Modem_Line();
