#include "web/common/cgi_attach.h"

#include <cstdio>
#include <unistd.h>

#include "common/shm.h"
#include "web/common/cgi_pages.h"

namespace {

void Report_Attach_Failure(const char* call, int err) {
  Print_Error_Page(call, err);
  fflush(stdout);
}

}  // namespace

void Cgi_Attach(const CgiProgram& program, const ProgramVersion& version) {
  cgi_program = &program;
  shm_lock_outside_queue = 1;
  shm_fail_report = Report_Attach_Failure;
  Sem_Create();
  sm_serv1();
  shm_fail_report = nullptr;
  shared_segment->client_slots[SLOT_CGI].pid = getpid();
  Publish_Version(version);
}
