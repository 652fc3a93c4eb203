// The supply monitor in a private board: the board simulator's two supply
// units are scripted through its state, the monitor runs at a 100 ms rhythm
// of the daemon's clock, and traps are counted at the monitor's call.
#include "daemon/monitor/supply_monitor.h"

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "board/board_sim_state.h"
#include "common/alarm_entry.h"
#include "daemon/monitor/summaries.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/panel.h"
#include "tests/daemon/monitor/alarm_fixture.h"

// The monitor's trap calls (the link wraps Send_Alarm_Trap(int, int, int)
// by its symbol): (kind, receiver, index).
static std::vector<std::tuple<int, int, int>> traps;
extern "C" int __wrap__Z15Send_Alarm_Trapiii(int kind, int receiver, int index) {
  traps.emplace_back(kind, receiver, index);
  return 1;
}

namespace {

SimState* sim;

class SupplyMonitor : public AlarmFixture {
 protected:
  void SetUp() override {
    AlarmFixture::SetUp();
    sim = Sim_State();
    ASSERT_NE(sim, nullptr) << "no board simulator";
    for (int u = 0; u < 2; u++) {
      SimSupply& su = sim->supply[u];
      Sim_Put(&su.present, 1);
      Sim_Put(&su.flags, 0x08);
      Sim_Put(&su.bad_sum, 0);
      Sim_Put(&su.bad_head, 0);
      Sim_Put(&su.no_write, 0);
      Sim_Put(&su.refused, 0);
      Sim_Put(&su.indicators, 0);
      for (int i = 0; i < 3; i++) Sim_Put(&su.raw[i], 200);
    }
    // The second unit answers only where a case says so.
    Sim_Put(&sim->supply[1].present, 0);
    traps.clear();
    panel_key = 0;
    supply_recheck = 0;
    supply_relay_request = 0;
    supply_led_mode = 1;
    supply_buzzer_mode = 0;
    supply_state_level = 2;
    now = 50000;
  }

  // Supply unit u (0, 1) in use with limits for its voltages.
  void In_Use(int u, int32_t high = 250, int32_t low = 0, int32_t hysteresis = 2) {
    GeneralSettings& gs = nrv_work.general_settings;
    gs.supply_monitoring[u] = SUPPLY_SETTING_ON;
    for (int i = 3 * u; i < 3 * u + 3; i++) {
      gs.voltage_word_a[i] = high;
      gs.voltage_word_b[i] = low;
      gs.words_548[i] = hysteresis;
    }
  }
  void Raw(int u, uint32_t a, uint32_t b, uint32_t c) {
    Sim_Put(&sim->supply[u].raw[0], a);
    Sim_Put(&sim->supply[u].raw[1], b);
    Sim_Put(&sim->supply[u].raw[2], c);
  }
  // Slow-task calls every 100 ms for ms.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 100) {
      now += 100;
      Power_Monitor_Task();
    }
  }
  uint8_t Unit_State(int u) const { return nrv_work.system_state.supply_state[u]; }
  uint8_t Voltage_State(int i) const { return nrv_work.system_state.voltage_state[i]; }
  int32_t Value(int i) const { return nrv_work.system_state.voltage[i]; }
  std::string Indicators(int u) const {
    uint32_t w = Sim_Get(&sim->supply[u].indicators);
    char text[32];
    snprintf(text, sizeof text, "%u %u %u %u", w & 0xFF, w >> 8 & 0xFF, w >> 16 & 0xFF, w >> 24);
    return text;
  }
};

