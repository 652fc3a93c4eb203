// The one way to a reboot in a private board: posts are refused from its
// start and the ones taken before are saved with the logs and NET.CFG, a
// reboot asked before the start-up's mark takes nothing from the segment,
// and a reboot that does not come gives the pages their mark back.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/loaded_mark.h"
#include "daemon/base/reboot_ask.h"
#include "daemon/main/reboot.h"
#include "request_fixture.h"
#include "tests/daemon/services/service_fixture.h"

namespace {

const char* const REBOOT_FILES[] = {"NRV.CFG", "NET.CFG", "EVENT.LOGS", "ALARM.HISTORY"};
constexpr uint32_t REBOOT_COMES_MS = 60000;
// Where NRV.CFG's marker stands when the flash takes not even an empty file.
const char* const RAM_MARKER = "/tmpfs/tmp/NRV.CFG.lost";

// Where general_settings.text_530 lies in NRV.CFG.
std::string Saved_Text_530() {
  const std::string file = Read_File("NRV.CFG");
  const size_t at = 16 + sizeof(SharedSegment::unit_config) + offsetof(GeneralSettings, text_530);
  if (file.size() < at + 8) return "";
  return std::string(file.c_str() + at);
}

bool Marked() { return Loaded_Mark_Names(getpid()); }

// The reboot programs this process started that still run (not yet ended).
std::vector<pid_t> Running_Reboots() {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    std::istringstream(stat.substr(name_end + 1)) >> state >> parent;
    if (parent != getpid() || state == 'Z') continue;
    const std::string command = Read_File(("/proc/" + std::to_string(pid) + "/cmdline").c_str());
    if (command.find("/sbin/reboot") != std::string::npos) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// The reboot programs once count of them run: one just forked shows its
// command only from its exec on (bounded: 10 s, scaled to the machine).
std::vector<pid_t> Reboots_Running(size_t count) {
  std::vector<pid_t> found = Running_Reboots();
  for (int i = 0; found.size() != count && i < 1000 * Hang_Factor(); i++) {
    usleep(10000);
    found = Running_Reboots();
  }
  return found;
}

class Reboots : public RequestBoard {
 protected:
  void SetUp() override {
    RequestBoard::SetUp();
    Write_Test_File("/board/log/calls", "");
    for (const char* f : REBOOT_FILES) unlink(f);
  }
  // A case that stopped midway may leave a reboot program hanging on the
  // calls pipe, which the next case's calls log would wait for.
  void TearDown() override {
    for (pid_t pid : Running_Reboots()) kill(pid, SIGKILL);
    Finish_Programs();
    unlink("/board/log/calls");
    // What stood for a full flash, and the markers it left.
    rmdir("NRV.CFG.tmp");
    rmdir("NRV.CFG.lost");
    unlink("NRV.CFG.lost");
    unlink(RAM_MARKER);
    RequestBoard::TearDown();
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

  // A post that the flash takes no NRV.CFG for, then the reboot: before it
  // the console names the file, as a stop does. Returns what it printed.
  static std::string Reboot_On_A_Full_Flash() {
    EXPECT_EQ(mkdir("NRV.CFG.tmp", 0755), 0);
    Mark_Records_Loaded();
    Put(shared_segment->general_settings.text_530, "full");
    shared_segment->general_settings.changed = 1;
    testing::internal::CaptureStdout();
    Ask_Reboot();
    Reboot_Step();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("NRV.CFG could not be saved: its changes are lost at this stop\n\r"), std::string::npos) << out;
    return out;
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

// The reboot program is late: it hangs on its call's line (the calls log a
// pipe nobody reads yet). Once its 60 s are over the pages take posts again,
// and each one is in NRV.CFG on the pass that takes it: the board may go
// down at any moment. A reboot asked meanwhile waits behind the late one,
// whose failure then says nothing of it: the mark stays off.
TEST_F(Reboots, ALateRebootFindsEachTakenPostSavedAndOnlyTheLastOneQueuedCounts) {
  unlink("/board/log/calls");
  ASSERT_EQ(mkfifo("/board/log/calls", 0600), 0);
  Mark_Records_Loaded();
  ms_counter = 1000;
  Ask_Reboot();
  Reboot_Step();
  ms_counter = 1000 + REBOOT_COMES_MS;
  Reboot_Step();
  ASSERT_TRUE(Marked()) << "the reboot did not come in time: posts are taken again";
  std::vector<pid_t> late = Reboots_Running(1);
  ASSERT_EQ(late.size(), 1u) << "the first reboot program hangs";

  uint32_t t = ms_counter;
  for (const char* post : {"late1", "late2"}) {
    Put(shared_segment->general_settings.text_530, post);
    shared_segment->general_settings.changed = 1;
    Pass(t += 100);
    EXPECT_EQ(Saved_Text_530(), post) << "saved on the pass that took it";
  }

  ms_counter = t;
  Ask_Reboot();
  Reboot_Step();
  const uint32_t second = ms_counter;
  ASSERT_FALSE(Marked());
  // The first one fails now (killed); the second one starts behind it.
  ASSERT_EQ(kill(late[0], SIGKILL), 0);
  for (int i = 0; i < 1000 * Hang_Factor(); i++) {
    Reap_Children();
    const std::vector<pid_t> running = Running_Reboots();
    if (!running.empty() && running[0] != late[0]) break;
    usleep(10000);
  }
  ASSERT_EQ(Running_Reboots().size(), 1u) << "the second reboot program runs";
  Reboot_Step();
  EXPECT_FALSE(Marked()) << "an earlier reboot's failure gave the mark back while another was under way";

  // Read at last, the second one ends well: still no mark before its 60 s.
  const int reader = open("/board/log/calls", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Finish_Programs();
  Reboot_Step();
  EXPECT_FALSE(Marked());
  ms_counter = second + REBOOT_COMES_MS;
  Reboot_Step();
  EXPECT_TRUE(Marked());
  close(reader);
  unlink("/board/log/calls");
}

// The flash takes no NRV.CFG: before the reboot the console, syslog and the
// marker beside the records tell it, as a stop does.
TEST_F(Reboots, AFileNotSavedForTheRebootIsToldBeforeIt) {
  Reboot_On_A_Full_Flash();
  EXPECT_TRUE(Exists("NRV.CFG.lost"));
  Reboot_Does_Not_Come([] {});
}

// The flash takes not even the empty marker (a folder stands in its name's
// place): the marker goes to the RAM file system, the reboot names the file
// all the same, and a restart of the daemon tells the loss and removes it.
TEST_F(Reboots, AMarkerTheFlashRefusesStandsOnTheRamFileSystem) {
  ASSERT_EQ(mkdir("NRV.CFG.lost", 0755), 0);
  const std::string out = Reboot_On_A_Full_Flash();
  EXPECT_EQ(out.find("'NRV.CFG.lost'"), std::string::npos) << "the marker found a place: " << out;
  EXPECT_TRUE(Exists(RAM_MARKER));
  Reboot_Does_Not_Come([] {});

  ASSERT_EQ(rmdir("NRV.CFG.lost"), 0);
  Report_Lost_Changes(Find_Lost_Markers());
  ASSERT_FALSE(Events().empty());
  EXPECT_EQ(Events().back(), "changes to NRV.CFG were lost at the last stop");
  EXPECT_FALSE(Exists(RAM_MARKER));
}

}  // namespace
