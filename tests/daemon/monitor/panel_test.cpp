// The panel devices against the board simulator of a private board: inputs,
// LED, relay and buzzer as the operators see and hear them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "daemon/base/time_base.h"
#include "daemon/monitor/panel.h"
#include "daemon/units/panel_requests.h"
#include "board/board_sim_state.h"

// The link traps the panel sends, as (up, receiver).
static std::vector<std::pair<int, int>> link_traps;
// Stands in for the daemon's trap sender: each call is recorded in link_traps and reports success,
// so the undervoltage test can check which traps were sent.
int Send_Link_Trap(uint8_t up, uint8_t receiver) {
  link_traps.emplace_back(up, receiver);
  return 1;
}

namespace {

// Points at the simulator's state and is set again in every SetUp.
SimState* sim;

// What boardsim does for a person at the panel: new state, then the change.
void Change_Input(SimDevice device, uint32_t SimState::*field, uint32_t value) {
  // The value is stored before the one-byte write signals the change, so a poll woken by that
  // write already reads the new state.
  Sim_Put(&(sim->*field), value);
  int fd = open(sim_devices[device].path, O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "x", 1), 1);
  close(fd);
}

// Only bits 0x300, the front colours, are compared; the low byte holds line bits that other code
// owns.
uint32_t Front() { return Sim_Get(&sim->leds) & 0x300; }
uint32_t Sounds() { return Sim_Get(&sim->buzzer_sounds); }

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = Sim_State();
    ASSERT_NE(sim, nullptr) << "no board simulator";
    Sim_Put(&sim->undervoltage, 0);
    Sim_Put(&sim->panel, 0);
    testing::internal::CaptureStdout();
    Open_Panel_Devices();
    opened_text = testing::internal::GetCapturedStdout();
    link_traps.clear();
    // 100000 is a whole number of 1000 ms periods, so now % 1000 starts each test at 0.
    now = 100000;
  }
  void TearDown() override { Close_Panel_Devices(); }

  // Passes at the daemon's 100 ms time base up to ms later.
  void Run_For(uint32_t ms) {
    // This makes one pass per started 100 ms: Run_For(2000) is 20 passes, and Run_For(250) would
    // be 3.
    for (uint32_t t = 0; t < ms; t += 100) {
      now += 100;
      Drive_Panel_Led();
    }
  }
  // The next pass starts a period: the LED cycle and mode 1 start over.
  void Start_Period() {
    now += 1000;
    Drive_Panel_Led();
  }

  std::string opened_text;
};

TEST_F(Panel, StartReportsTheUndervoltageInput) {
  // The text ends with "\n\r" in that order, exactly as printed.
  EXPECT_EQ(opened_text, "VCC status = OK\n\r");
  Close_Panel_Devices();
  Sim_Put(&sim->undervoltage, 1);
  testing::internal::CaptureStdout();
  Open_Panel_Devices();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "VCC status = undervoltage\n\r");
}

