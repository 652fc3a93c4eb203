// The order that nrv_main's stop and every reboot stand on: the loaded mark
// goes under the lock, then the segment is taken once more. A page that took
// its post while the mark stood writes back at every hand-over of the lock
// in that end, one case each: its change is in NRV.CFG, or the page finds the
// mark gone after its write-back and says the settings may not have been
// saved. Never "Saved." for a change that the last copy-in missed.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/sem.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/loaded_mark.h"
#include "common/text_numbers.h"
#include "request_fixture.h"
#include "tests/test_files.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_post.h"

namespace {

// The page runs inside the daemon's end right after this unlock of the
// daemon's (0: before the end begins; -1: never).
int page_after_unlock = -1;
int daemon_unlocks;
bool page_running;
void (*page_step)();

}  // namespace

// Every lock of the segment goes through semop (and semtimedop for a wait);
// an unlock is the one hand-over where the page may come in.
extern "C" int semop(int id, struct sembuf* ops, size_t count) {
  using Semop = int (*)(int, struct sembuf*, size_t);
  static const Semop real = reinterpret_cast<Semop>(dlsym(RTLD_NEXT, "semop"));
  const int rc = real(id, ops, count);
  if (rc == 0 && !page_running && page_after_unlock >= 0 && count == 1 && ops[0].sem_op > 0 &&
      ++daemon_unlocks == page_after_unlock) {
    page_running = true;
    page_step();
    page_running = false;
  }
  return rc;
}

namespace {

// What the page answered: 0 "Saved.", else the number of the text that
// replaces its page.
int page_answer;

bool Write_Back_Name(unsigned) {
  const CgiMark mark = {Cgi_Offset(&cgi_image.general_settings.changed), 1};
  return Cgi_Write_Back(Region_Bit(REGION_GENERAL_SETTINGS), &mark, 1);
}

void Page_Finishes_Post() { page_answer = Cgi_Finish_Post(true, Write_Back_Name, 0); }

std::string Saved_Text_530() {
  const std::string file = Read_File("NRV.CFG");
  const size_t at = 16 + sizeof(SharedSegment::unit_config) + offsetof(GeneralSettings, text_530);
  return file.size() < at + 8 ? "" : std::string(file.c_str() + at);
}

using StopOrder = RequestBoard;

TEST_F(StopOrder, AWriteBackAtAnyHandOverIsSavedOrAnsweredMaybeLost) {
  // The page programs know nrv_main by its command name and slot 0.
  ASSERT_EQ(prctl(PR_SET_NAME, "nrv_main"), 0);
  shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
  unsetenv("REQUEST_METHOD");
  page_step = Page_Finishes_Post;
  int saved = 0, maybe = 0;
  // The hand-overs counted in a first end without the page; one case more
  // past the last of them.
  int hand_overs = 0;
  for (int at = 0; at <= hand_overs + 1; at++) {
    SCOPED_TRACE("the page after the daemon's unlock " + std::to_string(at));
    // Nothing of the case before waits for a save.
    shared_segment->general_settings.changed = 0;
    now = 0;
    Copy_From_Shared();
    unlink("NRV.CFG");
    ASSERT_TRUE(Put_Loaded_Mark(getpid()));
    // The page read the settings and took its post while the mark stood.
    Cgi_Post_New_Request();
    Cgi_Read_Image(Region_Bit(REGION_GENERAL_SETTINGS));
    ASSERT_EQ(Cgi_Take_Post(true), 0);
    const std::string name = "page" + std::to_string(at);
    char* field = cgi_image.general_settings.text_530;
    memset(field, 0, sizeof cgi_image.general_settings.text_530);
    memcpy(field, name.c_str(), std::min(name.size(), sizeof cgi_image.general_settings.text_530 - 1));
    page_answer = -1;
    if (at == 0) Page_Finishes_Post();

    daemon_unlocks = 0;
    page_after_unlock = at;
    Take_Last_Changes();
    Save_Pending_Config();
    page_after_unlock = -1;
    if (at == 0) hand_overs = daemon_unlocks;
    ASSERT_GT(hand_overs, 1);

    if (at > hand_overs) {
      EXPECT_EQ(page_answer, -1) << "no hand-over left for the page";
      continue;
    }
    ASSERT_NE(page_answer, -1);
    if (page_answer == 0) {
      saved++;
      EXPECT_EQ(Saved_Text_530(), name) << "answered Saved. but not in NRV.CFG";
    } else {
      maybe++;
      EXPECT_EQ(page_answer, TEXT_POST_MAY_BE_LOST);
    }
  }
  // The end has a before and an after for the pages.
  EXPECT_GT(saved, 0);
  EXPECT_GT(maybe, 0);
}

}  // namespace
