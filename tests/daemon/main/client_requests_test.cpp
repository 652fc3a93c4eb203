// The request processor in a private board: request bytes of any slot, the
// debounced configuration save, change marks set during a pass, the watched
// network settings and the end of firmware downloads.
#include <cstddef>
#include <fstream>
#include <sstream>
#include <sys/sem.h>
#include <sys/shm.h>
#include <vector>

#include "common/loaded_mark.h"
#include "common/unit_type.h"
#include "daemon/base/run_command.h"
#include "request_fixture.h"
#include "tests/test_files.h"

namespace {

const char* const SAVED_FILES[] = {"NRV.CFG", "NRV.ACC", "NRV.PWD", "NRV.CMB", "EVENT.LOGS", "ALARM.HISTORY"};

void Remove_Saved_Files() {
  for (const char* f : SAVED_FILES) unlink(f);
}

uint8_t* Segment_Region(RegionId id) { return Region_Ptr(shared_segment, id); }
uint8_t* Work_Region(RegionId id) { return Region_Ptr(&nrv_work, id); }

using RequestsTable = RequestBoard;

struct RequestCase {
  const char* what;
  size_t offset;          // request byte in the slot
  RegionId taken;         // region copied in for the work (REGION_COUNT: none)
  const char* saved[3];   // files written by the work
  const char* event;      // event the work adds, or null
};

// Every request byte that carries out one job, in any slot.
TEST_F(RequestsTable, EveryRequestIsTakenInAnySlot) {
  const RequestCase cases[] = {
      {"access codes", offsetof(ClientSlot, access_changed), REGION_ACCESS_TABLE, {"NRV.ACC"}, nullptr},
      {"combinations", offsetof(ClientSlot, combinations_changed), REGION_SHUTDOWN_SERVERS, {"NRV.CMB"}, nullptr},
      {"users", offsetof(ClientSlot, users_changed), REGION_USER_TABLE, {"NRV.PWD"}, nullptr},
      {"factory defaults", offsetof(ClientSlot, defaults_request), REGION_COUNT, {"NRV.CFG", "NRV.ACC", "NRV.CMB"},
       "Factory defaults set"},
      {"time zone", offsetof(ClientSlot, tz_request), REGION_NET_CONFIG, {}, nullptr},
      {"modem", offsetof(ClientSlot, modem_request), REGION_NET_CONFIG, {}, nullptr},
      {"modem files", offsetof(ClientSlot, modem_files_request), REGION_NET_CONFIG, {}, nullptr},
      {"dial-out", offsetof(ClientSlot, dialout_request), REGION_NET_CONFIG, {}, nullptr},
      {"snmp agent", offsetof(ClientSlot, snmp_changed), REGION_COUNT, {}, nullptr},
      {"report again", offsetof(ClientSlot, resend_request), REGION_COUNT, {}, "Unit states reported again"},
      {"clear history", offsetof(ClientSlot, clear_history_request), REGION_COUNT, {"ALARM.HISTORY"}, nullptr},
      {"clear events", offsetof(ClientSlot, clear_events_request), REGION_COUNT, {"EVENT.LOGS"}, nullptr},
      {"ping", offsetof(ClientSlot, ping_request), REGION_COUNT, {}, nullptr},
  };
  Pass(0);
  uint8_t pattern = 0x11;
  for (int slot : {3, 7, 0, 8}) {
    for (const RequestCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in slot " + std::to_string(slot));
      Remove_Saved_Files();
      pattern = static_cast<uint8_t>(pattern + 0x13);
      if (c.taken != REGION_COUNT) memset(Segment_Region(c.taken), pattern, shm_regions[c.taken].size);
      const size_t events_before = Events().size();
      reinterpret_cast<uint8_t*>(&Slot(slot))[c.offset] = 1;

      Pass(100);

      EXPECT_EQ(reinterpret_cast<uint8_t*>(&Slot(slot))[c.offset], 0) << "request byte cleared";
      if (c.taken != REGION_COUNT) {
        EXPECT_EQ(memcmp(Work_Region(c.taken), Segment_Region(c.taken), shm_regions[c.taken].size), 0)
            << "region taken over";
      }
      for (const char* f : c.saved) {
        if (f) {
          EXPECT_TRUE(Exists(f)) << f;
        }
      }
      for (const char* f : SAVED_FILES) {
        bool wanted = false;
        for (const char* s : c.saved) wanted |= s && strcmp(s, f) == 0;
        if (!wanted) {
          EXPECT_FALSE(Exists(f)) << f << " saved without a reason";
        }
      }
      if (c.event) {
        ASSERT_GT(Events().size(), events_before);
        EXPECT_EQ(Events().back(), c.event);
      }
    }
  }
}

TEST_F(RequestsTable, ClearingTheHistoryAndTheEventsEmptiesTheirRings) {
  Pass(0);
  memset(&shared_segment->alarm_history, 0, sizeof shared_segment->alarm_history);
  uint8_t* history = reinterpret_cast<uint8_t*>(&nrv_work.alarm_history);
  history[3 * sizeof(AlarmEntry)] = 7;
  Slot(4).clear_history_request = 1;
  Slot(4).resend_request = 1;
  Pass(100);
  EXPECT_EQ(history[3 * sizeof(AlarmEntry)], 0);
  ASSERT_FALSE(Events().empty());
  Slot(4).clear_events_request = 1;
  Pass(200);
  // Only the clearing itself stays in the ring.
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(RequestsTable, NetworkReloadBitsAreTakenTogetherAndOnlyWithTheRequestBit) {
  Pass(0);
  Slot(6).net_reload = NET_RELOAD_ROUTES;  // no request bit yet: the writer is not done
  memset(&shared_segment->net_config.gateway, 0, sizeof shared_segment->net_config.gateway);
  strcpy(shared_segment->net_config.gateway, "10.1.1.1");
  Pass(100);
  EXPECT_EQ(Slot(6).net_reload, NET_RELOAD_ROUTES);
  Slot(6).net_reload |= NET_RELOAD_REQUEST | 0x10;
  Pass(200);
  EXPECT_EQ(Slot(6).net_reload, 0x10) << "bits 0..3 taken, others left";
  EXPECT_STREQ(nrv_work.net_config.gateway, "10.1.1.1");
}

// The pages' posts in the wait before the reboot would be lost with it:
// they are refused from its start, and one that came before is saved.
TEST_F(RequestsTable, RebootSavesTheFilesWaitsAndRunsReboot) {
  Pass(0);
  Remove_Saved_Files();
  Put_Loaded_Mark(getpid());
  Slot(7).reboot_request = 1;
  testing::internal::CaptureStdout();
  now = 100;
  Copy_From_Shared();
  // A page's post after this pass's copy-in.
  strcpy(shared_segment->general_settings.text_530, "late");
  shared_segment->general_settings.changed = 1;
  Process_Client_Requests();
  Copy_To_Shared(0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Reboot from 7\n\r"), std::string::npos) << out;
  EXPECT_EQ(Slot(7).reboot_request, 0);
  EXPECT_EQ(shared_segment->reserved.records_loaded, 0u) << "posts are refused from the reboot on";
  for (const char* f : {"NRV.CFG", "EVENT.LOGS", "ALARM.HISTORY"}) EXPECT_TRUE(Exists(f)) << f;
  EXPECT_EQ(Read_File("NRV.CFG").substr(16 + sizeof(SharedSegment::unit_config) +
                                            offsetof(GeneralSettings, text_530), 5),
            std::string("late", 5))
      << "the post before the reboot is saved";
  ASSERT_FALSE(Events().empty());
  EXPECT_EQ(Events().back(), "Reboot requested");
  // The stand-in records its call once it has run. Its end is taken as the
  // next pass would take it: no reboot program runs on into the next case.
  for (int i = 0; i < 500 * Hang_Factor() && !Lane_Idle(LANE_REBOOT); i++) {
    Reap_Children();
    usleep(10000);
  }
  EXPECT_TRUE(Lane_Idle(LANE_REBOOT)) << "the reboot program did not end";
  const std::string calls = Read_File("/board/log/calls");
  // The stand-in writes its name and its (here no) arguments.
  EXPECT_EQ(calls.rfind("reboot", 0) == 0 || calls.find("\nreboot") != std::string::npos, true) << calls;
}

using ConfigSave = RequestBoard;

TEST_F(ConfigSave, TwoEditsGiveOneSaveTwoSecondsAfterTheSecond) {
  Pass(0);
  Remove_Saved_Files();
  shared_segment->unit_config[1].changed = 1;
  Pass(100);
  EXPECT_EQ(shared_segment->unit_config[1].changed, 0) << "mark taken at once";
  shared_segment->general_settings.changed = 1;  // second edit, 1500 ms later
  Pass(1600);
  EXPECT_EQ(shared_segment->general_settings.changed, 0);
  for (uint32_t t = 1700; t <= 3600; t += 100) {
    Pass(t);
    ASSERT_FALSE(Exists("NRV.CFG")) << "saved at " << t << " ms";
  }
  Pass(3700);
  EXPECT_TRUE(Exists("NRV.CFG"));
  unlink("NRV.CFG");
  for (uint32_t t = 3800; t <= 8000; t += 100) Pass(t);
  EXPECT_FALSE(Exists("NRV.CFG")) << "one edit, one save";
}

// Edits every 500 ms never leave a 2 s gap: each change is in the file at
// the latest 10 s after the first edit not yet saved.
TEST_F(ConfigSave, AStreamOfEditsIsSavedTenSecondsAfterItsFirstEdit) {
  Pass(0);
  Remove_Saved_Files();
  std::vector<uint32_t> saved_at;
  for (uint32_t t = 100; t <= 25000; t += 100) {
    if (t % 500 == 100) {
      shared_segment->general_settings.text_530[0] = static_cast<char>('a' + t / 500 % 26);
      shared_segment->general_settings.changed = 1;
    }
    Pass(t);
    if (Exists("NRV.CFG")) {
      saved_at.push_back(t);
      unlink("NRV.CFG");
    }
  }
  // The first edit at 100 ms; after each save the next edit (500 ms on) opens the wait again.
  EXPECT_EQ(saved_at, (std::vector<uint32_t>{10100, 20600}));
}

// Stopped inside the save delay: the edit is saved on the way out, once.
TEST_F(ConfigSave, StopInsideTheDelaySavesThePendingEdit) {
  Pass(0);
  Remove_Saved_Files();
  Save_Pending_Config();
  EXPECT_FALSE(Exists("NRV.CFG")) << "nothing pending, nothing saved";
  shared_segment->unit_config[1].changed = 1;
  Pass(100);
  Save_Pending_Config();
  EXPECT_TRUE(Exists("NRV.CFG"));
  unlink("NRV.CFG");
  for (uint32_t t = 200; t <= 3000; t += 100) Pass(t);
  EXPECT_FALSE(Exists("NRV.CFG")) << "saved already";
}

// nrv_main stops: from then on the pages refuse posts, and what they wrote
// since the last pass is saved: edits marked in the records (the save delay
// no longer waited for) and tables handed over by a slot's request. Other
// requests stay where they are.
TEST_F(ConfigSave, StopTakesWhatThePagesWroteAfterTheLastPass) {
  struct Case {
    const char* file;
    void (*post)();
    size_t at;         // in the file: where the post's byte lands
    uint8_t expected;  // and what it holds
  };
  constexpr size_t units = sizeof(SharedSegment::unit_config);
  const Case cases[] = {
      {"NRV.CFG",
       [] {
         shared_segment->unit_config[2].high_limit[4] = 77;
         shared_segment->unit_config[2].changed = 1;
       },
       16 + 2 * sizeof(UnitConfig) + offsetof(UnitConfig, high_limit) + 4 * 4, 77},
      {"NRV.CFG",
       [] {
         shared_segment->general_settings.text_530[0] = 'g';
         shared_segment->general_settings.changed = 1;
       },
       16 + units + offsetof(GeneralSettings, text_530), 'g'},
      {"NET.CFG",
       [] {
         shared_segment->net_config.location[0] = 'n';
         shared_segment->net_config.changed = 1;
       },
       16 + offsetof(NetConfig, location), 'n'},
      {"NRV.ACC",
       [] {
         reinterpret_cast<uint8_t*>(&shared_segment->access_table)[9] = 0x5A;
         Slot(3).access_changed = 1;
       },
       16 + 9, 0x5A},
      {"NRV.CMB",
       [] {
         reinterpret_cast<uint8_t*>(&shared_segment->combinations)[5] = 0x3C;
         Slot(8).combinations_changed = 1;
       },
       16 + 5, 0x3C},
      {"NRV.PWD",
       [] {
         shared_segment->user_table.view_options[0] = 0x1234;
         Slot(3).users_changed = 1;
       },
       16 + offsetof(UserTable, view_options), 0x34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Pass(0);
    Remove_Saved_Files();
    unlink("NET.CFG");
    Put_Loaded_Mark(getpid());
    c.post();
    Slot(5).clear_events_request = 1;
    Take_Last_Changes();
    EXPECT_EQ(shared_segment->reserved.records_loaded, 0u) << "posts are refused from the stop on";
    Save_Pending_Config();
    const std::string saved = Read_File(c.file);
    ASSERT_GT(saved.size(), c.at);
    EXPECT_EQ(static_cast<uint8_t>(saved[c.at]), c.expected);
    EXPECT_EQ(Slot(5).clear_events_request, 1) << "only the saves are taken at the end";
    Slot(5).clear_events_request = 0;
  }
}

// The segment gone under the stop: the posts since the last pass cannot be
// taken, and the operator hears of it.
TEST_F(ConfigSave, StopThatCannotReadTheSegmentSaysSo) {
  Pass(0);
  ASSERT_EQ(shmctl(shm_seg_id, IPC_RMID, nullptr), 0);
  ASSERT_EQ(semctl(sem_set_id, 0, IPC_RMID), 0);
  testing::internal::CaptureStdout();
  Take_Last_Changes();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Segment not readable at the end: posts since the last pass are not saved\n\r"),
            std::string::npos)
      << out;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Shm_Reattach_If_Removed(nullptr), 1);
  testing::internal::GetCapturedStdout();
}

TEST_F(ConfigSave, CounterWrapDoesNotDelayTheSave) {
  Pass(0xFFFFF000u);
  Remove_Saved_Files();
  shared_segment->unit_config[0].changed = 1;
  Pass(0xFFFFFF00u);
  Pass(0x00000700u);  // 2048 ms later, across the wrap
  EXPECT_TRUE(Exists("NRV.CFG"));
}

TEST_F(ConfigSave, NetworkRecordMarkIsLoweredByOneOnTheSamePass) {
  Pass(0);
  shared_segment->net_config.changed = 2;
  Pass(100);
  EXPECT_EQ(shared_segment->net_config.changed, 1);
  Pass(200);
  EXPECT_EQ(shared_segment->net_config.changed, 0);
}

// A page marks an edit after the pass's copy-in, while the pass saves an
// older edit: the saved copy lacks the new edit, so its mark must stay.
TEST_F(ConfigSave, MarkSetDuringThePassSurvivesTheSave) {
  struct MarkCase {
    const char* what;
    uint8_t* mark;
  } cases[] = {
      {"unit 2", &shared_segment->unit_config[2].changed},
      {"general settings", &shared_segment->general_settings.changed},
      {"network record", &shared_segment->net_config.changed},
  };
  uint32_t t = 0;
  Pass(t);
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    Remove_Saved_Files();
    shared_segment->unit_config[0].changed = 1;
    Pass(t += 100);
    t += 2100;
    now = t;
    Copy_From_Shared();
    *c.mark = 1;  // the page, after the copy-in
    Process_Client_Requests();
    Copy_To_Shared(0, 0);
    EXPECT_TRUE(Exists("NRV.CFG")) << "the older edit is saved";
    EXPECT_EQ(*c.mark, 1) << "the new edit keeps its mark";
    // The next pass sees it; the network record is saved then and there.
    Pass(t += 100);
    EXPECT_EQ(*c.mark, 0);
    for (int i = 0; i < 25; i++) Pass(t += 100);
  }
}

using SaveRetry = RequestBoard;

// The flash refuses a file (its temporary file cannot be made): the save is
// told once, tried again every 10 s and not on every pass, and once there is
// room it is saved and told.
TEST_F(SaveRetry, FailedSaveIsToldTriedEveryTenSecondsAndToldWhenSaved) {
  struct Case {
    const char* file;
    uint8_t* mark;
  } cases[] = {
      {"NRV.CFG", &shared_segment->general_settings.changed},
      {"NET.CFG", &shared_segment->net_config.changed},
      {"NRV.ACC", &Slot(3).access_changed},
      {"NRV.CMB", &Slot(7).combinations_changed},
      {"NRV.PWD", &Slot(3).users_changed},
  };
  uint32_t t = 0;
  Pass(t);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string temp = std::string(c.file) + ".tmp";
    unlink(c.file);
    ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
    const size_t events = Events().size();
    *c.mark = 1;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 250; i++) Pass(t += 100);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t tries = 0;
    for (size_t at = out.find(std::string("'") + c.file + "' creation failed"); at != std::string::npos;
         at = out.find(std::string("'") + c.file + "' creation failed", at + 1))
      tries++;
    // 25 s: the first save and the tries 10 s and 20 s later.
    EXPECT_EQ(tries, 3u) << out;
    EXPECT_FALSE(Exists(c.file));
    ASSERT_EQ(Events().size(), events + 1);
    EXPECT_EQ(Events().back(), std::string(c.file) + " could not be saved");
    // Owed: the pages know it, and a marker tells it to the next start
    // should the daemon be killed now.
    const std::string marker = std::string(c.file) + ".lost";
    EXPECT_EQ(shared_segment->reserved.records_owed, 1u << (&c - cases));
    EXPECT_TRUE(Exists(marker.c_str()));

