// nrvget: the configuration pages, started by the web server once per
// request with one argument of 18 digits: page, unit field, sub-index, user
// slot, session. Registers itself in slot 3 before anything else, so that
// every started request shows there, even one with a bad argument.
#include "common/client_slot.h"
#include "common/version.h"
#include "web/common/cgi_attach.h"
#include "web/config/config_request.h"

namespace {

const ProgramVersion config_version = {"nrvget", "V2.70.00", 1331824779, SLOT_CGI, 0};

}  // namespace

int main(int argc, char** argv) {
  char date[32];
  Print_Version(config_version, date, sizeof date);
  Cgi_Attach(CONFIG_PROGRAM, config_version);
  return Config_Serve(argc, argv);
}
