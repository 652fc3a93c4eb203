#include "web/common/cgi_attach.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "common/shm.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_post.h"

namespace {

// A page waits this long for the lock (a holder stopped inside it), then
// answers that the system is busy rather than hang until the web server
// gives up.
constexpr int64_t CGI_LOCK_WAIT_LIMIT_MS = 10000;
// Below the daemons: many pages at once must not delay the units' polling
// and the alarms. A step down from where the web server started them, so
// the gap stays whatever nice the server runs at.
constexpr int CGI_NICE_STEP = 10;

// A request written in place (a button's request to nrv_main or a unit)
// before a lock gave up.
bool request_sent;

void Report_Attach_Failure(const char* call, int err) {
  Print_Error_Page(call, err);
  fflush(stdout);
}

// A write-back waits for the lock too: what the request would give back
// is not written, and neither its marks nor the session's time. Only a
// request sent in place before stays.
void Report_Busy() {
  Cgi_Drop_Page();
  Print_Error_Page(Get_Text(request_sent ? TEXT_LOCK_BUSY_SENT : TEXT_LOCK_BUSY), EBUSY);
  exit(1);
}

}  // namespace

void Cgi_Attach(const CgiProgram& program, const ProgramVersion& version) {
  cgi_program = &program;
  // A failure leaves the program where it was: nothing to tell.
  if (nice(CGI_NICE_STEP) == -1) errno = 0;
  shm_lock_outside_queue = 1;
  shm_lock_wait_limit_ms = CGI_LOCK_WAIT_LIMIT_MS;
  shm_fail_report = Report_Attach_Failure;
  Sem_Create();
  sm_serv1();
  shm_fail_report = nullptr;
  shared_segment->client_slots[SLOT_CGI].pid = getpid();
  Publish_Version(version);
  Cgi_Hold_Page();
  shm_busy_report = Report_Busy;
}

void Cgi_Note_Request_Sent() { request_sent = true; }
