// handshake: plays nrv_main's side of the bus handshake for one unit, so that
// unitbus can be tried without the daemon.
//
//   handshake [-t MS] UNIT COMMAND
//
// Writes COMMAND (1..7, or idle, fetch, send_k, send_outputs, send_s, send_q,
// send_r) into the unit's handshake command under the lock and waits until
// unitbus answers with the same code in the unit's bus image. Prints the time
// from the write to the answer in milliseconds.
// Exit status: 0 answered, 2 the unit was reported lost (status 8 after any
// other status), 3 no answer within MS (default 9999, the daemon's own limit),
// 1 bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_field.h"

namespace {

struct CommandName {
  const char* name;
  BusCommandCode code;
};
const CommandName command_names[] = {
    {"idle", BUS_CMD_IDLE},     {"fetch", BUS_CMD_FETCH},  {"send_k", BUS_CMD_SEND_K},
    {"send_outputs", BUS_CMD_SEND_OUTPUTS}, {"send_s", BUS_CMD_SEND_S},
    {"send_q", BUS_CMD_QUERY}, {"send_r", BUS_CMD_SEND_R},
};

int Parse_Command(const char* text) {
  for (const CommandName& c : command_names) {
    if (strcmp(text, c.name) == 0) return c.code;
  }
  char* end;
  long v = strtol(text, &end, 10);
  return (*end || end == text || v < 1 || v > 7) ? -1 : static_cast<int>(v);
}

double Now_Ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int Usage() {
  fprintf(stderr,
          "usage: handshake [-t MS] UNIT COMMAND\n"
          "COMMAND: 1..7 or idle fetch send_k send_outputs send_s send_q send_r\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  long timeout_ms = 9999;
  int opt;
  while ((opt = getopt(argc, argv, "t:")) != -1) {
    if (opt != 't') return Usage();
    char* end;
    timeout_ms = strtol(optarg, &end, 10);
    if (*end || timeout_ms <= 0) return Usage();
  }
  if (argc - optind != 2) return Usage();
  int unit = atoi(argv[optind]);
  int command = Parse_Command(argv[optind + 1]);
  if (unit < 1 || unit > UNIT_COUNT || command < 0) return Usage();

  Sem_Create();
  sm_serv1();
  uint8_t* status = &shared_segment->bus_status[unit - 1].handshake_status;
  uint8_t* cmd = &shared_segment->bus_command[unit - 1].handshake_command;

  uint8_t before = Shm_Get_Byte(status);
  bool locked = Shm_Lock() == 0;
  if (locked) Shm_Put_Byte(cmd, static_cast<uint8_t>(command));
  if (!locked || Shm_Unlock() < 0) {
    fprintf(stderr, "handshake: segment removed\n");
    return 2;
  }
  double start = Now_Ms();
  // A status 8 left from before the command is no answer to it.
  bool seen_other = before != BUS_STATUS_LOST;
  for (;;) {
    uint8_t s = Shm_Get_Byte(status);
    double elapsed = Now_Ms() - start;
    if (s == command) {
      printf("%.1f\n", elapsed);
      return 0;
    }
    if (s == BUS_STATUS_LOST && seen_other) {
      fprintf(stderr, "handshake: unit %d lost after %.1f ms\n", unit, elapsed);
      return 2;
    }
    if (s != BUS_STATUS_LOST) seen_other = true;
    if (elapsed > static_cast<double>(timeout_ms)) {
      fprintf(stderr, "handshake: unit %d: no answer %d within %ld ms (status %u)\n", unit,
              command, timeout_ms, s);
      return 3;
    }
    usleep(1000);
  }
}
