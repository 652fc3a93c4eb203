#include "web/common/cgi_attach.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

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
// The lowest priority there is: nice stops there.
constexpr int NICE_LOWEST = 19;
// The daemons' level when none of them is found: the one a start gets.
constexpr int NICE_START = 0;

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

// The highest nice value of the daemons in their slots (the lowest
// priority among them), read without the lock: a pid is one word.
int Daemons_Nice() {
  int level = NICE_START;
  bool found = false;
  for (int slot : {SLOT_DAEMON, SLOT_BUS}) {
    const int pid = static_cast<int>(shared_segment->client_slots[slot].pid);
    if (pid <= 0) continue;
    errno = 0;
    const int n = getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    if (n == -1 && errno != 0) continue;
    level = found ? std::max(level, n) : n;
    found = true;
  }
  errno = 0;
  return level;
}

// A page program may raise its own nice value, never lower it.
void Take_Page_Nice() {
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, 0);
  if (now == -1 && errno != 0) {
    errno = 0;
    return;
  }
  const int level = Cgi_Nice_Level(now, Daemons_Nice());
  // A failure leaves the program where it was: nothing to tell.
  if (level > now && nice(level - now) == -1) errno = 0;
}

}  // namespace

int Cgi_Nice_Level(int server_nice, int daemons_nice) {
  return std::min(std::max(server_nice + CGI_NICE_STEP, daemons_nice + 1), NICE_LOWEST);
}

void Cgi_Attach(const CgiProgram& program, const ProgramVersion& version) {
  cgi_program = &program;
  shm_lock_outside_queue = 1;
  shm_lock_wait_limit_ms = CGI_LOCK_WAIT_LIMIT_MS;
  shm_fail_report = Report_Attach_Failure;
  Sem_Create();
  sm_serv1();
  shm_fail_report = nullptr;
  Take_Page_Nice();
  shared_segment->client_slots[SLOT_CGI].pid = getpid();
  Publish_Version(version);
  Cgi_Hold_Page();
  shm_busy_report = Report_Busy;
}

void Cgi_Note_Request_Sent() { request_sent = true; }
