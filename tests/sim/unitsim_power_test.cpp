// The simulator's power units: answer lengths per family and module, what
// "J", "B" and "A" change, absent and silent modules, and the fault knobs.
#include <gtest/gtest.h>

#include <string>

#include "sim/unitsim/sim_frame.h"
#include "sim/unitsim/sim_scenario.h"
#include "sim/unitsim/sim_unit.h"

namespace {

SimUnit Unit(const std::string& settings) {
  SimScenario sc;
  std::string error;
  EXPECT_TRUE(Sim_Scenario_Parse("unit 1\npace instant\n" + settings, &sc, &error)) << error;
  return sc.units[0];
}

// The body of the answer (letter and payload), empty when there is none.
std::string Ask(SimUnit* u, const std::string& request) {
  std::string frame = Sim_Unit_Answer(u, request, 0);
  if (frame.size() < 4) return "";
  return frame.substr(1, frame.size() - 4);
}

}  // namespace

TEST(UnitsimPower, ModuleAnswersByFamily) {
  struct {
    const char* settings;
    const char* request;
    size_t length;  // payload and letter; 0: no answer
  } cases[] = {
      {"type 9\nmodules 2", "I01", 40},  {"type 9\nmodules 2", "I02", 40}, {"type 9\nmodules 2", "I03", 0},
      {"type 8", "I01", 40},             {"type 18", "I01", 80},           {"type 20\nmodules 4", "I04", 80},
      {"type 10\nmodules 4", "I01", 115}, {"type 10\nmodules 4", "I02", 72}, {"type 17\nmodules 4", "I03", 115},
      {"type 23\nmodules 4", "I04", 72}, {"type 18", "A01", 111},          {"type 9", "A01", 0},
      {"type 9", "I00", 0},              {"type 9", "I", 0},                {"type 9\nmodule 1 silent on", "I01", 0},
  };
  for (auto& c : cases) {
    SimUnit u = Unit(c.settings);
    EXPECT_EQ(Ask(&u, c.request).size(), c.length) << c.settings << " " << c.request;
  }
}

TEST(UnitsimPower, IdentificationFields) {
  SimUnit u = Unit("type 18\nname Strip\nserial 0x1234\nmodules 2\nmodule 2 serial 0x2222\nmodule 2 value 9 0x77\n"
                   "module 2 slot 1 3\nmodule 2 output 2 1\nmodule 2 pending 5");
  std::string i = Ask(&u, "I02");
  EXPECT_EQ(i.substr(0, 4), "i02K");
  EXPECT_EQ(i.substr(6, 10), "Strip     ");
  EXPECT_EQ(i.substr(16, 4), "2222");
  EXPECT_EQ(i.substr(20, 2), "05");   // pending byte
  EXPECT_EQ(i.substr(24, 2), "02");   // outlet bits
  EXPECT_EQ(i.substr(30, 2), "03");   // slot byte of outlet 1
  EXPECT_EQ(i.substr(74, 4), "0077");  // current
  // Module 1's serial follows the unit's.
  EXPECT_EQ(Ask(&u, "I01").substr(16, 4), "1234");
}

TEST(UnitsimPower, NewStateOnlyInTheFirstAnswer) {
  SimUnit u = Unit("type 9\nstate 4");
  EXPECT_EQ(Ask(&u, "I01").substr(20, 2), "04");
  EXPECT_EQ(Ask(&u, "I01").substr(20, 2), "01");
}

