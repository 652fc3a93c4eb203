// unitbus's frame: command line, banner, LEDs, RS-485 switch word, raw lines.
#include "busd/runtime.h"

#include <algorithm>
#include <cstdio>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bus_fixture.h"
#include "busd/lines.h"
#include "busd/panel_io.h"

// The panel's LED and switch state starts as at unitbus's start.
class RuntimeTest : public BusLineTest {
 protected:
  // The base fixture runs first and Panel_Io_Init follows, so each case starts from the LED and
  // switch state of a fresh daemon, not from what an earlier case left behind.
  void SetUp() override {
    BusLineTest::SetUp();
    Panel_Io_Init();
  }
};

namespace {

// The board's devices moved aside for one case (a board has them, the host
// none), put back when it ends.
class DevicesHidden {
 public:
  // Each path is renamed to path + ".hidden". Whether each rename worked is kept in moved_, in the
  // same order, so that only the paths this object moved are put back later.
  explicit DevicesHidden(std::initializer_list<const char*> paths) : paths_(paths.begin(), paths.end()) {
    for (const std::string& p : paths_) moved_.push_back(rename(p.c_str(), (p + ".hidden").c_str()) == 0);
  }
  // Puts the paths back in the constructor's order. A path that was absent from the start, or that
  // could not be moved, is left alone.
  ~DevicesHidden() {
    for (size_t i = 0; i < paths_.size(); i++)
      if (moved_[i]) rename((paths_[i] + ".hidden").c_str(), paths_[i].c_str());
  }
  // True when none of the paths exists, whether moved here or absent from the start. A case checks
  // this before it counts on its opens failing.
  bool All_Gone() const {
    return std::none_of(paths_.begin(), paths_.end(), [](const std::string& p) { return access(p.c_str(), F_OK) == 0; });
  }

 private:
  std::vector<std::string> paths_;
  std::vector<bool> moved_;
};

// Builds a C-style argv from literals. words owns the strings and argv points into them. Every
// word is pushed before the first pointer is taken, so no reallocation of words can leave argv
// pointing at freed storage.
struct Args {
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit Args(std::initializer_list<const char*> list) {
    for (const char* w : list) words.emplace_back(w);
    for (auto& w : words) argv.push_back(w.data());
  }
  int argc() { return static_cast<int>(argv.size()); }
};

const char* HELP =
    "Debugausgabe mit 'unitbus xx u'\n"
    " x=1  --> Datenanforderung\n"
    " x=2  --> Daten senden\n"
    " x=4  --> alle empf. Zeichen\n"
    " x=8  --> Empfangsstring (lang)\n"
    " x=16 --> Empfangsstring (kurz)\n"
    " x=32 --> Systemmeldungen\n"
    " x=64 --> Timeoutcounter\n"
    " u=1...4  Unit\n";

}  // namespace

