#include "web/common/cgi_image.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "common/shm.h"
#include "common/shm_copy.h"
#include "common/shm_field.h"
#include "common/syslog_line.h"
#include "web/common/cgi_session.h"

SharedSegment cgi_image;
SharedSegment cgi_shadow;
RegionSet cgi_image_read;

namespace {
// The fields the post's judgement rests on, in segment offsets.
constexpr int JUDGED_MAX = 256;  // more than a post writes; past them its written bytes still are
ShmRange judged[JUDGED_MAX];
int judged_count;
bool last_stale;
}  // namespace

namespace {

int Region_List(RegionSet set, RegionId* list) {
  int n = 0;
  for (int id = 0; id < REGION_COUNT; id++) {
    if (set & Region_Bit(static_cast<RegionId>(id))) list[n++] = static_cast<RegionId>(id);
  }
  return n;
}

// Asks the kernel to map a range's pages in one call: a page fault traps
// once per page, and in a virtual machine each trap costs as much as copying
// the page many times over. A kernel without the advice (before 5.14) says
// EINVAL once, and the copies below then fault the pages in as before.
bool populate_known = true;

void Populate(const void* from, size_t length, int advice) {
  if (!populate_known) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + length + page - 1) & ~(page - 1);
  if (madvise(reinterpret_cast<void*>(start), end - start, advice) != 0 && errno == EINVAL) populate_known = false;
}

// The listed regions of the segment, the image and its shadow, adjacent
// regions in one range.
void Populate_Regions(const RegionId* list, int count) {
  for (int i = 0; i < count;) {
    const uint32_t first = shm_regions[list[i]].offset;
    uint32_t end = first + shm_regions[list[i]].size;
    for (i++; i < count && shm_regions[list[i]].offset == end; i++) end += shm_regions[list[i]].size;
    Populate(reinterpret_cast<const uint8_t*>(shared_segment) + first, end - first, MADV_POPULATE_READ);
    Populate(reinterpret_cast<uint8_t*>(&cgi_image) + first, end - first, MADV_POPULATE_WRITE);
    Populate(reinterpret_cast<uint8_t*>(&cgi_shadow) + first, end - first, MADV_POPULATE_WRITE);
  }
}

// A started CGI has mapped neither its image nor the segment, nor even the
// code of memcpy: the pages are mapped first, then copies without the lock
// warm the lines and the translations, so that the copy under the lock runs
// near memcpy's speed. The first copy after the mapping still pays for it
// (the lock held a third longer with one copy than with two); a third gains
// little. What they read may be torn; the copy under the lock replaces it.
void Map_Pages(const RegionId* list, int count) {
  for (int i = 0; i < count; i++) {
    memcpy(Region_Ptr(&cgi_image, list[i]), Region_Ptr(shared_segment, list[i]), shm_regions[list[i]].size);
  }
}

}  // namespace

unsigned Region_Set_Bytes(RegionSet set) {
  unsigned n = 0;
  for (int id = 0; id < REGION_COUNT; id++) {
    if (set & Region_Bit(static_cast<RegionId>(id))) n += shm_regions[id].size;
  }
  return n;
}

void Cgi_Read_Image(RegionSet regions) {
  RegionId list[REGION_COUNT];
  const int count = Region_List(regions, list);
  Populate_Regions(list, count);
  Map_Pages(list, count);
  Map_Pages(list, count);
  Shm_Copy_In(&cgi_image, &cgi_shadow, list, count);
  cgi_image_read = regions;
  judged_count = 0;
}

namespace {

// What the write-back stores in its hold after the changed bytes.
const CgiMark* pending_marks;
int pending_count;
void (*pending_held)();

// The session's time: only while the session is still in use with the
// request's number (one ended or taken over since the snapshot stays as it is
// now). The caller holds the lock.
void Store_Session_Time() {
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
  if (live->in_use && static_cast<uint32_t>(live->session_number) == request_session) {
    live->last_access = mine->last_access;
  }
}

// In the write-back's hold, after the data: so the daemon never copies in a
// change without its mark, nor a mark without its change.
void Store_Marks_Held() {
  if (pending_held) pending_held();
  if (sessions_changed) Store_Session_Time();
  uint8_t* segment = reinterpret_cast<uint8_t*>(shared_segment);
  for (int i = 0; i < pending_count; i++) Shm_Put_Byte(segment + pending_marks[i].offset, pending_marks[i].value);
}

}  // namespace

void Cgi_Judge_Field(const void* field, size_t n) {
  const uint32_t offset = Cgi_Offset(field);
  if (n == 0 || offset >= sizeof(SharedSegment)) return;
  for (int i = 0; i < judged_count; i++) {
    if (judged[i].offset == offset && judged[i].length >= n) return;
  }
  if (judged_count == JUDGED_MAX) return;
  judged[judged_count++] = {offset, static_cast<uint32_t>(n)};
}

bool Cgi_Write_Back_Stale() { return last_stale; }

bool Cgi_Write_Back(RegionSet regions, const CgiMark* marks, int mark_count, void (*held)()) {
  uint8_t* image = reinterpret_cast<uint8_t*>(&cgi_image);
  const uint8_t* shadow = reinterpret_cast<const uint8_t*>(&cgi_shadow);
  // The marks go last and on their own: keep them out of the changed runs.
  for (int i = 0; i < mark_count; i++) image[marks[i].offset] = shadow[marks[i].offset];
  RegionId ids[REGION_COUNT];
  const int count = Region_List(
      regions & cgi_image_read & ~(Region_Bit(REGION_ADMIN_SESSION) | Region_Bit(REGION_SESSIONS)), ids);
  ShmCopy list[REGION_COUNT];
  for (int i = 0; i < count; i++) list[i] = {ids[i], COPY_CHANGED};
  pending_marks = marks;
  pending_count = mark_count;
  pending_held = held;
  const ShmJudge judge{judged, judged_count};
  ShmCopyOutcome outcome;
  const bool written = Shm_Copy_Out(&cgi_image, &cgi_shadow, list, count, Store_Marks_Held, &outcome, &judge) == 0;
  if (outcome.result == COPY_REFUSED) Tell_Program_Fault(outcome.why);
  last_stale = outcome.result == COPY_STALE;
  judged_count = 0;
  pending_marks = nullptr;
  pending_count = 0;
  pending_held = nullptr;
  sessions_changed = false;
  for (int i = 0; i < mark_count; i++) image[marks[i].offset] = marks[i].value;
  return written;
}

void Cgi_Set_Time_Zone() {
  const SystemState& state = cgi_image.system_state;
  char tz[sizeof state.tz_text + 1] = {};
  memcpy(tz, state.tz_text, strnlen(state.tz_text, sizeof state.tz_text));
  setenv("TZ", tz, 1);
}
