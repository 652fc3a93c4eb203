/*
 * Opens and closes sessions in the shared segment and exchanges state through the CGI slot,
 * changing shared fields only between Sem_Lock and Sem_Unlock. Live_Session maps the
 * administrator's slot and users 1..USER_SESSIONS to their records, so any other slot does
 * nothing.
 */
#include "web/login/login_session.h"

#include <cstring>
#include <ctime>
#include <sys/random.h>

#include "common/shm.h"

namespace {

Session* Live_Session(unsigned slot) {
  if (slot == static_cast<unsigned>(SESSION_ADMIN)) return &shared_segment->admin_session;
  if (slot >= 1 && slot <= USER_SESSIONS) return &shared_segment->sessions[slot - 1];
  return nullptr;
}

}  // namespace

uint32_t Login_New_Number() {
  // A failed read or a zero draw tries again; 0 comes back only after eight misses.
  for (int tries = 0; tries < 8; tries++) {
    uint32_t n = 0;
    if (getrandom(&n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) continue;
    if (n != 0) return n;
  }
  return 0;
}

void Login_Open_Session(unsigned slot, uint32_t number, const char* name) {
  Session* s = Live_Session(slot);
  if (!s) return;
  // The name is cut into a zeroed buffer before locking, so a shorter name leaves the field's tail
  // zero.
  char field[SESSION_NAME_SIZE] = {};
  memcpy(field, name, strnlen(name, sizeof field));
  Sem_Lock(sem_set_id);
  s->in_use = 1;
  s->session_number = static_cast<int32_t>(number);
  s->last_access = static_cast<int32_t>(time(nullptr));
  memcpy(s->user_name, field, sizeof field);
  Sem_Unlock(sem_set_id);
}

bool Login_Close_Session(unsigned slot, uint32_t number) {
  Session* s = Live_Session(slot);
  if (!s) return false;
  bool closed = false;
  Sem_Lock(sem_set_id);
  // Requiring the number keeps a stale close from ending a session since reopened with another.
  if (s->in_use && static_cast<uint32_t>(s->session_number) == number) {
    s->in_use = 0;
    s->session_number = 0;
    s->last_access = 0;
    closed = true;
  }
  Sem_Unlock(sem_set_id);
  return closed;
}

uint8_t Login_Take_Session_State() {
  Sem_Lock(sem_set_id);
  uint8_t& state = shared_segment->client_slots[SLOT_CGI].session_state;
  uint8_t was = state;
  state = 0;
  Sem_Unlock(sem_set_id);
  return was;
}

bool Login_Post_Event(const char* text) {
  char* field = shared_segment->client_slots[SLOT_CGI].event_text;
  constexpr size_t room = sizeof shared_segment->client_slots[SLOT_CGI].event_text;
  Sem_Lock(sem_set_id);
  bool free = field[0] == '\0';
  if (free) {
    memset(field, 0, room);
    // At most room - 1 bytes after zeroing, so the text stays NUL-ended.
    memcpy(field, text, strnlen(text, room - 1));
  }
  Sem_Unlock(sem_set_id);
  return free;
}
