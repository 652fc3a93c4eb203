// The event ring, its export "event.log", the client slots' texts and the
// syslog messages, in a private board under TZ=UTC.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/records/event_log.h"
#include "daemon/monitor/log_saves.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/base/syslog_out.h"
#include "board/board_sim_state.h"
#include "tests/test_files.h"

namespace {

// Writes one ring slot directly and leaves event_index alone, so a test can build any wrap.
// strncpy with the full field size leaves no terminator when the text fills the field.
void Put_Event(uint8_t slot, uint32_t time, const char* text) {
  EventEntry& e = nrv_work.event_log.entries[slot];
  e.time = time;
  strncpy(e.text, text, sizeof e.text);
  e.flag = 1;
}

class EventLogTest : public ::testing::Test {
 protected:
  // TZ=UTC makes the export's dates independent of the host. The three net_config texts reappear
  // in HEADER. The zeroed segment is reached by the code under test through the global
  // shared_segment, and events_changed starts at 0 so each test sees only its own changes.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    memset(&nrv_work, 0, sizeof nrv_work);
    strcpy(nrv_work.net_config.unit_name, "Rack 7");
    strcpy(nrv_work.net_config.location, "Hall B");
    strcpy(nrv_work.net_config.ip_address, "192.168.0.10");
    segment = std::make_unique<SharedSegment>();
    memset(segment.get(), 0, sizeof(SharedSegment));
    shared_segment = segment.get();
    events_changed = 0;
    Start_Periodic_Log_Saves();
  }
  // The global is cleared before the unique_ptr member frees the segment, so no dangling pointer
  // outlives the test.
  void TearDown() override { shared_segment = nullptr; }
  std::unique_ptr<SharedSegment> segment;
};

// The export's fixed head, built from the unit name, location and address set in SetUp, with CRLF
// line ends.
const char HEADER[] =
    "\r\n\t\tEvent Log:\r\n\t\t----------\r\n\r\n"
    "Name      : Rack 7\r\nLocation  : Hall B\r\nIP-Address: 192.168.0.10\r\n\r\n";

TEST_F(EventLogTest, ExportListsNewestFirstAcrossTheWrap) {
  // 1 000 000 000 is 09.09.2001, 01:46:40 UTC.
  Put_Event(148, 1000000000, "oldest");
  // The ring size is 150, so slots 148 and 149 hold the events written before the wrap.
  Put_Event(149, 1000000060, "second");
  Put_Event(0, 1000003600, "third");
  Put_Event(1, 1000086400, "newest");
  // event_index is the next slot to write, so the newest entry sits at 1 and the walk runs 1, 0,
  // 149, 148. The +60 s, +3600 s and +86400 s stamps give 01:47:40, 02:46:40 and the next day.
  nrv_work.event_log.event_index = 2;
  Write_Event_Log_Text();
  EXPECT_EQ(Read_File(EVENT_LOG_TEXT_PATH), std::string(HEADER) +
                                                "10.09.2001, 01:46:40 [Info] newest\r\n"
                                                "09.09.2001, 02:46:40 [Info] third\r\n"
                                                "09.09.2001, 01:47:40 [Info] second\r\n"
                                                "09.09.2001, 01:46:40 [Info] oldest\r\n");
}

TEST_F(EventLogTest, EmptyRingGivesTheHeaderOnly) {
  Write_Event_Log_Text();
  EXPECT_EQ(Read_File(EVENT_LOG_TEXT_PATH), HEADER);
}

