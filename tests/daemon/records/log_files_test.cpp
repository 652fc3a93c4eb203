// EVENT.LOGS and ALARM.HISTORY in a private board: round trip, the status
// table of the loaders, and the repair after a refused file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "daemon/records/log_files.h"
#include "daemon/base/shared_copy.h"

namespace {

// Describes one file for Put: date, format and magic go into the header as given, body is how many
// body bytes are written (fewer than the ring's size makes a short file), and position, unless -1,
// is stored as one byte at the offset of the ring index.
struct Image {
  uint32_t date, format, magic;
  size_t body;        // bytes of body written
  int position;       // ring position stored in the body (-1: leave it)
};

class LogFiles : public ::testing::Test {
 protected:
  // Each case starts with neither file in the folder and both rings zeroed, so a load shows only
  // what it read or repaired, and Events counts only what the case itself logged.
  void SetUp() override {
    ASSERT_EQ(chdir("/home/hb2"), 0);
    unlink("/home/hb2/EVENT.LOGS");
    unlink("/home/hb2/ALARM.HISTORY");
    memset(&nrv_work.event_log, 0, sizeof nrv_work.event_log);
    memset(&nrv_work.alarm_history, 0, sizeof nrv_work.alarm_history);
  }

  // The header always names region as the body length, while only im.body bytes follow: a region
  // of sizeof(AlarmHistory) with a body of 20000 - 16 gives 16 header bytes and 19984 body bytes
  // under a header that promises the whole ring. Every body byte but the position byte is 0x41.
  static void Put(const char* path, const Image& im, size_t region, size_t position_at) {
    std::vector<uint8_t> body(region, 0x41);
    // The position byte is set before the resize, so in a short body it is cut off with the rest;
    // the cast keeps one byte, so 200 and 255 are stored as they are.
    if (im.position >= 0) body[position_at] = static_cast<uint8_t>(im.position);
    body.resize(im.body);
    RecordFileHeader h{im.date, im.format, im.magic, static_cast<uint32_t>(region)};
    FILE* f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(&h, 1, sizeof h, f);
    fwrite(body.data(), 1, body.size(), f);
    fclose(f);
  }
  // A missing file gives -1, which no expected size matches.
  static long Size(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? st.st_size : -1;
  }
  static int Events() {
    int n = 0;
    // A zeroed entry has time 0, so this counts the slots logged since SetUp.
    for (const EventEntry& e : nrv_work.event_log.entries) n += e.time != 0;
    return n;
  }
};

TEST_F(LogFiles, SavedRingsLoadBackByteForByte) {
  for (size_t i = 0; i < sizeof nrv_work.event_log; ++i)
    reinterpret_cast<uint8_t*>(&nrv_work.event_log)[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < sizeof nrv_work.alarm_history; ++i)
    reinterpret_cast<uint8_t*>(&nrv_work.alarm_history)[i] = static_cast<uint8_t>(i * 3);
  // 149 and 150 are the highest indexes the read table accepts for each ring (150 and 151 are
  // refused as invalid), so the round trip runs at the edge.
  nrv_work.event_log.event_index = 149;
  nrv_work.alarm_history.history_index = 150;
  EventLog events = nrv_work.event_log;
  AlarmHistory history = nrv_work.alarm_history;
  Save_Event_Logs();
  Save_Alarm_History();
  EXPECT_EQ(Size("/home/hb2/EVENT.LOGS"), 31220);
  EXPECT_EQ(Size("/home/hb2/ALARM.HISTORY"), 31820);
  memset(&nrv_work.event_log, 0, sizeof nrv_work.event_log);
  memset(&nrv_work.alarm_history, 0, sizeof nrv_work.alarm_history);
  testing::internal::CaptureStdout();
  Load_Event_Logs();
  Load_Alarm_History();
  // A load that finds its file whole prints no status line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(memcmp(&events, &nrv_work.event_log, sizeof events), 0);
  EXPECT_EQ(memcmp(&history, &nrv_work.alarm_history, sizeof history), 0);
}

TEST_F(LogFiles, ReadStatusTable) {
  struct Case {
    const char* what;
    Image im;
    FileStatus status;
  };
  const size_t ev = sizeof(EventLog), ah = sizeof(AlarmHistory);
  const Case event_cases[] = {
      {"as written", {0x20070222, 2, 0x12345678, ev, 149}, FS_OK},
      {"position past the ring", {0x20070222, 2, 0x12345678, ev, 150}, FS_INVALID},
      {"position 255", {0x20070222, 2, 0x12345678, ev, 255}, FS_INVALID},
      {"newer date", {0x20070223, 2, 0x12345678, ev, 0}, FS_INCOMPATIBLE},
      {"other format", {0x20070222, 3, 0x12345678, ev, 0}, FS_INCOMPATIBLE},
      {"foreign magic", {0x20070222, 2, 0x12348765, ev, 0}, FS_INVALID},
      {"short", {0x20070222, 2, 0x12345678, 20000 - 16, 0}, FS_READ_FAILED},
  };
  for (const Case& c : event_cases) {
    SCOPED_TRACE(c.what);
    // Every case rewrites the same file at the full ring size with the position on the index
    // field; only the case's own value differs from its OK row.
    Put("/home/hb2/EVENT.LOGS", c.im, ev, offsetof(EventLog, event_index));
    EXPECT_EQ(Read_Event_Logs(), c.status);
  }
  const Case history_cases[] = {
      {"as written", {0x20100728, 2, 0x12345678, ah, 150}, FS_OK},
      {"position past the ring", {0x20100728, 2, 0x12345678, ah, 151}, FS_INVALID},
      {"newer date", {0x20100729, 2, 0x12345678, ah, 0}, FS_INCOMPATIBLE},
      {"older date", {0x20070222, 2, 0x12345678, ah, 3}, FS_OK},
      {"short", {0x20100728, 2, 0x12345678, 20000 - 16, 0}, FS_READ_FAILED},
  };
  for (const Case& c : history_cases) {
    SCOPED_TRACE(c.what);
    Put("/home/hb2/ALARM.HISTORY", c.im, ah, offsetof(AlarmHistory, history_index));
    EXPECT_EQ(Read_Alarm_History(), c.status);
  }
  // Only an absent file is FS_MISSING; the short file above exists and is FS_READ_FAILED.
  unlink("/home/hb2/EVENT.LOGS");
  EXPECT_EQ(Read_Event_Logs(), FS_MISSING);
}

TEST_F(LogFiles, MissingHistoryIsWrittenEmptyAndLogged) {
  Save_Event_Logs();
  // 0x33 in every byte shows any write the load makes to the alarm list.
  memset(&nrv_work.alarm_list, 0x33, sizeof nrv_work.alarm_list);
  AlarmList list = nrv_work.alarm_list;
  testing::internal::CaptureStdout();
  Load_Alarm_History();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("'ALARM.HISTORY' Missing\n\r"),
            std::string::npos);
  EXPECT_EQ(Size("/home/hb2/ALARM.HISTORY"), 31820);
  EXPECT_EQ(Read_Alarm_History(), FS_OK);
  AlarmHistory empty{};
  EXPECT_EQ(memcmp(&empty, &nrv_work.alarm_history, sizeof empty), 0);
  EXPECT_EQ(Events(), 1);
  EXPECT_EQ(memcmp(&list, &nrv_work.alarm_list, sizeof list), 0);
  // The event is on the flash too.
  memset(&nrv_work.event_log, 0, sizeof nrv_work.event_log);
  EXPECT_EQ(Read_Event_Logs(), FS_OK);
  EXPECT_EQ(Events(), 1);
}

