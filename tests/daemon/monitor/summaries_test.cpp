#include "daemon/monitor/summaries.h"

#include <gtest/gtest.h>

#include <cstring>

#include "daemon/base/shared_copy.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/panel.h"

namespace {

class Summaries : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&nrv_work, 0, sizeof nrv_work);
    Reset_Summaries();
    panel_key = 0;
    relay_acknowledged = 0;
    buzzer_silenced = 0;
    unit_relay_request = 0;
    unit_worst_state = 1;
    unit_led_level = 2;
    unit_buzzer_level = 0;
    GeneralSettings& gs = nrv_work.general_settings;
    gs.level_b_switch = 1;
    gs.relay_acknowledge = 1;
    gs.relay_mode = 1;
  }
};

// Relay demand by relay mode and acknowledgement, either source asking.
TEST_F(Summaries, RelayDemand) {
  struct Case {
    uint8_t mode;
    uint8_t unit_asks;
    uint8_t supply_asks;
    uint8_t acknowledged;
    uint8_t relay;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0}, {1, 1, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 0},
      {0, 0, 0, 0, 1}, {0, 1, 0, 0, 0}, {0, 1, 0, 1, 1},  // inverted
      {2, 1, 1, 0, 0}, {2, 0, 0, 0, 0},                   // never
  };
  for (const Case& c : cases) {
    nrv_work.general_settings.relay_mode = c.mode;
    unit_relay_request = c.unit_asks;
    supply_relay_request = c.supply_asks;
    relay_acknowledged = c.acknowledged;
    Update_Summaries();
    EXPECT_EQ(relay_state, c.relay) << int(c.mode) << int(c.unit_asks) << int(c.supply_asks) << int(c.acknowledged);
  }
}

TEST_F(Summaries, KeyPressAcknowledgesOncePerPress) {
  unit_relay_request = 1;
  unit_buzzer_level = 2;
  Update_Summaries();
  EXPECT_EQ(relay_state, 1);
  EXPECT_EQ(buzzer_mode, 2);

  panel_key = 1;
  Update_Summaries();
  EXPECT_EQ(relay_state, 0);
  EXPECT_EQ(buzzer_mode, 0);

  // A new alarm clears the flags (the dispatcher); a key still held does not
  // acknowledge it again.
  relay_acknowledged = 0;
  buzzer_silenced = 0;
  Update_Summaries();
  EXPECT_EQ(relay_state, 1);
  EXPECT_EQ(buzzer_mode, 2);

  panel_key = 0;
  Update_Summaries();
  panel_key = 1;
  Update_Summaries();
  EXPECT_EQ(relay_state, 0);
}

TEST_F(Summaries, AcknowledgementOffKeepsTheRelay) {
  nrv_work.general_settings.relay_acknowledge = 0;
  unit_relay_request = 1;
  panel_key = 1;
  Update_Summaries();
  EXPECT_EQ(relay_state, 1);
  EXPECT_EQ(relay_acknowledged, 0);
  EXPECT_EQ(buzzer_silenced, 1);
}

// LED mode and summary level take the worst source; the buzzer is off with
// the level-B switch off.
TEST_F(Summaries, LevelsTakeTheWorstSource) {
  struct Case {
    uint8_t unit_worst, unit_led, unit_buzzer;
    uint8_t supply_led, supply_buzzer, supply_level;
    uint8_t level_b_switch;
    uint8_t led, buzzer, level;
  };
  const Case cases[] = {
      {1, 2, 0, 1, 0, 2, 1, 1, 0, 2},  // all ok
      {2, 3, 1, 1, 0, 2, 1, 2, 1, 3},  // unit warning
      {3, 4, 2, 3, 2, 4, 1, 3, 2, 4},  // both alarm
      {1, 2, 0, 7, 3, 5, 1, 7, 3, 5},  // supply unit lost
      {7, 5, 3, 3, 2, 4, 0, 7, 0, 5},  // unit fault, buzzer switched off
      {0, 0, 0, 0, 0, 0, 1, 1, 0, 2},  // floors
  };
  for (const Case& c : cases) {
    unit_worst_state = c.unit_worst;
    unit_led_level = c.unit_led;
    unit_buzzer_level = c.unit_buzzer;
    supply_led_mode = c.supply_led;
    supply_buzzer_mode = c.supply_buzzer;
    supply_state_level = c.supply_level;
    nrv_work.general_settings.level_b_switch = c.level_b_switch;
    state_dirty = 0;
    Update_Summaries();
    EXPECT_EQ(led_mode, c.led);
    EXPECT_EQ(buzzer_mode, c.buzzer);
    EXPECT_EQ(nrv_work.system_state.summary_level, c.level);
  }
  // An unchanged level is not published again.
  state_dirty = 0;
  Update_Summaries();
  EXPECT_EQ(state_dirty, 0);
}

}  // namespace
