/*
 * Sends one syslog line at a local facility picked from a settings byte, and reports a program's
 * own fault on standard error and in syslog.
 */
#include "common/syslog_line.h"

#include <cerrno>
#include <cstdio>

#include "common/net_config.h"
#include "common/shm.h"

void Syslog_Line(const char* ident, int option, uint8_t facility_setting, int priority, const char* text) {
  // Facility codes step by eight because the low three bits hold the priority, so local n is
  // LOG_LOCAL0 plus n shifted left by three.
  openlog(ident, option, LOG_LOCAL0 + (Syslog_Local_Number(facility_setting) << 3));
  syslog(priority, "%s", text);
  closelog();
}

void Tell_Program_Fault(const char* text) {
  fprintf(stderr, "%s: %s\n", program_invocation_short_name, text);
  const uint8_t facility = shared_segment ? shared_segment->net_config.syslog_facility : 0;
  Syslog_Line(program_invocation_short_name, LOG_PID, facility, LOG_ERR, text);
}