// A short history file is refused without copying its first bytes into the ring, and an event log
// whose position 200 lies past the ring is replaced: the ring keeps only the event of its
// clearing, and the file is written back whole.
TEST_F(LogFiles, RefusedFilesLeaveEmptyRingsNotPartialImages) {
  Put("/home/hb2/ALARM.HISTORY", {0x20100728, 2, 0x12345678, 20000 - 16, 5},
      sizeof(AlarmHistory), offsetof(AlarmHistory, history_index));
  testing::internal::CaptureStdout();
  Load_Alarm_History();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("'ALARM.HISTORY' read failed\n\r"),
            std::string::npos);
  AlarmHistory empty{};
  EXPECT_EQ(memcmp(&empty, &nrv_work.alarm_history, sizeof empty), 0);

  Put("/home/hb2/EVENT.LOGS", {0x20070222, 2, 0x12345678, sizeof(EventLog), 200},
      sizeof(EventLog), offsetof(EventLog, event_index));
  testing::internal::CaptureStdout();
  Load_Event_Logs();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("'EVENT.LOGS' Invalid\n\r"),
            std::string::npos);
  EXPECT_EQ(Events(), 1);  // only the clearing
  EXPECT_LT(nrv_work.event_log.event_index, 150);
  EXPECT_EQ(Read_Event_Logs(), FS_OK);
  EXPECT_EQ(Size("/home/hb2/EVENT.LOGS"), 31220);
}

}  // namespace