TEST_F(SupplyMonitor, KeyHeldTwoSecondsTakesAFoundUnitIntoUseOnce) {
  Init_Voltage_States();
  EXPECT_EQ(Unit_State(0), SUPPLY_ABSENT);
  Run(1500);
  EXPECT_EQ(Unit_State(0), SUPPLY_FOUND);
  EXPECT_EQ(nrv_work.general_settings.supply_monitoring[0], SUPPLY_SETTING_OFF) << "factory 0 becomes 1";
  EXPECT_EQ(supply_led_mode, 7);
  EXPECT_EQ(supply_buzzer_mode, 3);
  EXPECT_EQ(supply_state_level, 5);
  EXPECT_EQ(Indicators(0), "7 3 3 3");
  EXPECT_EQ(nrv_work.general_settings.changed, 0) << "a found unit alone is not saved";

  panel_key = 1;
  Run(2000);
  EXPECT_EQ(Unit_State(0), SUPPLY_FOUND) << "2 s is not yet more than 2 s";
  Run(200);
  const GeneralSettings& gs = nrv_work.general_settings;
  EXPECT_EQ(Unit_State(0), SUPPLY_IN_USE);
  EXPECT_EQ(gs.supply_monitoring[0], SUPPLY_SETTING_ON);
  EXPECT_STREQ(gs.supply_name[0], "Unit 1");
  EXPECT_STREQ(gs.voltage_input_name[2], "Voltage 1:3");
  EXPECT_EQ(gs.voltage_word_a[1], 250);
  EXPECT_EQ(gs.voltage_word_b[1], 0);
  EXPECT_EQ(gs.words_548[1], 2);
  EXPECT_EQ(gs.words_572[1], 0);
  EXPECT_EQ(gs.supply_switch_30 + gs.supply_switch_31, 2);
  for (uint8_t s : gs.supply_switches) EXPECT_EQ(s, 1);
  EXPECT_EQ(Save_UnitSaveGeneral, 1);
  EXPECT_EQ(gs.changed, 1) << "the take-over is saved, else a restart forgets it";
  EXPECT_EQ(supply_led_mode, 1);
  EXPECT_EQ(Indicators(0), "1 3 3 3");

  // The second unit appears while the key is still held: no second acknowledge.
  Sim_Put(&sim->supply[1].present, 1);
  Run(3000);
  EXPECT_EQ(Unit_State(1), SUPPLY_FOUND);
  panel_key = 0;
  Run(300);
  // Its own key held takes it over; the first unit's switches stay.
  nrv_work.general_settings.supply_switch_30 = 0;
  Sim_Put(&sim->supply[1].flags, 0x48);
  Run(4000);
  EXPECT_EQ(Unit_State(1), SUPPLY_IN_USE);
  EXPECT_STREQ(gs.voltage_input_name[3], "Voltage 2:4");
  EXPECT_EQ(gs.supply_switch_30, 0) << "the other unit was in use";

  // Steady state: nothing of ours changes, so nothing is published.
  Sim_Put(&sim->supply[1].flags, 0x08);
  Run(1000);
  Save_UnitSaveGeneral = 0;
  nrv_work.general_settings.changed = 0;
  Run(3000);
  EXPECT_EQ(Save_UnitSaveGeneral, 0);
  EXPECT_EQ(nrv_work.general_settings.changed, 0);
}

TEST_F(SupplyMonitor, BadSumLosesTheUnitAfterFiveSecondsAndAnAcknowledgeTakesItOutOfUse) {
  In_Use(0);
  Init_Voltage_States();
  Run(1500);
  EXPECT_EQ(Unit_State(0), SUPPLY_IN_USE);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_OK);
  EXPECT_EQ(Value(0), 200);
  uint32_t writes = Sim_Get(&sim->supply[0].writes);

  Sim_Put(&sim->supply[0].bad_sum, 1);
  Run(4000);
  EXPECT_EQ(Unit_State(0), SUPPLY_IN_USE) << "not lost before 5 s";
  Run(2500);
  EXPECT_EQ(Unit_State(0), SUPPLY_LOST);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Voltage_State(i), VOLTAGE_ABSENT);
    EXPECT_EQ(Value(i), 0);
  }
  EXPECT_EQ(supply_led_mode, 7);
  EXPECT_EQ(Indicators(0), "7 0 0 0");
  EXPECT_GT(Sim_Get(&sim->supply[0].writes), writes);

  supply_recheck = 1;
  Run(100);
  EXPECT_EQ(Unit_State(0), SUPPLY_ABSENT);
  EXPECT_EQ(nrv_work.general_settings.supply_monitoring[0], SUPPLY_SETTING_OFF);
  EXPECT_EQ(nrv_work.general_settings.changed, 1) << "out of use is saved too";
  EXPECT_EQ(supply_recheck, 0);
}