    ASSERT_EQ(rmdir(temp.c_str()), 0);
    for (int i = 0; i < 100; i++) Pass(t += 100);
    EXPECT_TRUE(Exists(c.file));
    EXPECT_EQ(shared_segment->reserved.records_owed, 0u);
    EXPECT_FALSE(Exists(marker.c_str()));
    ASSERT_EQ(Events().size(), events + 2);
    EXPECT_EQ(Events().back(), std::string(c.file) + " saved");
    for (int i = 0; i < 150; i++) Pass(t += 100);
    EXPECT_EQ(Events().size(), events + 2) << "told once each way";
  }
}

// Stopped while a save is owed: the way out saves it.
TEST_F(SaveRetry, StopSavesWhatIsOwed) {
  Pass(0);
  unlink("NRV.ACC");
  ASSERT_EQ(mkdir("NRV.ACC.tmp", 0755), 0);
  Slot(3).access_changed = 1;
  Pass(100);
  EXPECT_FALSE(Exists("NRV.ACC"));
  ASSERT_EQ(rmdir("NRV.ACC.tmp"), 0);
  Save_Pending_Config();
  EXPECT_TRUE(Exists("NRV.ACC"));
}

using WatchedSettings = RequestBoard;

TEST_F(WatchedSettings, SslSwitchRewritesTheWebServerAndTellsThePort) {
  NetConfig& net = shared_segment->net_config;
  net.http_port = 80;
  net.https_port = 8443;
  Pass(0);
  EXPECT_TRUE(Events().empty()) << "the first pass only remembers";
  net.ssl = 1;
  Pass(100);
  net.ssl = 0;
  Pass(200);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[0], "Web server switched to HTTPS on port 8443");
  EXPECT_EQ(Events()[1], "Web server switched to HTTP on port 80");
}

