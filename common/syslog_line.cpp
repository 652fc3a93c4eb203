#include "common/syslog_line.h"

#include "common/net_config.h"

void Syslog_Line(const char* ident, int option, uint8_t facility_setting, int priority, const char* text) {
  openlog(ident, option, LOG_LOCAL0 + (Syslog_Local_Number(facility_setting) << 3));
  syslog(priority, "%s", text);
  closelog();
}