TEST_F(Panel, MissingDeviceEndsTheStartWithItsMessage) {
  Close_Panel_Devices();
  const struct {
    const char* path;
    const char* message;
  } cases[] = {{"/dev/alarm", "openA"}, {"/dev/buzzer", "openB"}, {"/dev/dualled", "openD"}, {"/dev/vcc24vlo", "openV"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string away = std::string(c.path) + ".away";
    // Renaming the node makes its open fail with ENOENT, and the child run by EXPECT_EXIT must
    // exit with 1 and print the step's name; the node has to be renamed back before the next case,
    // or later cases and tests would fail on it too.
    ASSERT_EQ(rename(c.path, away.c_str()), 0);
    EXPECT_EXIT(Open_Panel_Devices(), testing::ExitedWithCode(1),
                std::string("^") + c.message + ": No such file or directory\n$");
    ASSERT_EQ(rename(away.c_str(), c.path), 0);
  }
}

TEST_F(Panel, SteadyLedModesShowTheirColours) {
  const struct {
    uint8_t mode;
    uint32_t front;
  } cases[] = {{1, 0x200}, {2, 0x300}, {3, 0x100}, {0, 0}, {4, 0}, {1, 0x200}, {5, 0}};
  for (const auto& c : cases) {
    led_mode = c.mode;
    Run_For(2000);
    EXPECT_EQ(Front(), c.front) << "mode " << int(c.mode);
  }
}

TEST_F(Panel, LedModeSevenCyclesUntilModeOneStopsIt) {
  led_mode = 1;
  Drive_Panel_Led();
  led_mode = 7;
  Start_Period();
  // Through one period: colour 0x200, both, colour 0x100; the period's last
  // step (800 ms, step 3) stays at 0x100.
  const uint32_t expected[] = {0x200, 0x200, 0x200, 0x300, 0x300, 0x300, 0x100, 0x100, 0x100};
  for (uint32_t step : expected) {
    EXPECT_EQ(Front(), step) << "at " << (now % 1000) << " ms into the period";
    now += 100;
    Drive_Panel_Led();
  }
  EXPECT_EQ(Front(), 0x200u) << "the next period starts over";

  led_mode = 1;
  Drive_Panel_Led();
  // The count is taken after mode 1's first pass, so three more seconds must add no request.
  const uint32_t requests = Sim_Get(&sim->led_requests);
  Run_For(3000);
  EXPECT_EQ(Front(), 0x200u);
  EXPECT_EQ(Sim_Get(&sim->led_requests), requests) << "mode 1 writes the LED once";
}

TEST_F(Panel, FrontLedLeavesTheLineLedsAlone) {
  int fd = open("/dev/dualled", O_RDWR);
  ASSERT_GE(fd, 0);
  // The line bits 0x41 must survive every front mode, including the cycling mode 7.
  Sim_Or(&sim->leds, 0x41);  // unitbus's line bits
  for (uint8_t mode : {2, 7, 3, 0}) {
    led_mode = mode;
    Run_For(1000);
    EXPECT_EQ(Sim_Get(&sim->leds) & 0xFF, 0x41u) << "mode " << int(mode);
  }
  close(fd);
}

TEST_F(Panel, RelayIsWrittenOnlyWhenItChanges) {
  relay_state = 0;
  Drive_Panel_Led();
  const uint32_t writes = Sim_Get(&sim->relay_writes);
  relay_state = 1;
  // Over ten passes, a change of relay_state costs exactly one write, and an on relay reads as 4
  // in the simulator.
  Run_For(1000);
  EXPECT_EQ(Sim_Get(&sim->relay), 4u);
  EXPECT_EQ(Sim_Get(&sim->relay_writes), writes + 1);
  relay_state = 0;
  Run_For(1000);
  EXPECT_EQ(Sim_Get(&sim->relay), 0u);
  EXPECT_EQ(Sim_Get(&sim->relay_writes), writes + 2);
}

TEST_F(Panel, BuzzerModesSetTheirToneAndLength) {
  const struct {
    uint8_t mode;
    uint32_t tone, length, driver_mode;
  } cases[] = {
      {2, 4000, 500, SIM_BUZZER_REPEAT},
      {3, 4000, 100, SIM_BUZZER_REPEAT},
      {0, 4000, 100, SIM_BUZZER_OFF},
      {1, 2000, 80, SIM_BUZZER_ONCE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    buzzer_mode = c.mode;
    Start_Period();
    Run_For(500);
    EXPECT_EQ(Sim_Get(&sim->buzzer_tone), c.tone);
    EXPECT_EQ(Sim_Get(&sim->buzzer_length), c.length);
    EXPECT_EQ(Sim_Get(&sim->buzzer_mode), c.driver_mode);
  }
  // The buzzer is switched off again so that later tests start silent.
  buzzer_mode = 0;
  Drive_Panel_Led();
}

TEST_F(Panel, BuzzerModeOneSoundsOncePerPeriod) {
  buzzer_mode = 0;
  Drive_Panel_Led();
  buzzer_mode = 1;
  Start_Period();
  const uint32_t sounds = Sounds();
  // 2700 ms is 27 passes; at one sound per 900 ms period, that gives three sounds.
  Run_For(3 * 900);  // three periods of 900 ms (800 ms and the next 100 ms tick)
  EXPECT_EQ(Sounds(), sounds + 3);
  buzzer_mode = 2;
  Run_For(3 * 900);
  EXPECT_EQ(Sounds(), sounds + 3) << "the driver repeats mode 2 itself";
  buzzer_mode = 0;
  Drive_Panel_Led();
}

TEST_F(Panel, ModeOneKeepsItsToneAfterAKeyBeep) {
  buzzer_mode = 1;
  Start_Period();
  Key_Beep();
  // The key beep uses tone 512; a period later, mode 1's tone 2000 and length 80 are back.
  EXPECT_EQ(Sim_Get(&sim->buzzer_tone), 512u);
  Run_For(900);
  EXPECT_EQ(Sim_Get(&sim->buzzer_tone), 2000u);
  EXPECT_EQ(Sim_Get(&sim->buzzer_length), 80u);
  buzzer_mode = 0;
  Drive_Panel_Led();
}

TEST_F(Panel, BeepRequestsAreServedOnceAndCleared) {
  const struct {
    uint8_t* request;
    uint32_t length;
  } cases[] = {{&door_open_beep, 1000}, {&code_beep, 50}};
  for (const auto& c : cases) {
    const uint32_t sounds = Sounds();
    *c.request = 1;
    Drive_Panel_Led();
    EXPECT_EQ(*c.request, 0);
    EXPECT_EQ(Sim_Get(&sim->buzzer_tone), 512u);
    EXPECT_EQ(Sim_Get(&sim->buzzer_length), c.length);
    Drive_Panel_Led();
    EXPECT_EQ(Sounds(), sounds + 1);
  }
}

TEST_F(Panel, PanelKeyChangeSoundsTheKeyBeep) {
  const uint32_t sounds = Sounds();
  Poll_Panel_Inputs();
  EXPECT_EQ(Sounds(), sounds) << "nothing changed, nothing to hear";
  EXPECT_EQ(panel_key, 0);

  // Panel bit 0x08 sets panel_key to 1 and gives one 50 ms beep; polling again while the key is
  // held adds nothing.
  Change_Input(SIM_ALARM, &SimState::panel, 0x08);
  Poll_Panel_Inputs();
  EXPECT_EQ(Sounds(), sounds + 1);
  EXPECT_EQ(Sim_Get(&sim->buzzer_tone), 512u);
  EXPECT_EQ(Sim_Get(&sim->buzzer_length), 50u);
  EXPECT_EQ(panel_key, 1);
  Poll_Panel_Inputs();
  EXPECT_EQ(Sounds(), sounds + 1) << "the key held is one beep";
  EXPECT_EQ(panel_key, 1);

  Change_Input(SIM_ALARM, &SimState::panel, 0);
  Poll_Panel_Inputs();
  EXPECT_EQ(panel_key, 0);
}

// A key held at the open is read without a beep. Later the key is read only
// with its change: a state that is ahead of its change (as when a press comes
// just after the pass's wait gave up) waits for it, and is heard then, once.
TEST_F(Panel, KeyIsReadWithItsChange) {
  Close_Panel_Devices();
  // The key is already down before the open, so it is read without a beep; a later state that has
  // no change signal is not read until the signal comes.
  Sim_Put(&sim->panel, 0x08);
  testing::internal::CaptureStdout();
  Open_Panel_Devices();
  testing::internal::GetCapturedStdout();
  const uint32_t sounds = Sounds();
  Poll_Panel_Inputs();
  EXPECT_EQ(Sounds(), sounds) << "held since before the open";
  EXPECT_EQ(panel_key, 1);

  Sim_Put(&sim->panel, 0);
  Poll_Panel_Inputs();
  EXPECT_EQ(panel_key, 1) << "no change yet, no read";
  EXPECT_EQ(Sounds(), sounds);
  Change_Input(SIM_ALARM, &SimState::panel, 0);
  Poll_Panel_Inputs();
  EXPECT_EQ(panel_key, 0);
  EXPECT_EQ(Sounds(), sounds + 1);
  Poll_Panel_Inputs();
  EXPECT_EQ(Sounds(), sounds + 1);
}

TEST_F(Panel, UndervoltageTrapsGoOutWhenItBegins) {
  // At the start of undervoltage, one trap goes out to each of receivers 0 to 3 with up = 0; two
  // polls per step show that a still-low input sends nothing more.
  const std::vector<std::pair<int, int>> link_down = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
  const struct {
    uint32_t input;
    size_t traps;
    const char* console;
  } steps[] = {
      {0, 0, ""},
      {1, 4, "VCC undervoltage detected\n\r"},
      {1, 0, ""},  // still low: the operators know already
      {0, 0, ""},
      {1, 4, "VCC undervoltage detected\n\r"},
  };
  for (const auto& s : steps) {
    link_traps.clear();
    Change_Input(SIM_VCC24VLO, &SimState::undervoltage, s.input);
    testing::internal::CaptureStdout();
    Poll_Panel_Inputs();
    Poll_Panel_Inputs();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), s.console);
    ASSERT_EQ(link_traps.size(), s.traps);
    if (s.traps) {
      EXPECT_EQ(link_traps, link_down);
    }
  }
}

TEST_F(Panel, PollOnClosedInputsEndsTheProgram) {
  Close_Panel_Devices();
  // select on closed descriptors ends the process with exit code 1 and the perror text.
  EXPECT_EXIT(Poll_Panel_Inputs(), testing::ExitedWithCode(1), "^select: Bad file descriptor\n$");
}

TEST_F(Panel, FailingLedRequestIsReported) {
  Close_Panel_Devices();
  testing::internal::CaptureStderr();
  // Each failure returns 1, and the output shows two failed requests for 0x300 and one for 0x100.
  EXPECT_EQ(Led_Off(0x300), 1);
  EXPECT_EQ(Led_On(0x100), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ioctl LED off: Bad file descriptor\n"
            "ioctl LED off: Bad file descriptor\n"
            "ioctl LED on: Bad file descriptor\n");
}

}  // namespace