TEST_F(WatchedSettings, LanguageBitReloadsTheTextsAndTellsTheLanguage) {
  Pass(0);
  shared_segment->general_settings.option_bits |= GS_OPTION_SECOND_LANGUAGE;
  Pass(100);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "Sprache umgestellt auf Deutsch");
  shared_segment->general_settings.option_bits |= 0x80;  // another bit of the byte
  Pass(200);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(WatchedSettings, PasswordIsAppliedOnlyWithItsSyncByte) {
  NetConfig& net = shared_segment->net_config;
  // Never seen at start: a password already set is applied on the first pass.
  strcpy(net.nrv_password, "first");
  Slot(2).password_sync[1] = 1;
  Pass(0);
  EXPECT_EQ(Slot(2).password_sync[1], 0);

  // A sync byte without a changed text waits.
  Slot(2).password_sync[1] = 1;
  Pass(100);
  EXPECT_EQ(Slot(2).password_sync[1], 1);
  // A changed text without its sync byte is remembered all the same ...
  Slot(2).password_sync[1] = 0;
  strcpy(net.nrv_password, "second");
  Pass(200);
  Slot(2).password_sync[1] = 1;
  Pass(300);
  EXPECT_EQ(Slot(2).password_sync[1], 1) << "... so it is not applied later";
  // A text filling its room is compared within the room.
  memset(net.web_password, 'w', sizeof net.web_password);
  Slot(2).password_sync[2] = 1;
  Pass(400);
  EXPECT_EQ(Slot(2).password_sync[2], 0);
  Slot(2).password_sync[2] = 1;
  Pass(500);
  EXPECT_EQ(Slot(2).password_sync[2], 1);
}

