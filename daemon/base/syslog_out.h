// Syslog messages of nrv_main and the generated syslog daemon configuration.
#pragma once
#include <cstdint>

constexpr char SYSLOG_CONF_PATH[] = "/jffs2/etc/syslog.conf";
constexpr char SYSLOGD_PID_PATH[] = "/var/run/syslogd.pid";

// One message under the given ident, facility local n of the network
// settings; the text goes out as data, never as a format.
void Send_Syslog(const char* ident, int priority, const char* text);

// A fault of nrv_main's own that the operator must hear of: the text as a
// console line and as an error in syslog (which reaches the remote log).
void Tell_Daemon_Fault(const char* text);

// "<unit name>[<unit + 1>]: <state text>" under "NRV_Unit_Log".
void Syslog_Unit_State(uint8_t unit, uint8_t state);
// "<supply name>[<unit>|<voltage>], <voltage name>: <state text> (<volts> V)"
// under "NRV_Volt_Log"; index 0..5.
void Syslog_Voltage_State(uint8_t index, uint8_t state, uint32_t volts);

// Rewrites syslog.conf when the syslog settings changed since the last write
// (always on the first call) and sends syslogd SIGHUP.
void Write_Syslog_Conf();

// 1 when the text is usable as a remote server: a dotted address or a host
// name of letters, digits, dots and hyphens, not starting with a hyphen.
int Is_Host_Text(const char* text, unsigned room);
