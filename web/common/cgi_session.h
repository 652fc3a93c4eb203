// The request's identity and the session check: a request is served only
// when it carries the current number of a live session of its user slot.
#pragma once
#include <cstdint>

extern uint8_t request_user_slot;  // 1..16 a user, 17 (SESSION_ADMIN) the administrator
extern uint32_t request_session;   // the request's session number
extern bool sessions_changed;      // a session's last-access time was renewed in cgi_image

// Checks the request against the session copies in cgi_image; when valid,
// renews the session's last-access time unless the page refreshes itself
// (status pages 101, 181 and 200..221). page: the status page, 0 in nrvget.
bool Check_Session(unsigned page = 0);