using Downloads = RequestBoard;

TEST_F(Downloads, EndedDownloadTakesTheVersionAndTellsIt) {
  strcpy(shared_segment->unit_status[0].name, "Rack-IO");
  shared_segment->unit_config[0].unit_type = UNIT_TYPE_IO;
  shared_segment->bus_status[0].version = 0x25;
  Slot(1).download_progress[0] = 9;
  Slot(1).download_progress[1] = 5;  // still running: left alone
  Pass(0);
  EXPECT_EQ(Slot(1).download_progress[0], 0);
  EXPECT_EQ(Slot(1).download_progress[1], 5);
  EXPECT_EQ(nrv_work.unit_config[0].version, 0x25);
  EXPECT_EQ(shared_segment->unit_config[0].version, 0x25) << "published";
  EXPECT_TRUE(Exists("NRV.CFG"));
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "Unit 1 (Rack-IO): software V2.5 loaded");
}

// The report may come after this pass took its copy of the bus image; the
// version written with it counts, not the copy's.
TEST_F(Downloads, EndedDownloadTellsTheVersionReportedWithIt) {
  strcpy(shared_segment->unit_status[1].name, "Main-2");
  shared_segment->unit_config[1].unit_type = UNIT_TYPE_QEL_M;
  shared_segment->bus_status[1].version = 0x22;
  Copy_From_Shared();
  shared_segment->bus_status[1].version = 0x23;
  Slot(1).download_progress[1] = 9;
  Process_Client_Requests();
  EXPECT_EQ(nrv_work.unit_config[1].version, 0x23);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "Unit 2 (Main-2): software V2.3 loaded");
}