// Events 0 to 149 fill slots 0 to 149 and the index wraps to 0. Event 150 then lands in slot 0 and
// leaves the index at 1, so event 0 is gone and event 1 is now the oldest. The file is read with
// no explicit export call, so Add_Event rewrites event.log itself.
TEST_F(EventLogTest, The151stEventOverwritesTheOldest) {
  char text[16];
  for (int i = 0; i < 151; ++i) {
    ASSERT_LT(snprintf(text, sizeof text, "event %d", i), static_cast<int>(sizeof text));
    Add_Event(text, 1);
  }
  const EventLog& log = nrv_work.event_log;
  EXPECT_EQ(log.event_index, 1);
  EXPECT_STREQ(log.entries[0].text, "event 150");
  EXPECT_STREQ(log.entries[1].text, "event 1");
  EXPECT_EQ(events_changed, 1);
  std::string out = Read_File(EVENT_LOG_TEXT_PATH);
  size_t first = out.find("[Info] ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.compare(first, 18, "[Info] event 150\r\n"), 0);
  EXPECT_EQ(out.find("event 0\r\n"), std::string::npos);
  EXPECT_NE(out.find("[Info] event 1\r\n"), std::string::npos);
}

// The string compare of all sizeof e.text bytes against 200 'x' shows the field is 200 bytes with
// no terminator stored. Readers must therefore bound it by size. The stamp must lie between the
// two time() readings.
TEST_F(EventLogTest, AddEventStampsTheTimeAndCutsTheTextAt200) {
  std::string long_text(250, 'x');
  uint32_t before = static_cast<uint32_t>(time(nullptr));
  Add_Event(long_text.c_str(), 1);
  const EventEntry& e = nrv_work.event_log.entries[0];
  EXPECT_GE(e.time, before);
  EXPECT_LE(e.time, static_cast<uint32_t>(time(nullptr)));
  EXPECT_EQ(e.flag, 1);
  EXPECT_EQ(std::string(e.text, sizeof e.text), std::string(200, 'x'));
  EXPECT_NE(Read_File(EVENT_LOG_TEXT_PATH).find(" [Info] " + std::string(200, 'x') + "\r\n"), std::string::npos);
}

// Slot 2 holds no terminator, and its ESC and newline come out as spaces. Only 200 bytes reach the
// entry. Slots are moved in slot order, so slot 2 fills entry 0 and slot 5 fills entry 1.
TEST_F(EventLogTest, ClientTextsMoveIntoTheRingBoundedAndCleaned) {
  char* two = shared_segment->client_slots[2].event_text;
  memset(two, 'a', EVENT_TEXT_SIZE);  // fills its room, no terminator
  two[0] = '\x1b';
  two[1] = '\n';
  strcpy(shared_segment->client_slots[5].event_text, "Modem line up");
  Flush_Client_Events();
  const EventLog& log = nrv_work.event_log;
  EXPECT_EQ(log.event_index, 2);
  EXPECT_EQ(std::string(log.entries[0].text, 200), "  " + std::string(198, 'a'));
  EXPECT_STREQ(log.entries[1].text, "Modem line up");
  for (const ClientSlot& slot : shared_segment->client_slots)
    EXPECT_EQ(std::string(slot.event_text, EVENT_TEXT_SIZE), std::string(EVENT_TEXT_SIZE, '\0'));
  // Every slot text was cleared by the first flush, so a second flush adds nothing.
  Flush_Client_Events();
  EXPECT_EQ(log.event_index, 2);
}

TEST_F(EventLogTest, ClearLeavesOnlyTheClearingEvent) {
  for (int i = 0; i < 40; ++i) Add_Event("something", 1);
  // Forty events are written first, so the clear must wipe real entries. It then records its own
  // event, which is why exactly one slot keeps a non-zero time.
  Clear_Event_Log();
  const EventLog& log = nrv_work.event_log;
  EXPECT_EQ(log.event_index, 1);
  EXPECT_NE(log.entries[0].time, 0u);
  for (int i = 1; i < EVENT_LOG_SIZE; ++i) EXPECT_EQ(log.entries[i].time, 0u) << i;
}

// A ring position from a damaged file never writes outside the ring.
TEST_F(EventLogTest, PositionOutsideTheRingStartsAtZero) {
  // 200 lies outside the 150-slot ring. Add_Event writes slot 0 and leaves the index at 1.
  nrv_work.event_log.event_index = 200;
  Add_Event("after repair", 1);
  EXPECT_EQ(nrv_work.event_log.event_index, 1);
  EXPECT_STREQ(nrv_work.event_log.entries[0].text, "after repair");
}

TEST_F(EventLogTest, EventTextReachesSyslogAsDataOnFacilityLocal0) {
  // The conversions must appear verbatim in the syslog line. This shows the text is passed as data
  // and never used as a format.
  Add_Event("Door %s%n%x opened", 1);
  std::string line = Wait_For_Line(SIM_SYSLOG_PATH, "Door %s%n%x opened");
  // local0 (16) * 8 + notice (5)
  EXPECT_EQ(line.rfind("<133>", 0), 0u) << line;
  EXPECT_NE(line.find("NRV_Event"), std::string::npos) << line;
}

TEST_F(EventLogTest, UnitAndVoltageLinesTakeTheirPriorityFromTheState) {
  // Facility 3 is local3, 19 * 8 = 152. State 5 adds 2 (crit) to give 154, and state 1 adds 6
  // (info) to give 158. Unit index 1 is printed as the two-digit [02].
  nrv_work.net_config.syslog_facility = 3;
  Syslog_Unit_State(1, 5);
  std::string line = Wait_For_Line(SIM_SYSLOG_PATH, "Rack 7[02]: ");
  EXPECT_EQ(line.rfind("<154>", 0), 0u) << line;  // local3 * 8 + crit
  EXPECT_NE(line.find("NRV_Unit_Log"), std::string::npos) << line;
  Syslog_Unit_State(0, 1);
  line = Wait_For_Line(SIM_SYSLOG_PATH, "Rack 7[01]: ");
  EXPECT_EQ(line.rfind("<158>", 0), 0u) << line;  // info

  strcpy(nrv_work.general_settings.supply_name[1], "PSU B");
  strcpy(nrv_work.general_settings.voltage_input_name[4], "Feed 2");
  // The voltage is printed as three digits, so 48 becomes "048 V".
  Syslog_Voltage_State(4, 4, 48);
  line = Wait_For_Line(SIM_SYSLOG_PATH, "PSU B[06|02], Feed 2: ");
  EXPECT_EQ(line.rfind("<158>", 0), 0u) << line;
  EXPECT_NE(line.find(" (048 V)"), std::string::npos) << line;
  EXPECT_NE(line.find("NRV_Volt_Log"), std::string::npos) << line;
}

// syslog.conf: rewritten only on a change, remote servers only when on and
// only as an address or host name, and syslogd told by SIGHUP.
TEST_F(EventLogTest, SyslogConfFollowsTheSettings) {
  strcpy(nrv_work.system_state.date_text, "12.12.2026");
  strcpy(nrv_work.system_state.time_text, "21:00:00");
  NetConfig& net = nrv_work.net_config;
  strcpy(net.syslog_server[0], "10.0.0.5");
  // This text is neither an address nor a host name, so it must never reach the file.
  strcpy(net.syslog_server[1], "a;rm -rf /");

  // Remote logging is still off, so only the local file line appears, on the default local0.
  Write_Syslog_Conf();
  EXPECT_EQ(Read_File(SYSLOG_CONF_PATH),
            "#syslog.conf: created  12.12.2026 / 21:00:00\n\nlocal0.*\t\t/home/nrv/download/syslog.nrv\n");

  unlink(SYSLOG_CONF_PATH);
  // The settings are unchanged, so the writer must not recreate the deleted file.
  Write_Syslog_Conf();
  EXPECT_NE(access(SYSLOG_CONF_PATH, F_OK), 0) << "unchanged settings rewrote the file";

  net.remote_logging = 1;
  net.syslog_facility = 2;
  Write_Syslog_Conf();
  EXPECT_EQ(Read_File(SYSLOG_CONF_PATH),
            "#syslog.conf: created  12.12.2026 / 21:00:00\n\n"
            "local2.*\t\t/home/nrv/download/syslog.nrv\n"
            "local2.*\t\t@10.0.0.5\n");

  strcpy(net.syslog_server[1], "log-host.local");
  // An out-of-range facility falls back to local0 for every line. The host name is now a valid
  // second server and is listed.
  net.syslog_facility = 9;  // outside local0..7
  Write_Syslog_Conf();
  EXPECT_EQ(Read_File(SYSLOG_CONF_PATH),
            "#syslog.conf: created  12.12.2026 / 21:00:00\n\n"
            "local0.*\t\t/home/nrv/download/syslog.nrv\n"
            "local0.*\t\t@10.0.0.5\n"
            "local0.*\t\t@log-host.local\n");
}

TEST_F(EventLogTest, ChangedSettingsSendSyslogdAHangup) {
  // The settings as they stand are written (an earlier case may have written
  // them already), then one changes.
  unlink(SYSLOGD_PID_PATH);
  // Removing the pid file first means this baseline write can signal no process. It also makes the
  // next call see a change. The XOR flips the low bit, so the facility always differs.
  Write_Syslog_Conf();
  nrv_work.net_config.syslog_facility = static_cast<uint8_t>(nrv_work.net_config.syslog_facility ^ 1);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGHUP's default action ends this paused child, so WIFSIGNALED with SIGHUP proves the signal
    // was sent.
    for (;;) pause();
  }
  FILE* f = fopen(SYSLOGD_PID_PATH, "w");
  ASSERT_NE(f, nullptr);
  fprintf(f, "%d\n", child);
  fclose(f);
  Write_Syslog_Conf();
  int status = 0;
  // Bounded: without the hangup the child is ended here and the case fails.
  for (int tries = 0; tries < 500 * Hang_Factor() && waitpid(child, &status, WNOHANG) == 0; ++tries) usleep(10000);
  if (kill(child, 0) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

TEST_F(EventLogTest, PeriodicSaveWaitsHalfAnHourAndForAChange) {
  // The save uses the relative name EVENT.LOGS, so the test works in this folder.
  ASSERT_EQ(chdir("/home/hb2"), 0);  // nrv_main's working folder
  unlink("EVENT.LOGS");
  now = 5000;
  Add_Event("before the first step", 1);
  Save_Event_Logs_Periodic();
  EXPECT_STREQ(nrv_work.event_log.entries[0].text, "before the first step") << "the first step loaded again";
  // now counts milliseconds, and 1800000 is exactly half an hour. The save is due only once more
  // time than that has passed, so nothing is written here and the write comes 1 ms later.
  now += 1800000;
  Save_Event_Logs_Periodic();
  EXPECT_NE(access("EVENT.LOGS", F_OK), 0) << "saved before the half hour";
  now += 1;
  Save_Event_Logs_Periodic();
  EXPECT_EQ(access("EVENT.LOGS", F_OK), 0);
  // A save clears events_changed.
  EXPECT_EQ(events_changed, 0);
  // Due but unchanged: no save until the next event.
  unlink("EVENT.LOGS");
  now += 1800001;
  Save_Event_Logs_Periodic();
  EXPECT_NE(access("EVENT.LOGS", F_OK), 0);
  // The due time was not moved by the skipped save. A new event therefore saves at once, at the
  // same now.
  Add_Event("later", 1);
  Save_Event_Logs_Periodic();
  EXPECT_EQ(access("EVENT.LOGS", F_OK), 0);
}

TEST_F(EventLogTest, HistorySaveHasItsOwnStampAndFlag) {
  unlink("/home/hb2/ALARM.HISTORY");
  now = 1000;
  history_changed = 1;
  Save_Alarm_History_Periodic();
  // The second call comes more than half an hour after the first, so the history save is due.
  now += 1800001;
  events_changed = 1;
  Save_Alarm_History_Periodic();
  EXPECT_EQ(access("/home/hb2/ALARM.HISTORY", F_OK), 0);
  EXPECT_EQ(history_changed, 0);
  // Only history_changed is consumed by this save. The event log's flag is left as it was.
  EXPECT_EQ(events_changed, 1) << "the history save took the event log's flag";
}

}  // namespace