TEST(UnitsimPower, JobsChangeTheModules) {
  SimUnit u = Unit("type 9\nmodules 2");
  EXPECT_EQ(Ask(&u, "J02Row 7     A5000F14FF0F00000F12340019"), "j");
  std::string i = Ask(&u, "I02");
  EXPECT_EQ(i.substr(6, 10), "Row 7     ");
  EXPECT_EQ(i.substr(30, 2), "A5");
  EXPECT_EQ(i.substr(32, 8), "12340019");
  EXPECT_EQ(Ask(&u, "J"), "");                                      // bare: no module
  EXPECT_EQ(Ask(&u, "J03Row 7     A5000F14FF0F00000F12340019"), "");  // absent module
  EXPECT_EQ(Ask(&u, "J02Row 7     A5"), "");                         // short

  // "B": a module echoes its limits in "a", a strip answers "b" and has news.
  EXPECT_EQ(Ask(&u, "B02000B008C00BE"), "a02000B008C00BE00");
  SimUnit s = Unit("type 18");
  std::string b = "B01";
  for (int k = 0; k < 9; k++) b += "000100020003";
  EXPECT_EQ(Ask(&s, b), "b");
  EXPECT_EQ(Ask(&s, "I01").substr(20, 2), "02");
  std::string a = Ask(&s, "A01");
  EXPECT_EQ(a.substr(0, 15), "a01000100020003");
  EXPECT_EQ(Ask(&s, "I01").substr(20, 2), "01");
  // Main units: "J" of half 2 lands in module 4's outputs.
  SimUnit m = Unit("type 10\nmodules 4");
  std::string j = "J02Main      ";
  for (int k = 0; k < 12; k++) j += "000" + std::string(1, "0123456789AB"[k]);
  j += "2A";
  ASSERT_EQ(j.size(), 63u);
  EXPECT_EQ(Ask(&m, j), "j");
  EXPECT_EQ(Ask(&m, "I04").substr(22, 8), "00000001");
  EXPECT_EQ(Ask(&m, "I04").substr(70, 2), "2A");
}

// What a "B" changed of what the unit holds goes to the log as settings;
// a refusing module answers as it would and keeps its limits.
TEST(UnitsimPower, LimitsTakenRecordedOrRefused) {
  SimUnit s = Unit("type 18\nmodule 1 limit 2 1 2 3");
  std::string b = "B01";
  for (int k = 0; k < 9; k++) b += k == 1 ? "000100020003" : k == 8 ? "000A0014001E" : "000000000000";
  EXPECT_EQ(Ask(&s, b), "b");
  EXPECT_EQ(s.power.held, "module 1 limit 9 10 20 30");  // slot 2 held them already
  s.power.held.clear();
  std::string error;
  ASSERT_TRUE(Sim_Unit_Setting(&s, "module 1 refuse on", &error)) << error;
  std::string other = b;
  other.replace(other.size() - 12, 12, "000B0015001F");
  EXPECT_EQ(Ask(&s, other), "b");
  EXPECT_EQ(s.power.held, "");
  EXPECT_EQ(Ask(&s, "A01").substr(99, 12), "000A0014001E");
  SimUnit m = Unit("type 9\nmodule 1 refuse on\nmodule 1 limit 1 1 2 3");
  EXPECT_EQ(Ask(&m, "B01000B008C00BE"), "a01000100020003" "00");
}

TEST(UnitsimPower, Knobs) {
  SimUnit u = Unit("type 9\nmodule_number ZZ");
  EXPECT_EQ(Ask(&u, "I01").substr(0, 3), "iZZ");
  SimUnit n = Unit("type 9\nlimit_answer none");
  EXPECT_EQ(Ask(&n, "B01000B008C00BE"), "");
  SimUnit s = Unit("type 18\nlimit_answer a\nmodule 1 pending 3");
  std::string b = "B01";
  for (int k = 0; k < 9; k++) b += "000100020003";
  EXPECT_EQ(Ask(&s, b).size(), 111u);
  Ask(&s, "A01");
  EXPECT_EQ(Ask(&s, "I01").substr(20, 2), "03");  // stays for ever
  std::string error;
  for (const char* bad : {"modules 5", "module 0 value 1 1", "module 1 value 25 1", "limit_answer x",
                          "module_number ABC", "module 1 pending x", "module 1 silent maybe", "module 1 refuse 1"}) {
    SimUnit v = Unit("type 9");
    EXPECT_FALSE(Sim_Unit_Setting(&v, bad, &error)) << bad;
  }
}