TEST_F(SupplyMonitor, LostUnitComesBackWhenItAnswersAgain) {
  In_Use(0);
  Init_Voltage_States();
  Sim_Put(&sim->supply[0].present, 0);
  Run(6000);
  EXPECT_EQ(Unit_State(0), SUPPLY_LOST);
  Sim_Put(&sim->supply[0].present, 1);
  Run(1500);
  EXPECT_EQ(Unit_State(0), SUPPLY_IN_USE);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_OK);
  EXPECT_EQ(Value(2), 200);
}

TEST_F(SupplyMonitor, HighAlarmAfterFiveSecondsAndBackAtTheHysteresis) {
  In_Use(0);
  Init_Voltage_States();
  Run(1500);
  Raw(0, 250, 200, 200);
  // The last call that saw the value within its limits starts the delay.
  for (int i = 0; i < 30 && Value(0) != 250; i++) Run(100);
  ASSERT_EQ(Value(0), 250);
  Run(4800);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_OK) << "the 5 s delay";
  Run(300);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_HIGH);
  EXPECT_EQ(supply_led_mode, 3);
  EXPECT_EQ(supply_state_level, 4);
  EXPECT_EQ(Indicators(0), "3 1 3 3");
  Raw(0, 246, 200, 200);
  Run(2000);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_HIGH) << "246 is above 250 - 5";
  Raw(0, 245, 200, 200);
  Run(1500);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_OK);
  EXPECT_EQ(supply_led_mode, 1);
}

TEST_F(SupplyMonitor, LimitsLowSideOffsetAndTheirEdges) {
  struct Case {
    int32_t high, low, hysteresis, offset;
    uint32_t raw;
    uint8_t state;     // after 6 s
    int32_t value;
  } cases[] = {
      {250, 100, 2, 0, 100, VOLTAGE_LOW, 100},    // at the low limit
      {250, 100, 2, 0, 101, VOLTAGE_OK, 101},
      {0, 100, 2, 0, 200, VOLTAGE_OK, 200},       // low only: no high test
      {0, 100, 2, 0, 50, VOLTAGE_LOW, 50},
      {0, 0, 2, 0, 0, VOLTAGE_OK, 0},             // no limits
      {250, 0, 2, -300, 20, VOLTAGE_OK, 0},       // raised to 0; low 0 + 0 is back within
      {250, 0, 2, 60, 200, VOLTAGE_HIGH, 260},
      {250, 0, 2, INT32_MAX, 255, VOLTAGE_HIGH, INT32_MAX},
      {INT32_MAX, 0, INT32_MAX, 0, 100, VOLTAGE_OK, 100},  // 64-bit hysteresis
  };
  for (const Case& c : cases) {
    In_Use(0, c.high, c.low, c.hysteresis);
    for (int i = 0; i < 3; i++) nrv_work.general_settings.words_572[i] = c.offset;
    Raw(0, c.raw, c.raw, c.raw);
    Init_Voltage_States();
    Run(7000);
    EXPECT_EQ(Voltage_State(0), c.state) << c.high << "/" << c.low << "/" << c.hysteresis << "/" << c.offset
                                         << " raw " << c.raw;
    EXPECT_EQ(Value(0), c.value) << c.offset << " raw " << c.raw;
  }
}

