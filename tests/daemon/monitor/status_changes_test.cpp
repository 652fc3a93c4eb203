// The status-change ring in the daemon's working copy.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "common/date_words.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/panel.h"

namespace {

// Each test starts from an all-zero ring with the dirty flag down, so newest is 0 and the first
// entry's position is known.
class StatusChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&nrv_work.status_change_list, 0, sizeof nrv_work.status_change_list);
    status_changes_dirty = 0;
  }
  StatusChangeList& list = nrv_work.status_change_list;
};

TEST(DateWords, PackAndReadBack) {
  struct tm t = {};
  t.tm_year = 126;  // 2026
  t.tm_mon = 11;    // December
  t.tm_mday = 12;
  t.tm_hour = 19;
  t.tm_min = 31;
  t.tm_sec = 23;
  // The date word packs years since 2000 from bit 9, month 1..12 from bit 5 and the day in the low
  // five bits: 126 - 100 = 26, tm_mon 11 + 1 = 12, day 12.
  EXPECT_EQ(Pack_Date_Word(t), 26 << 9 | 12 << 5 | 12);
  // The time word packs the hour from bit 11, the minute from bit 5 and the seconds halved: 23 / 2
  // = 11.
  EXPECT_EQ(Pack_Time_Word(t), 19 << 11 | 31 << 5 | 11);
  char text[16];
  Date_Word_Text(Pack_Date_Word(t), text, sizeof text);
  EXPECT_STREQ(text, "12.12.2026");
  // The word holds the seconds halved: an odd second reads back one less.
  Time_Word_Text(Pack_Time_Word(t), text, sizeof text);
  EXPECT_STREQ(text, "19:31:22");
  t = {};
  // January 1, 2000 at midnight gives a year field of 0, so the lower bound of both words reads
  // back as shown.
  t.tm_year = 100;
  t.tm_mon = 0;
  t.tm_mday = 1;
  Date_Word_Text(Pack_Date_Word(t), text, sizeof text);
  EXPECT_STREQ(text, "01.01.2000");
  Time_Word_Text(Pack_Time_Word(t), text, sizeof text);
  EXPECT_STREQ(text, "00:00:00");
}

// The entry carries the clock's local time copy, not a time read of its own.
TEST_F(StatusChanges, FirstEntryAfterAZeroStartLandsAtOne) {
  clock_local = {};
  clock_local.tm_year = 107;
  clock_local.tm_mon = 0;
  clock_local.tm_mday = 1;
  clock_local.tm_hour = 23;
  clock_local.tm_min = 59;
  clock_local.tm_sec = 58;
  // The ring advances before it writes, so from newest 0 the entry lands at 1 and entry 0 stays
  // empty; second 58 is stored as 29.
  Add_Status_Change(2, 7, 5);
  EXPECT_EQ(list.newest, 1);
  const StatusChange& e = list.entries[1];
  EXPECT_EQ(e.source, 2);
  EXPECT_EQ(e.index, 7);
  EXPECT_EQ(e.state, 5);
  EXPECT_EQ(e.date, 7 << 9 | 1 << 5 | 1);
  EXPECT_EQ(e.time, 23 << 11 | 59 << 5 | 29);
  EXPECT_EQ(status_changes_dirty, 1);
  EXPECT_EQ(list.entries[0].source, 0);
}

TEST_F(StatusChanges, The151stChangeOverwritesTheOldest) {
  // 150 changes from newest 0 fill entries 1..149 and then wrap to entry 0, so the ring holds 150
  // entries.
  for (int i = 1; i <= 150; i++) Add_Status_Change(1, static_cast<uint8_t>(i), 4);
  // Entries 1..149 then 0: the 150th change wrapped to entry 0.
  EXPECT_EQ(list.newest, 0);
  EXPECT_EQ(list.entries[0].index, 150);
  EXPECT_EQ(list.entries[1].index, 1);
  Add_Status_Change(1, 151, 5);
  EXPECT_EQ(list.newest, 1);
  EXPECT_EQ(list.entries[1].index, 151);
  EXPECT_EQ(list.entries[1].state, 5);
  EXPECT_EQ(list.entries[2].index, 2);
}

TEST_F(StatusChanges, BadIndexFromTheSegmentRestartsTheRing) {
  // 149 wraps to 0 in the ordinary way; the larger values are outside the ring and restart it at
  // 0; in every case the new entry is written to entry 0.
  for (uint16_t bad : {149, 150, 151, 1000, 0xFFFF}) {
    SCOPED_TRACE(bad);
    memset(&list, 0, sizeof list);
    list.newest = bad;
    Add_Status_Change(15, 0, 3);
    EXPECT_EQ(list.newest, 0);
    EXPECT_EQ(list.entries[0].source, 15);
    // The bytes from offset 1800, which the test treats as lying behind the entries, are checked
    // to stay zero; bytes 4 and 5 are not checked.
    const uint8_t* tail = reinterpret_cast<const uint8_t*>(&list) + 1800;
    EXPECT_EQ(tail[0] | tail[1] | tail[2] | tail[3] | tail[6] | tail[7], 0) << "bytes behind the entries stay zero";
  }
}

}  // namespace
