// The simulator's boot loaders: their dialogues and the knobs that spoil them.
#include <gtest/gtest.h>

#include <string>

#include "sim/unitsim/sim_boot.h"
#include "sim/unitsim/sim_frame.h"
#include "sim/unitsim/sim_scenario.h"
#include "sim/unitsim/sim_unit.h"

namespace {

// Builds one unit from a test's settings. The prefix declares unit 1 with instant pace, and the
// parsed unit 1 sits at index 0 of units.
SimUnit Unit(const std::string& settings) {
  SimScenario sc;
  std::string error;
  EXPECT_TRUE(Sim_Scenario_Parse("unit 1\npace instant\n" + settings, &sc, &error)) << error;
  return sc.units[0];
}

// Hands a frame body to the boot loader and expects it to be taken. The answer comes back as
// bytes, empty when the loader takes the body without answering.
std::string Frame_Answer(SimUnit* u, const std::string& body) {
  std::string a;
  EXPECT_TRUE(Sim_Boot_Frame(u, 0, body, &a)) << body;
  return a;
}

// Works like Frame_Answer, but for bytes that are not framed, such as the power loader's records
// and markers.
std::string Raw(SimUnit* u, const std::string& bytes) {
  std::string a;
  EXPECT_TRUE(Sim_Boot_Raw(u, 0, bytes, &a)) << bytes;
  return a;
}

}  // namespace

TEST(UnitsimBoot, RackController) {
  SimUnit u = Unit("type 15\nrefuse_download 1\nfw_version 1251\nboot_foreign 2\nboot_bad_checksum 3\n"
                   "boot_no_ack 4\n");
  std::string a;
  EXPECT_FALSE(Sim_Boot_Frame(&u, 0, ":1000\r\n", &a));  // not in download mode: the normal model's
  // refuse_download 1 refuses the first download request with "t02", and the second request is
  // taken.
  EXPECT_EQ(Frame_Answer(&u, "T01"), Sim_Frame("t02"));
  EXPECT_EQ(Frame_Answer(&u, "T01"), Sim_Frame("t01"));
  EXPECT_EQ(Frame_Answer(&u, ":1\r\n"), Sim_Frame("t01"));
  // Each boot_ knob names the record it spoils: record 2 gets a foreign "a11", record 3 a bad
  // checksum and record 4 no answer. Record 5 is acknowledged again.
  EXPECT_EQ(Frame_Answer(&u, ":2\r\n"), Sim_Frame("a11"));
  EXPECT_NE(Frame_Answer(&u, ":3\r\n"), Sim_Frame("t01"));
  EXPECT_EQ(Frame_Answer(&u, ":4\r\n"), "");
  EXPECT_EQ(Frame_Answer(&u, ":5\r\n"), Sim_Frame("t01"));
  // "T00" ends the download, and only then does the unit carry fw_version.
  EXPECT_EQ(Frame_Answer(&u, "T00"), Sim_Frame("t01"));
  EXPECT_EQ(u.rack.version, 1251);
  EXPECT_FALSE(Sim_Boot_Frame(&u, 0, "A01", &a));
}

TEST(UnitsimBoot, PowerMainUnit) {
  SimUnit u = Unit("type 10\nfw_version 0x23\nboot_xoff 1 100\n");
  std::string a;
  EXPECT_FALSE(Sim_Boot_Raw(&u, 0, "@&$", &a));  // no boot loader yet
  // "B" starts the loader, which answers "^".
  EXPECT_EQ(Frame_Answer(&u, "B"), "^");
  EXPECT_EQ(Raw(&u, "@&$"), "?");
  // boot_xoff 1 100 answers the first record with XOFF (0x13) and arms XON 100 ms after the next
  // Sim_Boot_Due.
  EXPECT_EQ(Raw(&u, ":10000000AA"), "\x13");
  EXPECT_EQ(Sim_Boot_Due(&u, 1000), "");  // arms XON 100 ms on
  EXPECT_EQ(Sim_Boot_Due(&u, 1050), "");
  // 1200 is past 1000 + 100, so XON (0x11) is due; at 1050 it was not.
  EXPECT_EQ(Sim_Boot_Due(&u, 1200), "\x11");
  EXPECT_EQ(Raw(&u, ":10001000BB"), "~");
  EXPECT_EQ(Raw(&u, ":00000001FF"), "@");
  EXPECT_EQ(u.version, 0x23);
  EXPECT_FALSE(Sim_Boot_Raw(&u, 0, "I01", &a));  // back to frames

  SimUnit waiting = Unit("type 17\nboot_unasked on\nboot_no_end on\n");
  // boot_unasked makes the loader announce "^" by itself, again by 1000 ms but not by 500.
  EXPECT_EQ(Sim_Boot_Due(&waiting, 0), "^");
  EXPECT_EQ(Sim_Boot_Due(&waiting, 500), "");
  EXPECT_EQ(Sim_Boot_Due(&waiting, 1000), "^");
  EXPECT_EQ(Raw(&waiting, "\x02I0149\x03"), "");  // frames get no answer in the boot loader
  EXPECT_EQ(Raw(&waiting, "@&$"), "?");
  // boot_no_end leaves the end record unanswered.
  EXPECT_EQ(Raw(&waiting, ":00000001FF"), "");
}

TEST(UnitsimBoot, WirelessBase) {
  SimUnit u = Unit("type 11\nfw_version 0x15\nboot_other_ack 2\n");
  EXPECT_EQ(Frame_Answer(&u, "WDLS"), Sim_Frame("wdls"));
  EXPECT_EQ(Frame_Answer(&u, "WDLD02S1"), Sim_Frame("wdld"));
  // boot_other_ack 2 answers the second data line with "wdls" instead of "wdld".
  EXPECT_EQ(Frame_Answer(&u, "WDLD02S2"), Sim_Frame("wdls"));
  EXPECT_EQ(Frame_Answer(&u, "WDLD03S3"), "");  // length does not match the line
  EXPECT_EQ(Frame_Answer(&u, "WDLE"), Sim_Frame("wdle"));
  EXPECT_EQ(u.version, 0x15);
}