TEST_F(SupplyMonitor, ReportingGoesToEveryReceiverAndTheFourthLogs) {
  In_Use(0);
  GeneralSettings& gs = nrv_work.general_settings;
  gs.supply_switch_30 = 1;
  gs.supply_switch_31 = 1;
  memset(gs.supply_switches, 1, 4);
  strcpy(gs.supply_name[0], "PSU A");
  strcpy(gs.voltage_input_name[1], "Feed 2");
  Put_Text(1956, "High");
  Init_Voltage_States();
  Run(1500);
  // Start to ok is a change of its own.
  EXPECT_EQ(traps.size(), 12u);
  traps.clear();
  const uint16_t newest = nrv_work.status_change_list.newest;
  relay_acknowledged = 1;
  buzzer_silenced = 1;

  Raw(0, 200, 252, 200);
  Run(7000);
  ASSERT_EQ(Voltage_State(1), VOLTAGE_HIGH);
  const std::vector<std::tuple<int, int, int>> want = {{9, 0, 2}, {9, 1, 2}, {9, 2, 2}, {9, 3, 2}};
  EXPECT_EQ(traps, want);
  const StatusChange& entry = nrv_work.status_change_list.entries[nrv_work.status_change_list.newest];
  EXPECT_EQ(nrv_work.status_change_list.newest, newest + 1);
  EXPECT_EQ(entry.source, 9);
  EXPECT_EQ(entry.index, 1);
  EXPECT_EQ(entry.state, VOLTAGE_HIGH);
  ASSERT_EQ(List().alarm_count, 1);
  EXPECT_EQ(List().entries[0].source, ALARM_SOURCE_VOLTAGE);
  EXPECT_EQ(List().entries[0].index, 1);
  EXPECT_EQ(relay_acknowledged, 0);
  EXPECT_EQ(buzzer_silenced, 0);
  EXPECT_EQ(supply_relay_request, 1);
  EXPECT_EQ(supply_buzzer_mode, 2);
  std::string line = Wait_For_Line(SIM_SYSLOG_PATH, "PSU A[05|02], Feed 2: High (252 V)");
  EXPECT_NE(line.find("NRV_Volt_Log"), std::string::npos) << line;

  // Without the fourth receiver: traps to the others, no status change, no
  // syslog line; the alarm list still follows.
  traps.clear();
  gs.supply_switches[3] = 0;
  gs.supply_switches[1] = 0;
  Raw(0, 200, 200, 200);
  Run(1500);
  ASSERT_EQ(Voltage_State(1), VOLTAGE_OK);
  const std::vector<std::tuple<int, int, int>> back = {{9, 0, 2}, {9, 2, 2}};
  EXPECT_EQ(traps, back);
  EXPECT_EQ(nrv_work.status_change_list.newest, newest + 1);
  EXPECT_EQ(List().alarm_count, 0);
  EXPECT_EQ(supply_relay_request, 0);
}

// A unit that leaves use takes its own voltages' entries from the list; the
// other unit's standing alarm stays listed (it is not reported again).
TEST_F(SupplyMonitor, AUnitLeavingUseTakesOnlyItsOwnEntries) {
  In_Use(0);
  In_Use(1);
  Sim_Put(&sim->supply[1].present, 1);
  Raw(0, 251, 200, 200);
  Init_Voltage_States();
  Init_Dispatch();
  Report_Unit_State_Changes(0);
  Run(7000);
  ASSERT_EQ(Voltage_State(0), VOLTAGE_HIGH);
  ASSERT_EQ(List().alarm_count, 1);

  Sim_Put(&sim->supply[1].present, 0);
  Run(6000);
  ASSERT_EQ(Unit_State(1), SUPPLY_LOST);
  EXPECT_EQ(List().alarm_count, 4) << "its three absent voltages listed";
  supply_recheck = 1;
  Run(100);
  ASSERT_EQ(Unit_State(1), SUPPLY_ABSENT);
  Report_Unit_State_Changes(0);
  ASSERT_EQ(List().alarm_count, 1);
  EXPECT_EQ(List().entries[0].index, 0);
  EXPECT_EQ(List().entries[0].status, VOLTAGE_HIGH);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_HIGH);
}

