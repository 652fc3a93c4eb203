// Query fields, the session check, rights and displayed values.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "web/common/cgi_display.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_query.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"

namespace {

// The five widths of a status query: three page digits, three two-digit fields, then a ten-digit
// session number, 19 digits in all.
const uint8_t STATUS_WIDTHS[] = {3, 2, 2, 2, 10};

TEST(CgiQuery, DigitsOnlyExactLength) {
  uint64_t f[5];
  // Cut by the widths, "1101203174294967295" gives 110, 12, 03, 17 and 4294967295.
  ASSERT_TRUE(Cgi_Query_Fields("1101203174294967295", STATUS_WIDTHS, 5, f));
  EXPECT_EQ(f[0], 110u);
  EXPECT_EQ(f[1], 12u);
  EXPECT_EQ(f[2], 3u);
  EXPECT_EQ(f[3], 17u);
  EXPECT_EQ(static_cast<uint32_t>(f[4]), 4294967295u);  // above 2^31 comes through
  ASSERT_TRUE(Cgi_Query_Fields("1000101019999999999", STATUS_WIDTHS, 5, f));
  EXPECT_EQ(f[4], 9999999999u);
  // One digit short, one digit over, a minus sign, a space, a leading plus and the empty text are
  // each refused.
  for (const char* bad : {"110120317429496729", "11012031742949672950", "11012031742949672-5", "1101203174294967 95",
                          "+101203174294967295", ""}) {
    EXPECT_FALSE(Cgi_Query_Fields(bad, STATUS_WIDTHS, 5, f)) << bad;
  }
}

class CgiSession : public ::testing::Test {
 protected:
  void SetUp() override {
    cgi_program = &STATUS_PROGRAM;
    memset(&cgi_image.admin_session, 0, sizeof cgi_image.admin_session);
    memset(cgi_image.sessions, 0, sizeof cgi_image.sessions);
    sessions_changed = false;
  }
  // Slot 17 stands for the administrator's session and slots 1 to 16 for sessions[slot - 1], so
  // only 1 to 17 may be passed.
  static Session& Entry(unsigned slot) {
    return slot == 17 ? cgi_image.admin_session : cgi_image.sessions[slot - 1];
  }
  static void Open(unsigned slot, uint32_t number) {
    Entry(slot).in_use = 1;
    Entry(slot).session_number = static_cast<int32_t>(number);
    // A last access of 5 lets the tests tell whether a check renewed the time.
    Entry(slot).last_access = 5;
  }
};

TEST_F(CgiSession, SlotsAndNumbers) {
  for (unsigned slot : {1u, 16u, 17u}) {
    // 3000000000 is stored through int32_t, so this checks that the session number still matches
    // after wrapping past 2^31.
    Open(slot, 3000000000u);
    request_user_slot = static_cast<uint8_t>(slot);
    request_session = 3000000000u;
    EXPECT_TRUE(Check_Session(100)) << slot;
    request_session = 3000000001u;
    EXPECT_FALSE(Check_Session(100)) << slot;
    Entry(slot).in_use = 0;
    request_session = 3000000000u;
    EXPECT_FALSE(Check_Session(100)) << slot;
  }
  // Slots 0 and 18 name no session, even with zeros everywhere.
  for (unsigned slot : {0u, 18u}) {
    request_user_slot = static_cast<uint8_t>(slot);
    request_session = 0;
    EXPECT_FALSE(Check_Session(100)) << slot;
  }
}

TEST_F(CgiSession, SelfRefreshingPagesKeepTheTime) {
  Open(2, 77);
  request_user_slot = 2;
  request_session = 77;
  // Checking these pages must leave last_access at 5 and sessions_changed false.
  for (unsigned page : {101u, 181u, 200u, 212u, 213u, 221u}) {
    EXPECT_TRUE(Check_Session(page)) << page;
    EXPECT_EQ(Entry(2).last_access, 5) << page;
    EXPECT_FALSE(sessions_changed) << page;
  }
  // Each of these pages renews last_access to about now and marks the sessions changed, so the
  // time is reset to 5 before each check.
  for (unsigned page : {100u, 180u, 222u, 110u}) {
    Entry(2).last_access = 5;
    EXPECT_TRUE(Check_Session(page)) << page;
    EXPECT_NEAR(Entry(2).last_access, time(nullptr), 5) << page;
    EXPECT_TRUE(sessions_changed);
  }
  // The configuration pages renew on every page.
  cgi_program = &CONFIG_PROGRAM;
  Entry(2).last_access = 5;
  EXPECT_TRUE(Check_Session());
  EXPECT_NE(Entry(2).last_access, 5);
}

TEST(WebRights, Levels) {
  UserTable users = {};
  // One byte per unit, read from the low end: unit 0 gets 0x05, unit 1 gets 0x03, unit 2 gets 0x00
  // and unit 3 gets 0x0F.
  users.unit_rights[0] = 0x0F000305;  // unit 0: 5, unit 1: 3, unit 3: 7 (0x0F & 7)
  users.own_rights[0] = 0x6;
  struct Case {
    uint8_t mode;
    unsigned slot, unit;
    uint8_t level;
  } cases[] = {
      {1, 1, 0, 5}, {1, 1, 1, 3}, {1, 1, 2, 0}, {1, 1, 3, 7}, {1, 1, 4, 2}, {1, 1, 5, 2}, {1, 1, 6, 0},
      {1, 17, 0, 3}, {1, 17, 5, 3}, {2, 17, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 5}, {1, 0, 0, 0}, {1, 18, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(View_Rights_Level(users, c.mode, c.slot, c.unit), c.level) << c.slot << " " << c.unit;
  }
}

TEST(CgiDisplay, TemperaturesInDisplayDegrees) {
  cgi_image.unit_config[1].sensor_type[3] = SENSOR_TYPE_TEMPERATURE;
  cgi_image.unit_config[1].sensor_type[4] = 5;
  cgi_image.general_settings.temperature_unit = 0;
  // In mode 0 a temperature sensor's raw 100 shows as 25, while sensor 4, whose type is 5, shows
  // the raw 100 unchanged.
  EXPECT_EQ(Sensor_Value_To_Display(100, 1, 3), 25);
  EXPECT_EQ(Sensor_Value_To_Display(100, 1, 4), 100);
  EXPECT_EQ(Sensor_Value_To_Display(100, 4, 0), 25);  // supply units: always quarter degrees
  EXPECT_EQ(Sensor_Value_To_Display(100, 1, 60), 100);
  cgi_image.general_settings.temperature_unit = 1;
  // In mode 1 the same raw value shows as 77, which is 25 degrees Celsius in Fahrenheit.
  EXPECT_EQ(Sensor_Value_To_Display(100, 1, 3), 77);
  EXPECT_EQ(Sensor_Value_To_Display(100, 5, 0), 77);
}

}  // namespace
