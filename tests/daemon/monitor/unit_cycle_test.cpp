// The unit records at start-up and the unit count.
#include <gtest/gtest.h>

#include <cstring>

#include "daemon/base/shared_copy.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_cycle_doubles.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

TEST(UnitCycle, StartUpLeavesEveryUnitAbsentWithItsRecordsAtRest) {
  Driver_Start();
  // The pattern 0x5A over unit 2's status and unit 1's bus command is written after Driver_Start
  // has already run Init_Unit_Status once, so the checks below show that a second call overwrites
  // stale records rather than relying on the earlier zeroing.
  memset(&nrv_work.unit_status[2], 0x5A, sizeof(UnitStatus));
  memset(&nrv_work.bus_command[1], 0x5A, sizeof(BusCommand));
  // Unit 0 gets type 0 and unit 3 gets type 9; the closing checks expect only unit 0's type to be
  // rewritten.
  nrv_work.unit_config[0].unit_type = 0;
  nrv_work.unit_config[3].unit_type = 9;
  Init_Unit_Status();
  for (int unit = 0; unit < UNIT_COUNT; unit++) {
    SCOPED_TRACE(unit);
    const UnitStatus& s = nrv_work.unit_status[unit];
    EXPECT_STREQ(s.name, "not avail");
    EXPECT_EQ(s.unit_state, UNIT_STATE_ABSENT);
    // The last sensor slot (59) and the last output slot (39) are checked, so a fill that stops
    // short of the array ends fails.
    EXPECT_EQ(s.sensor_state[59], 1);
    EXPECT_EQ(s.output_type[39], 1);
    EXPECT_EQ(s.output_state[0], 1);
    EXPECT_EQ(s.message_status[59], MSG_STATUS_OFF);
    EXPECT_EQ(s.door_state[0], 2);
    EXPECT_EQ(s.door_state[1], 2);
    EXPECT_EQ(s.clear_request, 0);
    EXPECT_EQ(s.sensor_value[0], 0);
    EXPECT_EQ(first_fetch[unit], 1);
    EXPECT_EQ(handshake_state[unit], HS_IDLE);
  }
  EXPECT_EQ(nrv_work.bus_command[1].handshake_command, 0);
  EXPECT_EQ(nrv_work.unit_config[0].unit_type, 1) << "an unknown type becomes no unit";
  EXPECT_EQ(nrv_work.unit_config[3].unit_type, 9);
  // There is one bit per unit, so with four units every first-fetch bit is set.
  EXPECT_EQ(first_fetch_mask, 0x0F);
}

TEST(UnitCycle, PowerStripsGetTheirConfiguredLimitsAsReportsAtStart) {
  Driver_Start();
  UnitConfig& strip = nrv_work.unit_config[1];
  // The three limit tables get distinct ranges (j, 100 + j, 200 + j), so each report table can be
  // told apart; for example, slot 5 of limit2 must read 105.
  strip.unit_type = 19;
  for (int j = 0; j < 40; j++) {
    strip.low_limit[j] = j;
    strip.warning_limit[j] = 100 + j;
    strip.high_limit[j] = 200 + j;
  }
  // A stale changed flag on the strip is expected to be cleared by start-up.
  driver_segment->limit_reports[1].changed[7] = 1;
  driver_segment->limit_reports[2].limit1[0] = 77;
  Init_Unit_Status();
  const LimitSync& reports = driver_segment->limit_reports[1];
  EXPECT_EQ(reports.limit1[39], 39);
  EXPECT_EQ(reports.limit2[5], 105);
  EXPECT_EQ(reports.limit3[0], 200);
  EXPECT_EQ(reports.changed[7], 0);
  EXPECT_EQ(driver_segment->limit_reports[2].limit1[0], 77) << "other kinds keep theirs";
}

TEST(UnitCycle, CountUnitsCountsConfiguredTypesAboveOne) {
  Driver_Start();
  // The flag is cleared first, so the publication caused by the first call can be seen.
  state_dirty = 0;
  // Only 2 and 21 are above one, which gives the expected count of 2.
  const uint8_t types[4] = {1, 2, 0, 21};
  for (int unit = 0; unit < 4; unit++) nrv_work.unit_config[unit].unit_type = types[unit];
  Count_Units();
  EXPECT_EQ(nrv_work.system_state.configured_units, 2);
  EXPECT_EQ(state_dirty, 1);
  state_dirty = 0;
  Count_Units();
  EXPECT_EQ(state_dirty, 0) << "published only when it changed";
}

}  // namespace
