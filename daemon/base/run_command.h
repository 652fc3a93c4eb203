// The one way nrv_main starts outside programs. A command that carries a
// setting (an address, a name, a password) runs from an argument vector with
// fork and exec, never through a shell, and the pass does not wait for it;
// only fixed command texts go through the shell.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Starts argv[0] (a path) with the NULL-ended argument vector and returns at
// once: the child's pid, or -1 when it could not be started (console line).
pid_t Run_Program(const char* const argv[]);

// Runs a fixed command text through the shell and waits for it, as system()
// does; the text must never carry a setting or outside input.
int Run_Fixed_Command(const char* command);

// 1 when text is an IPv4 dotted quad (inet_pton), else 0.
int Is_Dotted_Quad(const char* text);

// Starts argv[0] with its standard output into out (room bytes, NUL-ended)
// and waits for its end at most timeout_ms; a child still running then is
// killed. The bytes read, or -1 when it could not be started. Start-up only.
ssize_t Run_Program_Output(const char* const argv[], char* out, size_t room, int timeout_ms);

// Program chains: where the order or a result matters, the programs of one
// lane run one after the other. A step starts once the step before it ended:
// at once when its lane is idle, else on a later pass (no pass waits). A
// step's follow-up runs with the ended program's exit status (-1 when it
// could not be started or was killed) and may queue further steps.
enum ChainLane : uint8_t {
  LANE_NETWORK,  // ifconfig before route
  LANE_WEB,      // password tool, then its move, then killall before appWeb
  LANE_CLOCK,    // date, ntp.sh and hwclock: one program at a time sets the clock
  LANE_MAINT,    // ping, link check and update scripts, read back when ended
  LANE_REBOOT,   // "/sbin/reboot" alone: its failure must be seen at once
  LANE_COUNT
};
using ChainFollowUp = void (*)(int status);

// Queues "./ping.sh ADDRESS" on the maintenance lane when the address is a
// dotted quad; any other text is skipped with a console line (-1). Every
// ping goes this way: they all leave their answer in the one ping log, so
// one must have ended, and its follow-up read the log, before the next runs.
int Run_Ping_Script(const char* address, ChainFollowUp follow_up);

// Queues argv (copied; at most 31 words, 1023 bytes in all) on lane with an
// optional follow-up. 0, or -1 when the lane is full or argv too long
// (console line). The copy is wiped once the program started.
int Queue_Program(ChainLane lane, const char* const argv[], ChainFollowUp follow_up);

// 1 when the lane runs no step and has none waiting.
int Lane_Idle(ChainLane lane);

// 1 when a step with exactly this argv waits on the lane and has not started.
int Lane_Waiting(ChainLane lane, const char* const argv[]);

// Collects every ended child without blocking and moves the chains on; once
// per main-loop pass.
void Reap_Children();
