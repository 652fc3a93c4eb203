// Start of every CGI program: its program record, the semaphore and the
// segment, its pid and version in the CGI slot. Without the segment the
// browser still gets a page that names the failing call.
#pragma once

#include "common/version.h"
#include "web/common/cgi_program.h"

// Sets cgi_program, attaches (a failure prints the error page and ends the
// process with status 1), takes the nice level of Cgi_Nice_Level (from the
// web server's level, its own at the start, and the daemons' in slots 0
// and 1) and registers pid and version in slot 3. Its locks wait outside
// the semaphore's queue (shm_lock_outside_queue) for at most 10 s, then the
// busy page ends the process. The page is held until the end (cgi_post.h).
void Cgi_Attach(const CgiProgram& program, const ProgramVersion& version);

// A request went to nrv_main or a unit in place (a button, a cooling
// setting, a rack form): a lock that gives up later says so rather than
// that nothing was changed.
void Cgi_Note_Request_Sent();

// The nice level of a page program: 10 steps below the web server that
// started it, and at least one below the daemons whatever the server's
// level, but never past 19, the lowest.
int Cgi_Nice_Level(int server_nice, int daemons_nice);
