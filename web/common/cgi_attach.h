// Start of every CGI program: its program record, the semaphore and the
// segment, its pid and version in the CGI slot. Without the segment the
// browser still gets a page that names the failing call.
#pragma once

#include "common/version.h"
#include "web/common/cgi_program.h"

// Sets cgi_program, lowers the program's priority by 10 steps from where
// the web server started it (below the daemons however that was), attaches
// (a failure prints the error page and ends the process with status 1) and
// registers pid and version in slot 3. Its locks wait outside
// the semaphore's queue (shm_lock_outside_queue) for at most 10 s, then the
// busy page ends the process. The page is held until the end (cgi_post.h).
void Cgi_Attach(const CgiProgram& program, const ProgramVersion& version);

// A request went to nrv_main or a unit in place (a button, a cooling
// setting, a rack form): a lock that gives up later says so rather than
// that nothing was changed.
void Cgi_Note_Request_Sent();
