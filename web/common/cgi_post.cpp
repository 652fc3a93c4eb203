#include "web/common/cgi_post.h"

#include <cstdio>
#include <cstdlib>

#include "common/client_slot.h"
#include "common/loaded_mark.h"
#include "common/process_name.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/form_stamp.h"

namespace {

FILE* real_stdout;
FILE* held;
char* held_text;
size_t held_size;
// The nrv_main the last check found: its pid and marked start time.
int checked_pid;
uint64_t checked_start;

enum PostState : uint8_t { POST_NOT_ASKED, POST_TAKEN, POST_REFUSED };
PostState post_state;

void Open_Hold() {
  held = open_memstream(&held_text, &held_size);
  // Without memory the page goes out as it is printed.
  if (held) stdout = held;
}

void Close_Hold() {
  stdout = real_stdout;
  fclose(held);
  held = nullptr;
}

void Send_Page() {
  if (!held) return;
  Close_Hold();
  fwrite(held_text, 1, held_size, stdout);
  free(held_text);
  fflush(stdout);
}

}  // namespace

bool Cgi_Monitoring_Runs() {
  checked_pid = 0;
  const int pid = Shm_Get_Int(&shared_segment->client_slots[SLOT_DAEMON].pid);
  if (!Process_Is(pid, "nrv_main") || !Loaded_Mark_Names(pid, &checked_start)) return false;
  checked_pid = pid;
  return true;
}

bool Cgi_Monitoring_Ran_Throughout() {
  const int pid = checked_pid;
  const uint64_t start = checked_start;
  return pid != 0 && Cgi_Monitoring_Runs() && checked_pid == pid && checked_start == start;
}

void Cgi_Post_New_Request() {
  Cgi_Form_New_Request();
  Stamp_New_Request();
  post_state = POST_NOT_ASKED;
  checked_pid = 0;
}

int Cgi_Take_Post(bool writes) {
  int refusal = Cgi_Form_Refusal();
  if (!refusal && writes && !Cgi_Monitoring_Runs()) refusal = TEXT_POST_NOT_SAVED;
  if (refusal) {
    post_state = POST_REFUSED;
  } else if (writes) {
    post_state = POST_TAKEN;
  }
  return refusal;
}

int Cgi_Finish_Post(bool needed, bool (*write_back)(unsigned unit), unsigned unit) {
  // A refused post leaves the segment as it found it, the session's time too.
  if (post_state == POST_REFUSED) return 0;
  const bool written = !needed || write_back(unit);
  if (post_state != POST_TAKEN) return 0;
  // Changed meanwhile under what it was judged on: refused as a stale post.
  if (!written) return Cgi_Write_Back_Stale() ? TEXT_POST_STALE : TEXT_POST_NOT_WRITTEN;
  // Checked again after the write-back: nrv_main may have ended since the
  // check before it, and its next start loads the files over the change.
  return Cgi_Monitoring_Ran_Throughout() ? 0 : TEXT_POST_MAY_BE_LOST;
}

int Cgi_Post_Saved_Text(uint32_t records) { return records & Cgi_Records_Owed() ? TEXT_POST_OWED : TEXT_POST_SAVED; }

uint32_t Cgi_Records_Owed() { return Shm_Get_Word(&shared_segment->reserved.records_owed); }

void Cgi_Hold_Page() {
  if (held) return;
  fflush(stdout);
  real_stdout = stdout;
  Open_Hold();
  atexit(Send_Page);
}

void Cgi_Drop_Page() {
  if (!held) return;
  Close_Hold();
  free(held_text);
  Open_Hold();
}
