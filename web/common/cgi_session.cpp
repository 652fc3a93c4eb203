#include "web/common/cgi_session.h"

#include <ctime>

#include "common/client_slot.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"

uint8_t request_user_slot;
uint32_t request_session;
bool sessions_changed;

namespace {

// Pages that reload themselves: an open one must not keep its session alive.
bool Refreshes_Itself(unsigned page) {
  unsigned p = page & 0xFF;
  return p == 101 || p == 181 || (p >= 200 && p <= 221);
}

}  // namespace

bool Check_Session(unsigned page) {
  Session* session;
  if (request_user_slot == SESSION_ADMIN) {
    session = &cgi_image.admin_session;
  } else if (request_user_slot >= 1 && request_user_slot <= USER_SESSIONS) {
    session = &cgi_image.sessions[request_user_slot - 1];
  } else {
    return false;
  }
  if (!session->in_use || static_cast<uint32_t>(session->session_number) != request_session) return false;
  if (cgi_program->automatic_pages_kept && Refreshes_Itself(page)) return true;
  session->last_access = static_cast<int32_t>(time(nullptr));
  sessions_changed = true;
  return true;
}
