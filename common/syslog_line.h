// Lines to syslog at the facility the network settings name (local n of
// syslog_facility), where syslog.conf sends the system's lines: syslog.nrv
// and the remote servers.
#pragma once
#include <cstdint>
#include <syslog.h>

// One line under ident (openlog's option, e.g. LOG_PID) at local n of the
// facility setting, local0 for a stray number; the text goes out as data,
// never as a format.
void Syslog_Line(const char* ident, int option, uint8_t facility_setting, int priority, const char* text);

// A program's own fault: "<program>: <text>" on standard error, and the text
// as an error in syslog under the program's name with its pid, at the
// facility of the segment's settings (local0 while none is attached).
void Tell_Program_Fault(const char* text);
