// The configuration program's request on an in-memory segment: the query
// cut, the session check, the page table and the pages it runs, and the
// write-back. Whatever the query, the segment may change only in the fields
// a request writes in place or gives back.
//
// Input: [web mode, bit 7: nrv_main not running][rights byte][own word][unit type 1..4 x4][module mask]
// [page state][device choice][module choice] then the query (to its NUL).
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/client_slot.h"
#include "common/shm.h"
#include "fuzz/fuzz_target.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_request.h"
#include "web/config/config_state.h"

namespace {

constexpr size_t KNOBS = 11;

void Remove_Semaphore() { semctl(sem_set_id, 0, IPC_RMID); }

// A semaphore of the process's own, so the snapshot and write-back lock as in the program.
void Own_Semaphore() {
  if (sem_set_id > 0) return;
  sem_set_id = semget(IPC_PRIVATE, 1, 0600);
  Fuzz_Require(sem_set_id >= 0 && Sem_Set_Value(sem_set_id, 1) == 0, "private semaphore");
  atexit(Remove_Semaphore);
}

size_t Offset_Of(const void* field) {
  return static_cast<size_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(shared_segment));
}

bool May_Change(size_t at) {
  const SharedSegment& s = *shared_segment;
  auto in = [at](size_t from, size_t n) { return at >= from && at < from + n; };
  if (in(Offset_Of(&s.client_slots[SLOT_CGI]), sizeof(ClientSlot))) return true;
  if (in(Offset_Of(&s.admin_session), sizeof(Session) * 17)) return true;
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    if (in(Offset_Of(&s.ext_unit_data[u].ext_request), 4)) return true;
    if (in(Offset_Of(&s.set_requests[u][SLOT_CGI]), sizeof(SetRequest))) return true;
    if (in(Offset_Of(&s.unit_config[u].changed), 1)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < KNOBS) return 0;
  static bool started = false;
  if (!started) {
    Fuzz_Quiet_Console();
    // The program stands in for nrv_main, whose pid slot 0 names.
    prctl(PR_SET_NAME, "nrv_main");
    started = true;
  }
  SharedSegment& s = Fuzz_Segment();
  Own_Semaphore();
  cgi_program = &CONFIG_PROGRAM;
  s.general_settings.web_mode = data[0] % 4;
  s.client_slots[SLOT_DAEMON].pid = data[0] & 0x80 ? 0 : getpid();
  s.user_table.unit_rights[1] = data[1] * 0x01010101u;
  s.user_table.own_rights[1] = data[2];
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    s.unit_config[u].unit_type = data[3 + u];
    s.unit_config[u].module_mask = data[7];
    s.unit_status[u].sensor_count = data[3 + u];
    s.set_requests[u][SLOT_CGI].device_select = data[9];
    s.set_requests[u][SLOT_CGI].module_select = data[10];
    s.unit_config[u].sensor_type[u] = 108;
  }
  s.client_slots[SLOT_CGI].page_state = data[8];
  s.admin_session.in_use = 1;
  s.admin_session.session_number = -1;
  s.sessions[1].in_use = 1;
  s.sessions[1].session_number = 222222222;
  s.ext_unit_data[1].ext_request = 123;
  auto before = std::make_unique<SharedSegment>(s);

  page_printed = false;
  access_dirty = combinations_dirty = set_requests_dirty = 0;
  sessions_changed = false;
  std::string query(reinterpret_cast<const char*>(data + KNOBS), size - KNOBS);
  char name[] = "nrvget.cgi";
  char* argv[] = {name, query.data(), nullptr};
  int status = Config_Serve(2, argv);
  ConfigQuery cut;
  Fuzz_Require(status == (Config_Cut_Query(query.c_str(), &cut) ? 0 : 1), "exit status follows the query");

  const uint8_t* a = reinterpret_cast<const uint8_t*>(before.get());
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&s);
  for (size_t i = 0; i < sizeof(SharedSegment); i++) {
    if (a[i] != b[i]) Fuzz_Require(May_Change(i), "a request writes only its own fields");
  }
  Fuzz_Require(s.ext_unit_data[1].ext_request == 123, "a pending controller reset stays");
  return 0;
}
