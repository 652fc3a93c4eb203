#include "web/common/cgi_image.h"

#include <cstdlib>
#include <cstring>

#include "common/shm.h"
#include "common/shm_copy.h"
#include "common/shm_field.h"
#include "web/common/cgi_session.h"

SharedSegment cgi_image;
SharedSegment cgi_shadow;

void Cgi_Read_Image(const RegionId* regions, int count) { Shm_Copy_In(&cgi_image, &cgi_shadow, regions, count); }

namespace {

void Write_Back_Session() {
  Session* live;
  const Session* mine;
  if (request_user_slot == SESSION_ADMIN) {
    live = &shared_segment->admin_session;
    mine = &cgi_image.admin_session;
  } else if (request_user_slot >= 1 && request_user_slot <= USER_SESSIONS) {
    live = &shared_segment->sessions[request_user_slot - 1];
    mine = &cgi_image.sessions[request_user_slot - 1];
  } else {
    return;
  }
  Sem_Lock(sem_set_id);
  // A session ended or taken over since the snapshot stays as it is now.
  if (live->in_use && static_cast<uint32_t>(live->session_number) == request_session) {
    live->last_access = mine->last_access;
  }
  Sem_Unlock(sem_set_id);
}

}  // namespace

void Cgi_Write_Back(const RegionId* regions, int count, const CgiMark* marks, int mark_count) {
  uint8_t* image = reinterpret_cast<uint8_t*>(&cgi_image);
  const uint8_t* shadow = reinterpret_cast<const uint8_t*>(&cgi_shadow);
  // The marks go last and on their own: keep them out of the changed runs.
  for (int i = 0; i < mark_count; i++) image[marks[i].offset] = shadow[marks[i].offset];
  ShmCopy list[REGION_COUNT];
  int n = 0;
  for (int i = 0; i < count && n < REGION_COUNT; i++) {
    if (regions[i] == REGION_ADMIN_SESSION || regions[i] == REGION_SESSIONS) continue;
    list[n++] = {regions[i], COPY_CHANGED};
  }
  Shm_Copy_Out(&cgi_image, &cgi_shadow, list, n);
  if (sessions_changed) {
    Write_Back_Session();
    sessions_changed = false;
  }
  uint8_t* segment = reinterpret_cast<uint8_t*>(shared_segment);
  for (int i = 0; i < mark_count; i++) {
    image[marks[i].offset] = marks[i].value;
    Shm_Put_Byte(segment + marks[i].offset, marks[i].value);
  }
}

void Cgi_Set_Time_Zone() {
  const SystemState& state = cgi_image.system_state;
  char tz[sizeof state.tz_text + 1] = {};
  memcpy(tz, state.tz_text, strnlen(state.tz_text, sizeof state.tz_text));
  setenv("TZ", tz, 1);
}
