// Ageing of the web sessions. The login program creates a session and the
// pages refresh its last access; the daemon ends a session left idle longer
// than its user's time-out and tells logins, logouts and time-outs as events.
#include <cstring>
#include <ctime>

#include "common/shm.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/main/client_requests.h"
#include "daemon/clock/clock.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/event_log.h"


namespace {

// A session's user name as a string; the field may fill its room.
struct SessionName {
  char text[SESSION_NAME_SIZE + 1];
};

struct SessionWatch {
  uint8_t seen;
  int32_t number;
  SessionName name;
};

struct SessionEvents {
  uint16_t timed_out, login, relogin, logout;
};

const SessionEvents admin_events = {TEXT_EV_ADMIN_TIMEOUT, TEXT_EV_ADMIN_LOGIN, TEXT_EV_ADMIN_RELOGIN,
                                    TEXT_EV_ADMIN_LOGOUT};
const SessionEvents user_events = {TEXT_EV_USER_TIMEOUT, TEXT_EV_USER_LOGIN, TEXT_EV_USER_RELOGIN,
                                   TEXT_EV_USER_LOGOUT};

SessionWatch admin_watch;
SessionWatch user_watch[USER_SESSIONS];

SessionName Name_Of(const char* field) {
  SessionName n;
  Copy_Field(n.text, sizeof n.text, field, SESSION_NAME_SIZE);
  return n;
}

// A user's events name the user's display name first; the administrator's do not.
void Session_Event(uint16_t number, const char* display, const char* name, const char* other = nullptr) {
  const char* args[3];
  int n = 0;
  if (display) args[n++] = display;
  args[n++] = name;
  if (other) args[n++] = other;
  const char* format = Get_Text(number);
  char text[EVENT_TEXT_SIZE + 1];
  switch (n) {
    case 1:
      Format_Text(text, sizeof text, format, "s", args[0]);
      break;
    case 2:
      Format_Text(text, sizeof text, format, "ss", args[0], args[1]);
      break;
    default:
      Format_Text(text, sizeof text, format, "sss", args[0], args[1], args[2]);
      break;
  }
  Add_Event(text, 1);
}

// A page may take a session between the clock's step and this ageing.
// A last access further ahead than this comes from before a step back that
// the ageing missed: it is taken as now, never as a session to end.
constexpr int64_t AHEAD_TOLERANCE_S = 5;

// A clock step moves every open session with it, so it neither expires a
// session nor lengthens one. A session a page refreshed after the step holds
// the new clock's time already and stays: after a step back only the older
// times lie ahead of the clock, after a step forward only they still lie
// behind it once moved.
void Shift_Session(Session& s, int32_t shift, int64_t t) {
  if (s.last_access == 0) return;
  const int64_t moved = static_cast<int64_t>(s.last_access) + shift;
  const bool before_step = shift < 0 ? s.last_access > t : moved <= t;
  if (before_step) s.last_access = static_cast<int32_t>(moved);
}

// Under the lock: the session as it is now, ended when idle longer than timeout
// (seconds, 0 never) at time t. True when it was ended here.
bool Take_Session(Session& live, int32_t timeout, int64_t t, Session* seen) {
  if (live.last_access != 0 && live.last_access > t + AHEAD_TOLERANCE_S) live.last_access = static_cast<int32_t>(t);
  *seen = live;
  // Signed: after the clock stepped back a session's last access lies ahead.
  const bool expired = seen->last_access != 0 && timeout > 0 && t - static_cast<int64_t>(seen->last_access) > timeout;
  if (expired) {
    live.last_access = 0;
    live.in_use = 0;
    live.session_number = 0;
    shared_segment->client_slots[SLOT_CGI].session_state = SESSION_STATE_TIMED_OUT;
  }
  return expired;
}

// After the lock: the events of a session taken by Take_Session.
void Report_Session(Session s, bool expired, SessionWatch& watch, const SessionEvents& events, const char* display) {
  const SessionName name = Name_Of(s.user_name);
  if (expired) {
    Session_Event(events.timed_out, display, name.text);
    watch.name = name;
    // The time-out ended the session: no logout follows it.
    watch.number = 0;
    s.in_use = 0;
    s.session_number = 0;
  }
  if (!watch.seen && s.in_use == 1) {
    watch.seen = 1;
    Session_Event(events.login, display, name.text);
    watch.number = s.session_number;
    watch.name = name;
  }
  if (watch.seen && s.session_number != watch.number) {
    watch.number = s.session_number;
    if (s.session_number != 0) {
      Session_Event(events.relogin, display, watch.name.text, name.text);
      watch.name = name;
    } else {
      Session_Event(events.logout, display, watch.name.text);
    }
  }
  if (s.in_use == 0) watch.seen = 0;
}

}  // namespace

void Age_Admin_Session() {
  // A step the clock programs made since the last look is taken now: an
  // ageing on the stepped clock with the sessions not yet moved would end
  // them all after a step forward.
  Note_Clock_Shift();
  const int64_t t = static_cast<int64_t>(time(nullptr));
  // A removed segment holds no session of a new login.
  if (Shm_Lock() < 0) return;
  if (clock_shift != 0) {
    Shift_Session(shared_segment->admin_session, clock_shift, t);
    for (Session& s : shared_segment->sessions) Shift_Session(s, clock_shift, t);
    clock_shift = 0;
  }
  Session seen;
  const bool expired = Take_Session(shared_segment->admin_session, nrv_work.user_table.admin_timeout, t, &seen);
  Shm_Unlock();
  Report_Session(seen, expired, admin_watch, admin_events, nullptr);
}

void Age_User_Sessions() {
  const UserTable& users = nrv_work.user_table;
  const int64_t t = static_cast<int64_t>(time(nullptr));
  // All sixteen under one lock, not one lock each.
  if (Shm_Lock() < 0) return;
  Session seen[USER_SESSIONS];
  bool expired[USER_SESSIONS];
  for (int i = 0; i < USER_SESSIONS; i++)
    expired[i] = Take_Session(shared_segment->sessions[i], users.user_timeout[i], t, &seen[i]);
  Shm_Unlock();
  for (int i = 0; i < USER_SESSIONS; i++) {
    char display[sizeof users.user_name[i] + 1];
    Copy_Field(display, sizeof display, users.user_name[i], sizeof users.user_name[i]);
    Report_Session(seen[i], expired[i], user_watch[i], user_events, display);
  }
}

void Start_Session_Ageing() {
  admin_watch = {};
  for (SessionWatch& watch : user_watch) watch = {};
}