// Each case gives the arguments, the expected debug_mask and unit_debug_mask, the one vam_debug
// entry set, and stdout. A single argument prints the help text. A debug value above 255 keeps its
// low byte, so 300 gives 44. Units 1 to 8 become bit u-1 (3 gives 4, 8 gives 128), and any other
// unit gives 0. A word that merely contains "vamdebug" switches it on, but only for units 1 to 4.
// Five words leave the defaults 0 and 255.
TEST_F(RuntimeTest, CommandLine) {
  struct {
    std::initializer_list<const char*> args;
    int debug, units;
    int vam_unit;  // -1: none
    std::string out;
  } cases[] = {
      {{"unitbus"}, 0, 255, -1, ""},
      {{"unitbus", "6"}, 6, 255, -1, HELP},
      {{"unitbus", "300"}, 300 & 0xFF, 255, -1, HELP},
      {{"unitbus", "1", "2"}, 1, 2, -1, ""},
      {{"unitbus", "1", "8"}, 1, 128, -1, ""},
      {{"unitbus", "1", "9"}, 1, 0, -1, ""},
      {{"unitbus", "1", "0"}, 1, 0, -1, ""},
      {{"unitbus", "1", "-3"}, 1, 0, -1, ""},
      {{"unitbus", "1", "3", "vamdebug"}, 1, 4, 2, "VAM-Debug eingeschaltet...\n"},
      {{"unitbus", "1", "3", "xvamdebugx"}, 1, 4, 2, "VAM-Debug eingeschaltet...\n"},
      {{"unitbus", "1", "5", "vamdebug"}, 1, 16, -1, ""},
      {{"unitbus", "1", "3", "other"}, 1, 4, -1, ""},
      {{"unitbus", "1", "3", "vamdebug", "x"}, 0, 255, -1, ""},
  };
  for (auto& c : cases) {
    // The globals go back to their start values each round, because Parse_Command_Line writes only
    // what its arguments name.
    debug_mask = 0;
    unit_debug_mask = 255;
    memset(vam_debug, 0, sizeof vam_debug);
    Args a(c.args);
    testing::internal::CaptureStdout();
    Parse_Command_Line(a.argc(), a.argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    // Labels failures with the first two arguments, or with "none" for the bare command.
    std::string name = a.words.size() > 1 ? a.words[1] + " " + (a.words.size() > 2 ? a.words[2] : "") : "none";
    EXPECT_EQ(debug_mask, c.debug) << name;
    EXPECT_EQ(unit_debug_mask, c.units) << name;
    EXPECT_EQ(out, c.out) << name;
    // At most one entry may be 1, the one at index unit minus one. Every other entry must stay 0.
    for (int u = 0; u < 4; u++) EXPECT_EQ(vam_debug[u], u == c.vam_unit ? 1 : 0) << name;
  }
}

// "unitbus 0 U stages": one console line per answer of line U once its
// image is published, with the frame's and the image's times in order.
TEST_F(RuntimeTest, StageTimesOfOneLine) {
  memset(stage_trace, 0, sizeof stage_trace);
  Args a({"unitbus", "0", "2", "stages"});
  // "stages" with unit 2 sets stage_trace index 1 and leaves debug_mask at 0.
  Parse_Command_Line(a.argc(), a.argv.data());
  EXPECT_EQ(debug_mask, 0);
  for (int u = 0; u < 4; u++) EXPECT_EQ(stage_trace[u], u == 1 ? 1 : 0);
  bus_work.bus_status[1].value[0] = -450;
  testing::internal::CaptureStdout();
  for (int l = 0; l < 2; l++) {
    Stage_Frame_Taken(l);
    Stage_Answer_Evaluated(l, 'v');
  }
  Stage_Images_Written();
  // The second call has no new image to report. The newline count below makes sure it printed
  // nothing.
  Stage_Images_Written();  // nothing new
  std::string out = testing::internal::GetCapturedStdout();
  double frame = 0, image = 0;
  int value = 0;
  ASSERT_EQ(sscanf(out.c_str(), "Stufen Unit 2 'v': Rahmen %lf, Abbild %lf, Wert 1 = %d\n", &frame, &image, &value), 3)
      << out;
  EXPECT_EQ(value, -450);
  EXPECT_GT(frame, 0);
  EXPECT_GE(image, frame);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  // Cleared so that later cases in the same process print no stage lines.
  memset(stage_trace, 0, sizeof stage_trace);
}

TEST(Version, BannerUnderUtc) {
  // Setting TZ to UTC and calling tzset make the printed build date independent of the host's time
  // zone.
  setenv("TZ", "UTC", 1);
  tzset();
  char date[32];
  testing::internal::CaptureStdout();
  Print_Version(unitbus_version, date, sizeof date);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\runitbus, Version: V2.93.01, Build Date: Thu Mar 15 15:19:39 2012\r\n");
  EXPECT_STREQ(date, "Thu Mar 15 15:19:39 2012");
  // This record prints no banner, yet it still fills the date buffer from its build time.
  ProgramVersion quiet = {"nrvget", "V2.70.00", 1301413769, 3, 0};
  testing::internal::CaptureStdout();
  Print_Version(quiet, date, sizeof date);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_STREQ(date, "Tue Mar 29 15:49:29 2011");
}

TEST_F(RuntimeTest, PublishVersionWritesTheSlot) {
  // The ten 'x' bytes make the check depend on the terminator that Publish_Version writes, not on
  // a slot that was zero already.
  memset(shared_segment->client_slots[SLOT_BUS].version, 'x', 10);
  Publish_Version(unitbus_version);
  EXPECT_STREQ(shared_segment->client_slots[SLOT_BUS].version, "V2.93.01");
  EXPECT_EQ(shared_segment->client_slots[SLOT_BUS].build_time, 1331824779u);
  // A version longer than the field is cut, and byte 9 ends it.
  ProgramVersion longer = {"x", "V2.93.01-extra", 1, SLOT_BUS, 0};
  Publish_Version(longer);
  EXPECT_EQ(shared_segment->client_slots[SLOT_BUS].version[9], '\0');
}

TEST_F(RuntimeTest, LedWordByUnitStateAndBlinkPhase) {
  struct {
    uint8_t state;
    uint8_t awaiting;
    uint32_t first, second;  // line 1's bits (A 0x20, B 0x10) in each half
  } cases[] = {
      {1, 0, 0, 0},       {1, 1, 0x10, 0x10}, {2, 0, 0, 0x20}, {5, 0, 0, 0x20}, {3, 0, 0x30, 0x20},
      {4, 0, 0x30, 0x20}, {9, 0, 0x30, 0x20}, {6, 0, 0, 0x30}, {7, 0, 0, 0},    {0, 0, 0, 0},
  };
  // tick_count 3 and tick_count 20 fall in the two halves of the blink phase. State 1 stays dark
  // unless an answer is awaited, and then B is lit in both halves. States 2 and 5 light A in the
  // second half only. States 3, 4 and 9 light both, then A. State 6 lights both in the second half
  // only. States 0 and 7 stay dark.
  for (auto& c : cases) {
    bus_work.unit_status[1].unit_state = c.state;
    Unitbus[1].awaiting_answer = c.awaiting;
    tick_count = 3;
    EXPECT_EQ(Leds_Word(), c.first) << int(c.state);
    tick_count = 20;
    EXPECT_EQ(Leds_Word(), c.second) << int(c.state);
  }
  // Line 0's colours are exchanged: A (0x80) lands on bit 6, B (0x40) on bit 7.
  bus_work.unit_status[1].unit_state = 0;
  bus_work.unit_status[0].unit_state = 2;
  tick_count = 20;
  EXPECT_EQ(Leds_Word(), 0x40u);
  bus_work.unit_status[0].unit_state = 1;
  Unitbus[0].awaiting_answer = 1;
  EXPECT_EQ(Leds_Word(), 0x80u);
}

TEST_F(RuntimeTest, Rs485ChangeWord) {
  // The result is a mask of bits 8 to 11 to flip, not the new word. At a start every line's bit is
  // checked, so 0x0500 gives 0x0500 ^ 0x0F00 = 0x0A00.
  EXPECT_EQ(Rs485_Change_Word(0x0000, 1), 0x0F00);
  EXPECT_EQ(Rs485_Change_Word(0x0500, 1), 0x0A00);
  // Unidentified (0) to standard (2) on line 0 toggles its bit off; 2 to 8 on line 2 on.
  Unitbus[0].last_type = 0;
  bus_work.bus_status[0].unit_type = 2;
  Unitbus[2].last_type = 2;
  bus_work.bus_status[2].unit_type = 8;
  Unitbus[1].last_type = 0;
  bus_work.bus_status[1].unit_type = 0;
  EXPECT_EQ(Rs485_Change_Word(0x0F00 & ~0x0100, 0), 0x0500);
  // A changed line whose bit already fits needs no toggle.
  EXPECT_EQ(Rs485_Change_Word(0x0100, 0), 0);
  // A start that is written late takes the types found by then.
  EXPECT_EQ(Rs485_Change_Word(0x0000, 1), 0x0B00);
}

TEST_F(RuntimeTest, MissingDevicesAreReportedOnceAndRetried) {
  // Both opens fail.
  DevicesHidden hidden({"/dev/sw_rs485", "/dev/dualled"});
  ASSERT_TRUE(hidden.All_Gone());
  Unitbus[0].last_type = 0;
  bus_work.bus_status[0].unit_type = 2;
  testing::internal::CaptureStdout();
  // Only the first round counts as a start. Across all five rounds, each failed open must still be
  // reported just once.
  for (int i = 0; i < 5; i++) {
    Rs485_Switch_Update(i == 0);
    Leds_Update();
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "open 'rs485' failed...\nError on 'dualled'...\r\n");
  // last_type stays 0 because the switch word was never written, so the change is tried again once
  // the device can be opened.
  EXPECT_EQ(Unitbus[0].last_type, 0);  // still to be toggled
}

TEST_F(RuntimeTest, RawLineSettings) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Unitbus[3].fd = slave;
  EXPECT_EQ(Line_Set_Raw(3), 0);
  struct termios t;
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetispeed(&t), B19200);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_iflag, static_cast<tcflag_t>(IGNPAR));
  EXPECT_EQ(t.c_oflag, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  close(master);
  close(slave);
  Unitbus[3].fd = pair_[3][0];
}

TEST_F(RuntimeTest, FirstDebugTickPrintsATimetag) {
  debug_mask = 1;
  // The text is copied with its NUL. The first step must print a timetag and the second must not.
  memcpy(bus_work.system_state.tz_text, "UTC", 4);
  testing::internal::CaptureStdout();
  Timetag_Step();
  Timetag_Step();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("\r\nTimetag: ", 0), 0u) << out;
  // Searching from index 12, past the first "Timetag", must find no second one.
  EXPECT_EQ(out.find("Timetag", 12), std::string::npos);
  // A time-zone text without its NUL is taken bounded.
  memset(bus_work.system_state.tz_text, 'A', sizeof bus_work.system_state.tz_text);
  // Together with the two earlier steps this makes 3000 steps, and the next step must print again.
  for (int i = 0; i < 2998; i++) Timetag_Step();
  testing::internal::CaptureStdout();
  Timetag_Step();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Timetag"), std::string::npos);
  // With no terminator in the field, TZ takes exactly the field's bytes and nothing beyond them.
  EXPECT_EQ(strlen(getenv("TZ")), sizeof bus_work.system_state.tz_text);
}