// With every voltage-trap switch off the list text still shows the voltage
// of the change, not the one published before it.
TEST_F(SupplyMonitor, ListTextShowsTheVoltageOfTheChange) {
  In_Use(0);
  memset(nrv_work.general_settings.supply_switches, 0, 4);
  Init_Voltage_States();
  Run(1500);
  ASSERT_EQ(Value(0), 200);
  Sim_Put(&sim->supply[0].present, 0);
  Run(6000);
  ASSERT_EQ(Voltage_State(0), VOLTAGE_ABSENT);
  ASSERT_EQ(List().alarm_count, 3);
  for (int i = 0; i < 3; i++) {
    const std::string text = List().entries[i].text;
    EXPECT_NE(text.find("(0 V)"), std::string::npos) << text;
  }
}

// Only the second unit in use: its voltages are evaluated and published, the
// first unit's are not.
TEST_F(SupplyMonitor, SecondUnitAloneInUseIsEvaluated) {
  nrv_work.general_settings.supply_monitoring[0] = SUPPLY_SETTING_OFF;
  In_Use(1);
  Sim_Put(&sim->supply[0].present, 0);
  Sim_Put(&sim->supply[1].present, 1);
  Raw(1, 100, 251, 100);
  Init_Voltage_States();
  Run(7000);
  EXPECT_EQ(Unit_State(0), SUPPLY_ABSENT);
  EXPECT_EQ(Unit_State(1), SUPPLY_IN_USE);
  EXPECT_EQ(Voltage_State(4), VOLTAGE_HIGH);
  EXPECT_EQ(Value(3), 100);
  EXPECT_EQ(Voltage_State(0), 0) << "unit 1's voltages are not published";
  EXPECT_EQ(Indicators(1), "3 3 1 3");
}

TEST_F(SupplyMonitor, BadHeadIsAFaultAndRefusedIndicatorsAreTriedThirtyTimes) {
  In_Use(0);
  Init_Voltage_States();
  Run(1500);
  Sim_Put(&sim->supply[0].no_write, 1);
  Sim_Put(&sim->supply[0].bad_head, 1);
  Run(1500);
  EXPECT_EQ(Unit_State(0), SUPPLY_FAULT);
  Run(6000);
  EXPECT_EQ(Unit_State(0), SUPPLY_LOST) << "a fault that lasts 5 s is a loss";
  EXPECT_EQ(Sim_Get(&sim->supply[0].refused), 30u) << "one change of the indicators, 30 attempts";
  Run(2000);
  EXPECT_EQ(Sim_Get(&sim->supply[0].refused), 30u) << "unchanged indicators are not sent again";
}

TEST_F(SupplyMonitor, InvalidValuesAreAFailedPoll) {
  In_Use(0);
  Init_Voltage_States();
  Run(1500);
  Sim_Put(&sim->supply[0].flags, 0);
  Run(6000);
  EXPECT_EQ(Unit_State(0), SUPPLY_LOST);
  // A lost unit that answers without values is back, its voltages absent
  // until the values are valid again.
  Run(1500);
  EXPECT_EQ(Unit_State(0), SUPPLY_IN_USE);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_ABSENT);
  Sim_Put(&sim->supply[0].flags, 0x08);
  Run(1500);
  EXPECT_EQ(Voltage_State(0), VOLTAGE_OK);
}

TEST_F(SupplyMonitor, MissingDeviceIsAFailedPollWithItsConsoleLines) {
  In_Use(0);
  Init_Voltage_States();
  ASSERT_EQ(rename("/dev/i2c", "/dev/i2c.away"), 0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Run(6000);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(rename("/dev/i2c.away", "/dev/i2c"), 0);
  EXPECT_NE(out.find("Open I2C?\n"), std::string::npos) << out;
  EXPECT_NE(err.find("/dev/i2c open: "), std::string::npos) << err;
  EXPECT_EQ(Unit_State(0), SUPPLY_LOST);
}

}  // namespace
