// NTP status text, the ping supervision and the ping a client asks for.
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/shm.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/line_files.h"
#include "daemon/clock/maintenance.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/records/event_log.h"

namespace {

constexpr size_t NTP_LINE_ROOM = 31;   // at most 30 characters of the script's line
constexpr size_t PING_LINE_ROOM = 101;
constexpr uint8_t PING_ADDRESSES_MAX = 4;
constexpr uint8_t PING_FAILURES_FOR_ALARM = 6;
constexpr uint32_t PING_ANSWER_WAIT_MS = 10000;
constexpr uint32_t PING_PERIOD_MS = 40000;

uint8_t ntp_reported;

struct PingSupervision {
  uint8_t state = 3;  // so the first ping runs a period after the first call
  uint8_t started;
  uint8_t result;     // 1: the last ping was not answered
  uint8_t failures;
  uint8_t running;    // its ping is queued or runs; the log is not read yet
  uint32_t stamp;
  char address[INET_ADDRSTRLEN];
};
PingSupervision ping;

// The addresses clients asked for, in the order their pings run on the lane.
constexpr uint8_t PING_REQUESTS = 8;
char requested_address[PING_REQUESTS][INET_ADDRSTRLEN];
uint8_t requested_head;
uint8_t requested_count;

void Set_Ping_Alarm(uint8_t alarm) {
  if (nrv_work.system_state.ping_alarm != alarm) state_dirty = 1;
  nrv_work.system_state.ping_alarm = alarm;
}

// Reads and removes the ping log: 1 with *failed set, 0 when it is missing.
int Take_Ping_Log(uint8_t* failed) {
  char line[PING_LINE_ROOM];
  if (!Read_First_Line(PING_LOG_PATH, line, sizeof line) && !File_Exists(PING_LOG_PATH)) {
    printf("\n\rping.log %s\n", "Missing");
    return 0;
  }
  *failed = atoi(line) != 0;
  Remove_File(PING_LOG_PATH);
  return 1;
}

// The supervision's ping ended: its answer is read before another ping runs.
void Supervision_Ping_Ended(int) {
  Take_Ping_Log(&ping.result);
  ping.running = 0;
}

// 1 when the supervision's ping was queued (set first: a ping that cannot
// start ends at once).
int Start_Supervision_Ping() {
  ping.running = 1;
  const int queued = Run_Ping_Script(ping.address, Supervision_Ping_Ended) == 0;
  if (!queued) ping.running = 0;
  return queued;
}

void Ping_Request_Ended(int) {
  const char* address = requested_address[requested_head];
  uint8_t failed = 0;
  if (Take_Ping_Log(&failed)) {
    char text[200];
    Format_Text(text, sizeof text, Get_Text(failed ? TEXT_EV_PING_FAILED : TEXT_EV_PING_OK), "s", address);
    Add_Event(text, 1);
  }
  requested_head = static_cast<uint8_t>((requested_head + 1) % PING_REQUESTS);
  requested_count--;
  fflush(stdout);
}

// The selected trap receiver's address as a dotted quad; 0 when it is unset.
int Ping_Address(uint8_t selector, char* out, size_t room) {
  const uint32_t address = nrv_work.net_config.trap_address[selector - 1];
  if (address == 0) return 0;
  struct in_addr in;
  in.s_addr = address;
  return inet_ntop(AF_INET, &in, out, static_cast<socklen_t>(room)) != nullptr;
}

}  // namespace

