// The road of a climate unit in process, with the real unit cycle: detected
// and given its defaults, its bus values become scaled sensor values, sensor
// states with the start-up grace and hysteresis, and message states.
#include <gtest/gtest.h>

#include <cstring>

#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/thresholds.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

class UnitRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver_Start();
    Reset_Thresholds();
    BusStatus& b = bus();
    b.unit_type = UNIT_TYPE_CLIMATE;
    b.version = 0x12;
    memcpy(b.name, "Klima 1", 8);
    b.serial = 5150;
    b.unit_state = UNIT_STATE_OK;
    b.value_count = 2;
    b.sensor_type[0] = SENSOR_TYPE_TEMPERATURE;
    b.sensor_type[1] = 6;  // door contact
    b.value[0] = 25;       // degrees
    b.value[1] = 1;
    b.output_count = 1;
    b.output_type[0] = 7;
    b.received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
  }
  BusStatus& bus() { return nrv_work.bus_status[0]; }
  UnitStatus& st() { return nrv_work.unit_status[0]; }
  UnitConfig& cfg() { return nrv_work.unit_config[0]; }

  // Seen at start (reset), then changed, then taken on client command 1.
  void Detect() {
    Driver_Run_Ms(3000);
    ASSERT_EQ(st().unit_state, UNIT_STATE_CHANGED);
    Shm_Command(1);
    Driver_Run_Ms(3000);
    ASSERT_EQ(cfg().unit_type, UNIT_TYPE_CLIMATE);
    ASSERT_EQ(cfg().serial, 5150u);
    ASSERT_EQ(st().unit_state, UNIT_STATE_OK);
  }
  void Shm_Command(uint8_t cmd) { driver_segment->client_slots[3].client_command = cmd; }
};

TEST_F(UnitRoad, TemperatureRisesOverItsLimitsAndFallsBack) {
  Detect();
  EXPECT_EQ(cfg().high_limit[0], 260);
  EXPECT_EQ(cfg().warning_limit[0], 140);
  EXPECT_EQ(st().sensor_value[0], 100);
  Driver_Run_Ms(10000);  // past the grace
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_OK);
  EXPECT_EQ(st().message_status[0], MSG_STATUS_OK);

  bus().value[0] = 36;  // 144 quarter degrees: warning, which a climate unit does not report
  Driver_Run_Ms(3000);
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_WARNING);
  EXPECT_EQ(st().message_status[0], MSG_STATUS_OK);

  bus().value[0] = 70;  // 280: high
  Driver_Run_Ms(3000);
  EXPECT_EQ(st().sensor_value[0], 280);
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_HIGH);
  EXPECT_EQ(st().message_status[0], MSG_STATUS_HIGH);

  bus().value[0] = 64;  // 256: inside the high hysteresis (247)
  Driver_Run_Ms(3000);
  EXPECT_EQ(st().message_status[0], MSG_STATUS_HIGH);

  bus().value[0] = 25;
  Driver_Run_Ms(3000);
  EXPECT_EQ(st().sensor_state[0], SENSOR_STATE_OK);
  EXPECT_EQ(st().message_status[0], MSG_STATUS_OK);
}

TEST_F(UnitRoad, AClimateUnitReportingThreeSensorsIsRefused) {
  Detect();
  bus().value_count = 3;
  testing::internal::CaptureStdout();
  Driver_Run_Ms(2000);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n\rNumber of Sensors > Max"), std::string::npos);
  EXPECT_EQ(st().unit_state, UNIT_STATE_2);
}

}  // namespace
