// nrvstatus: the status pages, started by the web server once per request
// with one argument of 19 digits: page, unit field, index, user slot, session.
#include "common/client_slot.h"
#include "common/version.h"
#include "web/common/cgi_attach.h"
#include "web/status/status_request.h"

namespace {

const ProgramVersion status_version = {"nrvstatus", "V2.70.00", 1331824779, SLOT_CGI, 0};

}  // namespace

int main(int argc, char** argv) {
  Cgi_Attach(STATUS_PROGRAM, status_version);
  return Status_Serve(argc, argv);
}
