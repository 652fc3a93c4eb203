/*
 * Formats daemon events (unit states, voltage states, own faults) as Latin-1 syslog messages under
 * the local facility from the network settings, and generates syslog.conf from those same
 * settings. Write_Syslog_Conf keeps a snapshot of the servers, remote flag and facility, rewriting
 * the file and sending syslogd SIGHUP only when that snapshot differs.
 */
#include "daemon/base/syslog_out.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <syslog.h>

#include "common/latin1.h"
#include "common/net_config.h"
#include "common/syslog_line.h"
#include "common/text_table.h"
#include "daemon/base/pid_file.h"
#include "daemon/base/shared_copy.h"

namespace {

// Get_Text(base + state) picks the text for a state, so the state value is used directly as an
// offset from these bases.
constexpr int TEXT_UNIT_STATE = 2500;
constexpr int TEXT_VOLTAGE_STATE = 1950;
// Three inputs per supply: index 4 is supply 4/3 = 1 shown as 06, input 4%3 = 1 shown as 02,
// giving "[06|02]".
constexpr uint8_t VOLTAGE_COUNT = 6;

// Settings of the last written syslog.conf.
struct SyslogSettings {
  char server[2][16];
  uint8_t remote;
  uint8_t facility;
};
SyslogSettings last_written;
// Zero until the first write, so the first call always writes the file.
uint8_t conf_written = 0;

uint8_t Local_Number() { return Syslog_Local_Number(nrv_work.net_config.syslog_facility); }

}  // namespace

void Send_Syslog(const char* ident, int priority, const char* text) {
  // The syslog file is Latin-1 like the other exports.
  char latin1[512];
  To_Latin1(latin1, sizeof latin1, text);
  Syslog_Line(ident, LOG_NDELAY, nrv_work.net_config.syslog_facility, priority, latin1);
}

void Tell_Daemon_Fault(const char* text) {
  printf("%s\n\r", text);
  Send_Syslog("nrv_main", LOG_ERR, text);
}

void Syslog_Unit_State(uint8_t unit, uint8_t state) {
  const NetConfig& net = nrv_work.net_config;
  char text[256];
  snprintf(text, sizeof text, "%.*s[%.2u]: %s", static_cast<int>(strnlen(net.unit_name, sizeof net.unit_name)),
           net.unit_name, unit + 1u, Get_Text(TEXT_UNIT_STATE + state));
  // Unit states 1 and 4 go out as info; every other state is critical.
  Send_Syslog("NRV_Unit_Log", state == 1 || state == 4 ? LOG_INFO : LOG_CRIT, text);
}

void Syslog_Voltage_State(uint8_t index, uint8_t state, uint32_t volts) {
  // Out-of-range indices are dropped, keeping the supply and input name lookups inside their
  // arrays.
  if (index >= VOLTAGE_COUNT) return;
  const GeneralSettings& gs = nrv_work.general_settings;
  const char* supply = gs.supply_name[index / 3];
  const char* name = gs.voltage_input_name[index];
  char text[256];
  snprintf(text, sizeof text, "%.*s[%.2u|%.2u], %.*s: %s (%.3u V)",
           static_cast<int>(strnlen(supply, sizeof gs.supply_name[0])), supply, index / 3u + 5u, index % 3u + 1u,
           static_cast<int>(strnlen(name, sizeof gs.voltage_input_name[0])), name,
           Get_Text(TEXT_VOLTAGE_STATE + state), volts);
  Send_Syslog("NRV_Volt_Log", state == 4 ? LOG_INFO : LOG_CRIT, text);
}

int Is_Host_Text(const char* text, unsigned room) {
  size_t len = strnlen(text, room);
  // A length equal to room means no NUL inside the field, so an unterminated field is rejected, as
  // is one starting with a dot or hyphen.
  if (len == 0 || len == room || text[0] == '-' || text[0] == '.') return 0;
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return 0;
  }
  return 1;
}

void Write_Syslog_Conf() {
  const NetConfig& net = nrv_work.net_config;
  // Zero-initialised so the memcmp below compares defined bytes, padding included.
  SyslogSettings now_set{};
  for (int s = 0; s < 2; ++s)
    memcpy(now_set.server[s], net.syslog_server[s], sizeof now_set.server[s]);
  now_set.remote = net.remote_logging;
  now_set.facility = net.syslog_facility;
  if (conf_written && memcmp(&now_set, &last_written, sizeof now_set) == 0) return;
  last_written = now_set;
  // Recorded before the file is opened, so a failed open is not retried until the settings change.
  conf_written = 1;

  FILE* f = fopen(SYSLOG_CONF_PATH, "w");
  if (!f) {
    printf("\n\rsyslog.conf %s\n", "Missing");
    return;
  }
  const SystemState& st = nrv_work.system_state;
  uint8_t n = Local_Number();
  fprintf(f, "#syslog.conf: created  %.*s / %.*s\n\n", static_cast<int>(strnlen(st.date_text, sizeof st.date_text)),
          st.date_text, static_cast<int>(strnlen(st.time_text, sizeof st.time_text)), st.time_text);
  fprintf(f, "local%d.*\t\t/home/nrv/download/syslog.nrv\n", n);
  if (now_set.remote == 1)
    for (int s = 0; s < 2; ++s)
      if (Is_Host_Text(now_set.server[s], sizeof now_set.server[s]))
        fprintf(f, "local%d.*\t\t@%s\n", n, now_set.server[s]);
  fclose(f);

  int pid = Read_Pid_File(SYSLOGD_PID_PATH);
  // Only a pid above 1 is signalled, so kill never targets the process group (0) or init (1).
  if (pid > 1) kill(pid, SIGHUP);
}
