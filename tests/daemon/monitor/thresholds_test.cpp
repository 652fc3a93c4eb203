// Sensor thresholds: limits with hysteresis, the start-up grace, impulse
// holds and digital inputs.
#include "daemon/monitor/thresholds.h"

#include <vector>

#include "tests/daemon/monitor/acquisition_fixture.h"

namespace {

// Helpers that drive slot 0 of the unit the evaluators are called with as 0. The sensor state
// stays in st() between calls, so each call's result depends on the one before; this is what lets
// the hysteresis tests work.
class Thresholds : public AcquisitionTest {
 public:
  // Slot 0 with the limits; the first call starts the grace, which is then let run out.
  void Limits(uint8_t type, int32_t high, int32_t warning, int32_t low, uint8_t hysteresis = 5) {
    cfg().sensor_type[0] = type;
    cfg().high_limit[0] = high;
    cfg().warning_limit[0] = warning;
    cfg().low_limit[0] = low;
    cfg().hysteresis[0] = hysteresis;
    // A value equal to the low limit still counts as inside, as the walk at 40 shows; only values
    // below it are low.
    Evaluate(low);  // a value inside every limit
    // The grace lasts while no more than THRESHOLD_GRACE_MS has passed since the first evaluation,
    // so one extra millisecond is needed to end it.
    now += THRESHOLD_GRACE_MS + 1;
  }
  uint8_t Evaluate(int32_t value) {
    st().sensor_value[0] = value;
    Evaluate_Sensor_Thresholds(0, 0);
    return st().sensor_state[0];
  }
  uint8_t Digital(uint8_t type, int32_t value, uint8_t ok_level) {
    cfg().sensor_type[0] = type;
    st().sensor_value[0] = value;
    Evaluate_Digital_Input(0, 0, ok_level);
    return st().sensor_state[0];
  }
};

// A falling or rising value walks through the bands: each row follows the one before.
struct Step {
  int32_t value;
  uint8_t state;
};

// Takes a member-function pointer so the same walker serves any int32_t evaluator. Steps must run
// in the listed order because every state depends on the state before it.
void Walk(Thresholds* t, const std::vector<Step>& steps, uint8_t (Thresholds::*eval)(int32_t)) {
  for (const Step& s : steps) EXPECT_EQ((t->*eval)(s.value), s.state) << "value " << s.value;
}

TEST_F(Thresholds, GraceReportsOkForTenSecondsAfterTheFirstEvaluation) {
  cfg().sensor_type[0] = SENSOR_TYPE_TEMPERATURE;
  cfg().high_limit[0] = 120;
  cfg().warning_limit[0] = 100;
  cfg().low_limit[0] = 40;
  cfg().hysteresis[0] = 5;
  // Even 200, far above the high limit, reads OK during the grace.
  EXPECT_EQ(Evaluate(200), SENSOR_STATE_OK);
  now += THRESHOLD_GRACE_MS;
  EXPECT_EQ(Evaluate(200), SENSOR_STATE_OK);
  now += 1;
  EXPECT_EQ(Evaluate(200), SENSOR_STATE_HIGH);
}

TEST_F(Thresholds, HighTemperatureStaysHighInsideItsHysteresis) {
  Limits(SENSOR_TYPE_TEMPERATURE, 120, 500, -100);
  // 120 quarter degrees is 30 degrees; 5 % below it is 114.
  Walk(this, {{119, SENSOR_STATE_OK}, {120, SENSOR_STATE_HIGH}, {115, SENSOR_STATE_HIGH}, {114, SENSOR_STATE_HIGH},
              {113, SENSOR_STATE_OK}, {119, SENSOR_STATE_OK}},
       &Thresholds::Evaluate);
}

TEST_F(Thresholds, LowClearsAboveTheBandPlusFourForTemperatures) {
  Limits(SENSOR_TYPE_TEMPERATURE, 500, 400, 40);
  // 40 + 4 * 40 / 100 + 4 = 45
  Walk(this, {{40, SENSOR_STATE_OK}, {39, SENSOR_STATE_LOW}, {44, SENSOR_STATE_LOW}, {45, SENSOR_STATE_OK}},
       &Thresholds::Evaluate);
}

TEST_F(Thresholds, LowClearsAboveTheBandPlusOneForOtherKinds) {
  Limits(SENSOR_TYPE_HUMIDITY, 500, 400, 40);
  // 40 + 4 * 40 / 100 + 1 = 42
  Walk(this, {{39, SENSOR_STATE_LOW}, {41, SENSOR_STATE_LOW}, {42, SENSOR_STATE_OK}}, &Thresholds::Evaluate);
}

TEST_F(Thresholds, WarningBandAndPrecedence) {
  Limits(SENSOR_TYPE_ANALOG, 150, 100, 10);
  // Warning clears below 100 - 4 * 100 / 100 - 1 = 95; high wins over warning.
  Walk(this, {{99, SENSOR_STATE_OK}, {100, SENSOR_STATE_WARNING}, {150, SENSOR_STATE_HIGH},
              {120, SENSOR_STATE_WARNING}, {95, SENSOR_STATE_WARNING}, {94, SENSOR_STATE_OK},
              {9, SENSOR_STATE_LOW}},
       &Thresholds::Evaluate);
}

// A stored hysteresis of 0 is rewritten to 5 and Save_Changed is set. The clear point is then 114,
// the same as with an explicit 5.
TEST_F(Thresholds, ZeroHysteresisIsReadAndStoredAsFive) {
  Limits(SENSOR_TYPE_TEMPERATURE, 120, 500, -100, 0);
  EXPECT_EQ(cfg().hysteresis[0], 5);
  EXPECT_EQ(Save_Changed, 1);
  Walk(this, {{120, SENSOR_STATE_HIGH}, {114, SENSOR_STATE_HIGH}, {113, SENSOR_STATE_OK}}, &Thresholds::Evaluate);
}

TEST_F(Thresholds, NegativeLimitWhereTheBandsOverlapTheSetTestWins) {
  // H - 5 % of H = -38 lies above H: -39 is both "at or above H" and "below the band".
  Limits(SENSOR_TYPE_TEMPERATURE, -40, 500, -400);
  // The first -41 is OK because the set test needs -40 or higher. -39 sets HIGH; -40 stays high;
  // -41 is below -40 - 5 % and clears.
  Walk(this, {{-41, SENSOR_STATE_OK}, {-39, SENSOR_STATE_HIGH}, {-40, SENSOR_STATE_HIGH}, {-41, SENSOR_STATE_OK}},
       &Thresholds::Evaluate);
}

TEST_F(Thresholds, NegativeLowLimitWithWideBandSetsBelowTheLimit) {
  // L + 49 % of L + 1 = -595: every value below -400 is both set and clear.
  Limits(SENSOR_TYPE_ANALOG, 1000, 900, -400, 50);
  // -401 is below the limit and stays LOW at -500; -400 is back at the limit, so it is OK.
  Walk(this, {{-401, SENSOR_STATE_LOW}, {-500, SENSOR_STATE_LOW}, {-400, SENSOR_STATE_OK}},
       &Thresholds::Evaluate);
}

TEST_F(Thresholds, ExtremeLimitsDoNotOverflowTheBand) {
  // A hysteresis of 255 on INT32_MAX and INT32_MIN limits must not wrap the band computed from
  // them.
  Limits(SENSOR_TYPE_ANALOG, INT32_MAX, INT32_MAX, INT32_MIN, 255);
  EXPECT_EQ(Evaluate(0), SENSOR_STATE_OK);
  EXPECT_EQ(Evaluate(INT32_MAX), SENSOR_STATE_HIGH);
}

TEST_F(Thresholds, UnusedSlotIsOffAfterTheGrace) {
  Limits(SENSOR_TYPE_NONE, 100, 100, 0);
  // With type NONE any value gives OFF, whatever the limits.
  EXPECT_EQ(Evaluate(50), SENSOR_STATE_OFF);
}

TEST_F(Thresholds, ImpulseHoldsItsAlarmForTheLowLimitInSeconds) {
  // A low limit of 10 means a 10 s hold, or 10000 ms, on an impulse alarm.
  Limits(SENSOR_TYPE_IMPULSE, 200, 100, 10);
  EXPECT_EQ(Evaluate(200), SENSOR_STATE_HIGH);
  now += 10000;
  EXPECT_EQ(Evaluate(0), SENSOR_STATE_HIGH);  // the hold still runs
  now += 1;
  // At 10001 ms the hold is over, but the call that sees this still returns the held state; only
  // the next call reads OK.
  EXPECT_EQ(Evaluate(0), SENSOR_STATE_HIGH);  // the hold ends in this call
  EXPECT_EQ(Evaluate(0), SENSOR_STATE_OK);
  // An impulse counter has no low state.
  EXPECT_EQ(Evaluate(-5), SENSOR_STATE_OK);
}

TEST_F(Thresholds, ALaterUnitsGraceLeavesTheOtherUnitsHysteresis) {
  Limits(SENSOR_TYPE_TEMPERATURE, 120, 500, -100);
  // 116 is above the clear point of 114, so the state stays HIGH.
  EXPECT_EQ(Evaluate(130), SENSOR_STATE_HIGH);
  EXPECT_EQ(Evaluate(116), SENSOR_STATE_HIGH);
  nrv_work.unit_config[1].sensor_type[0] = SENSOR_TYPE_TEMPERATURE;
  // The first evaluation of unit 1 starts unit 1's own grace; the next line checks that unit 0's
  // hysteresis state is left as it was.
  Evaluate_Sensor_Thresholds(1, 0);
  EXPECT_EQ(nrv_work.unit_status[1].sensor_state[0], SENSOR_STATE_OK);
  EXPECT_EQ(Evaluate(116), SENSOR_STATE_HIGH);
}

TEST_F(Thresholds, DigitalInputsAgainstTheirOkLevel) {
  struct Case {
    uint8_t type;
    int32_t value;
    uint8_t ok_level;
    uint8_t state;
  } cases[] = {
      {13, 0, 0, SENSOR_STATE_OK},    {13, 1, 0, SENSOR_STATE_ALARM}, {13, 7, 0, SENSOR_STATE_OK},
      {4, 1, 1, SENSOR_STATE_OK},     {4, 0, 1, SENSOR_STATE_ALARM},  {4, 2, 1, SENSOR_STATE_ALARM},
      {SENSOR_TYPE_NONE, 0, 1, SENSOR_STATE_OFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Digital(c.type, c.value, c.ok_level), c.state) << "type " << int(c.type) << " value " << c.value;
  }
}

TEST_F(Thresholds, DoorContactOpenForOnePollStaysInAlarmForTwentySeconds) {
  EXPECT_EQ(Digital(6, 0, 1), SENSOR_STATE_ALARM);
  now += 100;
  EXPECT_EQ(Digital(6, 1, 1), SENSOR_STATE_ALARM);
  // After this, DOOR_CONTACT_HOLD_MS - 1 ms have passed since the poll that saw the contact open,
  // so the alarm is still held. One more millisecond reaches the full hold, and the state clears.
  now += DOOR_CONTACT_HOLD_MS - 101;
  EXPECT_EQ(Digital(6, 1, 1), SENSOR_STATE_ALARM);
  now += 1;
  EXPECT_EQ(Digital(6, 1, 1), SENSOR_STATE_OK);
  // Other inputs release at once.
  EXPECT_EQ(Digital(4, 0, 1), SENSOR_STATE_ALARM);
  EXPECT_EQ(Digital(4, 1, 1), SENSOR_STATE_OK);
}

}  // namespace