void Update_Ntp_Status(char* text) {
  SystemState& state = nrv_work.system_state;
  constexpr size_t room = sizeof state.ntp_status;
  const char* status = "OK";
  char line[NTP_LINE_ROOM] = "";
  FILE* file = fopen(NTP_STATUS_PATH, "re");
  if (state.link_state) {
    status = Get_Text(TEXT_NTP_LINK_DOWN);
  } else if (state.ping_alarm == 1) {
    status = Get_Text(TEXT_NTP_NO_PING);
  } else if (file) {
    if (Read_Line(file, line, sizeof line) && nrv_work.net_config.ntp_enabled) {
      status = line;
      if (!ntp_reported) {
        Add_Event(line, 1);
        ntp_reported = 1;
      }
    }
  } else if (ntp_reported) {
    ntp_reported = 0;
    Add_Event(Get_Text(TEXT_EV_NTP_LOST), 1);
  }
  if (file) fclose(file);
  char fresh[room];
  // The status line is cut to the field.
  Copy_Field(fresh, sizeof fresh, status, strlen(status));
  const ClientSlot& serline = shared_segment->client_slots[SLOT_SERLINE];
  char serline_text[sizeof state.serline_text];
  Copy_Field(serline_text, sizeof serline_text, reinterpret_cast<const char*>(serline.reserved_32),
             sizeof serline.reserved_32);
  if (strncmp(text, fresh, room) != 0 || memcmp(state.serline_text, serline_text, sizeof serline_text) != 0) {
    state_dirty = 1;
  }
  memset(text, 0, room);
  memcpy(text, fresh, strlen(fresh));
  memcpy(state.serline_text, serline_text, sizeof serline_text);
}

void Ping_Task() {
  SystemState& state = nrv_work.system_state;
  if (!ping.started) {
    ping.started = 1;
    ping.stamp = now;
    Set_Ping_Alarm(0);
  }
  switch (ping.state) {
    case 0: {
      uint8_t selector = nrv_work.general_settings.ping_target;
      if (selector > PING_ADDRESSES_MAX) selector = 0;
      if (selector == 0 || state.link_state) {
        ping.state = 3;
        Set_Ping_Alarm(0);
      } else if (Ping_Address(selector, ping.address, sizeof ping.address)) {
        ping.state = Start_Supervision_Ping() ? 1 : 3;
      }
      ping.stamp = now;
      break;
    }
    case 1:
      // The log was read when the script ended.
      if (now - ping.stamp > PING_ANSWER_WAIT_MS && !ping.running) ping.state = 2;
      break;
    case 2:
      if (ping.result) {
        ping.failures++;
        if (ping.failures < PING_FAILURES_FOR_ALARM) {
          // The next ping of the row; its log is read once it had its time.
          ping.state = Start_Supervision_Ping() ? 1 : 3;
        } else {
          ping.state = 4;
        }
      } else {
        ping.failures = 0;
        Set_Ping_Alarm(0);
        ping.state = 3;
      }
      ping.stamp = now;
      break;
    case 3:
      if (now - ping.stamp > PING_PERIOD_MS) ping.state = 0;
      break;
    case 4:
      Set_Ping_Alarm(1);
      state_dirty = 1;
      ping.stamp = now;
      ping.state = 3;
      break;
    default:
      ping.stamp = now;
      ping.state = 3;
      break;
  }
  fflush(stdout);
}

void Ping_Request(const char* address) {
  if (!Check_Ip_Address(address)) {
    char text[200];
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_PING_BAD_ADDRESS), "s", address);
    Add_Event(text, 1);
    return;
  }
  if (requested_count == PING_REQUESTS) {
    printf("ping request %.15s: too many waiting, dropped\n\r", address);
    return;
  }
  char* slot = requested_address[(requested_head + requested_count) % PING_REQUESTS];
  snprintf(slot, INET_ADDRSTRLEN, "%s", address);
  // Counted first: a ping that cannot start ends at once.
  requested_count++;
  if (Run_Ping_Script(slot, Ping_Request_Ended) < 0) requested_count--;
}

void Ping_At_Start(const char* address) {
  // Nobody reads this answer: a later ping must not find it.
  Run_Ping_Script(address, [](int) { Remove_File(PING_LOG_PATH); });
}

void Start_Ping_Supervision() {
  ping = {};
  requested_head = 0;
  requested_count = 0;
}