TEST_F(Downloads, RackControllerTellsEachFinishedPart) {
  struct Case {
    uint8_t progress;
    std::vector<std::string> events;
  } cases[] = {
      {7, {"Unit 3 (Rack-7): software V1.258 loaded controller"}},
      {8, {"Unit 3 (Rack-7): software V2.7 loaded antenna"}},
      {6, {"Unit 3 (Rack-7): software V1.258 loaded controller", "Unit 3 (Rack-7): software V2.7 loaded antenna"}},
  };
  // The name fills its room without a terminator.
  memcpy(shared_segment->unit_status[2].name, "Rack-7\0\0\0\0\0", 11);
  shared_segment->unit_config[2].unit_type = UNIT_TYPE_VAM;
  shared_segment->vam_unit_data[2].sw_controller = 1258;
  shared_segment->vam_unit_data[2].sw_antenna = 2007;
  uint32_t t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    const size_t before = Events().size();
    Slot(1).download_progress[2] = c.progress;
    Pass(t += 100);
    EXPECT_EQ(Slot(1).download_progress[2], 0);
    const std::vector<std::string> all = Events();
    std::vector<std::string> added(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(added, c.events);
  }
}

TEST_F(Downloads, UnitNameFillingItsRoomIsReadBounded) {
  memcpy(shared_segment->unit_status[3].name, "ABCDEFGHIJK", 11);
  shared_segment->unit_status[3].name_locked = 'Z';
  shared_segment->bus_status[3].version = 0x10;
  Slot(1).download_progress[3] = 9;
  Pass(0);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "Unit 4 (ABCDEFGHIJK): software V1.0 loaded");
}

}  // namespace
