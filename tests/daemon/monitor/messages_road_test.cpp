// Message states on the real unit cycle: a climate unit's fan output and a
// fan-control unit's threshold go from the message evaluation through the
// set-request transfer into the bus command, and the unit's answers come back.
#include <gtest/gtest.h>

#include <cstring>

#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/thresholds.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

constexpr uint8_t FAN_OUTPUT_TYPE = 7;        // climate unit's switchable output
constexpr uint8_t THRESHOLD_OUTPUT_TYPE = 14;  // a value the unit keeps in degrees

class MessagesRoad : public ::testing::Test {
 protected:
  // Unit 0 of the kind with a temperature sensor (25 degrees) and one output.
  void Start(uint8_t unit_type, uint8_t output_type) {
    Driver_Start();
    Reset_Thresholds();
    Driver_Bus_Unit(unit_type, "Einheit", {output_type});
    // Seen at start (reset), changed, then taken on client command 1.
    Run(3000);
    Driver_Redetect();
    Run(3000);
    ASSERT_EQ(cfg().unit_type, unit_type);
    ASSERT_EQ(st().unit_state, UNIT_STATE_OK);
  }
  BusStatus& bus() { return nrv_work.bus_status[0]; }
  BusCommand& cmd() { return nrv_work.bus_command[0]; }
  UnitStatus& st() { return nrv_work.unit_status[0]; }
  UnitConfig& cfg() { return nrv_work.unit_config[0]; }

  // Passes for ms; the unit takes the output values of every answered job 4
  // (as unitbus would report them at the next fetch) and they are counted.
  void Run(uint32_t ms) {
    const uint32_t end = ms_counter + ms;
    while (static_cast<int32_t>(end - ms_counter) > 0) {
      Driver_Pass();
      if (cmd().handshake_command == BUS_CMD_SEND_OUTPUTS && bus().handshake_status == BUS_STATUS_O_DONE &&
          !taken) {
        taken = true;
        jobs++;
        last_value = cmd().values[0];
        last_flag = cmd().value_flags[0];
        bus().output_value[0] = cmd().values[0];
      } else if (cmd().handshake_command != BUS_CMD_SEND_OUTPUTS) {
        taken = false;
      }
    }
  }
  bool taken = false;
  int jobs = 0;
  int32_t last_value = -1;
  uint8_t last_flag = 0;
};

TEST_F(MessagesRoad, ClimateFanFollowsTheTemperatureThroughTheBus) {
  Start(UNIT_TYPE_CLIMATE, FAN_OUTPUT_TYPE);
  Run(12000);  // past the grace: 100 quarter degrees is below the warning limit
  EXPECT_EQ(st().output_state[0], 7);
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(last_value, 0);
  EXPECT_EQ(last_flag, 2);
  EXPECT_EQ(st().message_status[2], 9);

  bus().value[0] = 36;  // 144: at the climate unit's warning limit of 140
  Run(3000);
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_WARNING);
  EXPECT_EQ(st().message_status[0], MSG_STATUS_OK);
  EXPECT_EQ(st().message_status[2], 10);
  // Transfers of a unit are only 2 s apart: the switch goes out at once.
  EXPECT_EQ(jobs, 2);
  EXPECT_EQ(last_value, 1);
  EXPECT_EQ(last_flag, 2);
  EXPECT_EQ(st().output_state[0], 8);
  EXPECT_EQ(st().message_status[2], 10);

  const int on_jobs = jobs;
  Run(10000);
  EXPECT_EQ(jobs, on_jobs);  // on is on: nothing more to send

  bus().value[0] = 25;
  Run(5000);
  EXPECT_EQ(st().output_state[0], 7);
  EXPECT_EQ(jobs, on_jobs + 1);
  EXPECT_EQ(last_value, 0);
  EXPECT_EQ(st().message_status[2], 9);
}

TEST_F(MessagesRoad, FanControlThresholdGoesToTheUnitAndComesBack) {
  Start(UNIT_TYPE_FAN_CONTROL, THRESHOLD_OUTPUT_TYPE);
  Run(3000);
  // The configured 140 quarter degrees go out as 35 degrees.
  EXPECT_EQ(cfg().warning_limit[0], 140);
  EXPECT_GE(jobs, 1);
  EXPECT_EQ(last_value, 35);
  EXPECT_EQ(last_flag, 1);
  EXPECT_EQ(last_unit_threshold[0], 140);
  Run(3000);
  EXPECT_EQ(st().output_value[0], 140);

  const int sent = jobs;
  bus().output_value[0] = 30;  // set at the unit: 120 quarter degrees
  Run(3000);
  EXPECT_EQ(cfg().warning_limit[0], 120);
  EXPECT_EQ(last_unit_threshold[0], 120);
  EXPECT_EQ(jobs, sent);  // nothing sent back
  EXPECT_EQ(st().output_hold[0], 0);
}

}  // namespace
