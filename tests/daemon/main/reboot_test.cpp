// The one way to a reboot in a private board: posts are refused from its
// start and the ones taken before are saved with the logs and NET.CFG, a
// reboot asked before the start-up's mark takes nothing from the segment,
// and a reboot that does not come gives the pages their mark back.
#include <cstddef>
#include <functional>

#include "common/loaded_mark.h"
#include "daemon/base/reboot_ask.h"
#include "daemon/main/reboot.h"
#include "request_fixture.h"
#include "tests/daemon/services/service_fixture.h"

namespace {

const char* const REBOOT_FILES[] = {"NRV.CFG", "NET.CFG", "EVENT.LOGS", "ALARM.HISTORY"};
constexpr uint32_t REBOOT_COMES_MS = 60000;

// Where general_settings.text_530 lies in NRV.CFG.
std::string Saved_Text_530() {
  const std::string file = Read_File("NRV.CFG");
  const size_t at = 16 + sizeof(SharedSegment::unit_config) + offsetof(GeneralSettings, text_530);
  if (file.size() < at + 8) return "";
  return std::string(file.c_str() + at);
}

bool Marked() { return Loaded_Mark_Names(getpid()); }

class Reboots : public RequestBoard {
 protected:
  void SetUp() override {
    RequestBoard::SetUp();
    Write_Test_File("/board/log/calls", "");
    for (const char* f : REBOOT_FILES) unlink(f);
  }

  // The reboot ended (the stand-in leaves the board up); just before and at
  // the 60 s the reboot may take, counted from its start.
  static void Reboot_Does_Not_Come(const std::function<void()>& before_the_end) {
    Finish_Programs();
    EXPECT_NE(Calls().find("reboot"), std::string::npos) << Calls();
    const uint32_t started = ms_counter;
    ms_counter = started + REBOOT_COMES_MS - 100;
    Reboot_Step();
    before_the_end();
    testing::internal::CaptureStdout();
    ms_counter = started + REBOOT_COMES_MS;
    Reboot_Step();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Reboot did not come: settings are taken again\n\r"), std::string::npos) << out;
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().back(), "Reboot did not come: settings are taken again");
  }
};

// A page's post after the pass's copy-in, then the reboot by either way.
TEST_F(Reboots, PostsBeforeTheRebootAreSavedAndTakenAgainWhenItDoesNotCome) {
  struct Way {
    const char* what;
    const char* post;  // the text a page posts before the reboot
    void (*reboot)();
  } ways[] = {
      {"reboot request of a slot", "slot",
       [] {
         Slot(6).reboot_request = 1;
         Process_Client_Requests();
       }},
      {"reboot asked by an update", "update",
       [] {
         Ask_Reboot();
         Reboot_Step();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    for (const char* f : REBOOT_FILES) unlink(f);
    Mark_Records_Loaded();
    ASSERT_TRUE(Marked());
    now = 100;
    Copy_From_Shared();
    Put(shared_segment->general_settings.text_530, way.post);
    shared_segment->general_settings.changed = 1;

    way.reboot();

    EXPECT_FALSE(Marked()) << "posts are refused from the reboot on";
    for (const char* f : REBOOT_FILES) EXPECT_TRUE(Exists(f)) << f;
    EXPECT_EQ(Saved_Text_530(), way.post) << "the post answered before the reboot is saved";
    Reboot_Does_Not_Come([] { EXPECT_FALSE(Marked()) << "the mark back before the reboot could come"; });
    EXPECT_TRUE(Marked()) << "posts are taken again";
  }
}

// The DHCP switch asks at start-up, before the records are marked: the
// segment may hold a killed run's records, and none of it may reach a file.
TEST_F(Reboots, RebootBeforeTheMarkTakesNothingAndMarksOnlyIfItDoesNotCome) {
  Clear_Loaded_Mark();
  Put(nrv_work.general_settings.text_530, "file");
  Put(shared_segment->general_settings.text_530, "stale");
  shared_segment->general_settings.changed = 1;

  Ask_Reboot();
  Reboot_Step();

  EXPECT_STREQ(nrv_work.general_settings.text_530, "file");
  EXPECT_FALSE(Exists("NRV.CFG")) << "nothing of NRV.CFG was pending";
  for (const char* f : {"NET.CFG", "EVENT.LOGS", "ALARM.HISTORY"}) EXPECT_TRUE(Exists(f)) << f;
  // The start-up goes on to its mark while the reboot is under way.
  Mark_Records_Loaded();
  EXPECT_FALSE(Marked()) << "posts would be lost with the reboot";
  Reboot_Does_Not_Come([] { EXPECT_FALSE(Marked()); });
  EXPECT_TRUE(Marked());
}

}  // namespace
