// The unit simulator's own codec, its units' answers, its fault knobs and its
// scenario files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sim/unitsim/sim_frame.h"
#include "sim/unitsim/sim_scenario.h"
#include "sim/unitsim/sim_unit.h"

namespace {

// Builds bytes from their values, so no escape in a literal can run into the digits after it.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// Every frame a receiver takes from bytes, as (result, body).
std::vector<std::pair<SimRxResult, std::string>> Receive(const std::string& bytes) {
  // One receiver handles all the bytes, so a frame split or interrupted anywhere still lands in
  // its state. Only results other than SIM_RX_NONE are kept.
  SimRx rx;
  std::vector<std::pair<SimRxResult, std::string>> got;
  for (char c : bytes) {
    std::string body;
    SimRxResult r = Sim_Rx_Byte(&rx, c, &body);
    if (r != SIM_RX_NONE) got.emplace_back(r, body);
  }
  return got;
}

// The one good frame body in an answer; empty when there is none.
std::string Answer_Body(const std::string& answer) {
  // When several good frames arrive, the last one wins; spoiled frames are skipped.
  std::string body;
  for (auto& [r, b] : Receive(answer))
    if (r == SIM_RX_FRAME) body = b;
  return body;
}

// Serial 4711 is 0x1267 and shows up that way in every answer. Sensors 1 and 3 share code 0x11,
// and the third holds a negative value.
SimUnit Io_Unit() {
  SimScenario sc;
  std::string error;
  EXPECT_TRUE(Sim_Scenario_Parse("unit 1\n"
                                 "type 2\nversion 0x21\nname IO-Rack1\nserial 4711\n"
                                 "sensor 0x11 + 215\nsensor 0x31 D 1\nsensor 0x11 + -12\n"
                                 "output 0xC1 D 1\noutput 0x71 + 300 5\n",
                                 &sc, &error))
      << error;
  return sc.units[0];
}

TEST(UnitsimFrame, RequestBytesAsTheBusSendsThem) {
  // For a one-letter body the checksum is the letter's own code: 'V' is 0x56, sent as "56".
  EXPECT_EQ(Sim_Frame("V"), Bytes({0x02, 0x56, 0x35, 0x36, 0x03}));
  // "I" to the second module: XOR of "I", "0", "2" is 0x4B.
  EXPECT_EQ(Sim_Frame("I02"), Bytes({0x02, 0x49, 0x30, 0x32, 0x34, 0x42, 0x03}));
  EXPECT_EQ(Sim_Hex(0x7FFB, 4), "7FFB");
  // The third argument gives lower-case digits.
  EXPECT_EQ(Sim_Hex(0xAB, 2, true), "ab");
  EXPECT_EQ(Sim_Hex_Value("12AF", 0, 4), 0x12AF);
  // Only upper-case digits parse; lower case and a field shorter than its width both give -1.
  EXPECT_EQ(Sim_Hex_Value("12af", 0, 4), -1);
  EXPECT_EQ(Sim_Hex_Value("1", 0, 2), -1);
}

TEST(UnitsimFrame, ReceiverCases) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<SimRxResult, std::string>> want;
  };
  // Most cases wrap this frame in other bytes. A second STX throws away what came before it, so
  // "P5" is lost without a result. A body under three characters is short, since two of them are
  // the checksum, and a lower-case checksum counts as bad.
  const std::string v = Sim_Frame("V");
  const std::vector<Case> cases = {
      {"plain request", v, {{SIM_RX_FRAME, "V"}}},
      {"noise before STX is ignored", "xx\x03" + v, {{SIM_RX_FRAME, "V"}}},
      {"STX inside restarts", "\x02P5" + v, {{SIM_RX_FRAME, "V"}}},
      {"wrong checksum", "\x02V57\x03", {{SIM_RX_BAD_CHECKSUM, "V57"}}},
      {"checksum not hex", "\x02VZZ\x03", {{SIM_RX_BAD_CHECKSUM, "VZZ"}}},
      {"lower-case checksum", Sim_Frame("L", true), {{SIM_RX_BAD_CHECKSUM, "L4c"}}},
      {"two characters", "\x02V5\x03", {{SIM_RX_SHORT, "V5"}}},
      {"empty frame", "\x02\x03", {{SIM_RX_SHORT, ""}}},
      {"two frames", v + Sim_Frame("L"), {{SIM_RX_FRAME, "V"}, {SIM_RX_FRAME, "L"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Receive(c.bytes), c.want) << c.what;

  // A body past SIM_RX_MAX yields a single SIM_RX_OVERLONG, not one result per extra byte, and the
  // next frame is received normally.
  auto got = Receive("\x02" + std::string(SIM_RX_MAX + 10, 'A') + "\x03" + v);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, SIM_RX_OVERLONG);
  EXPECT_EQ(got[1], std::make_pair(SIM_RX_FRAME, std::string("V")));
}

TEST(UnitsimAnswers, IdentificationValuesAndOutputs) {
  SimUnit u = Io_Unit();
  // Letter, type letter, version, name, serial, counts, state: 26 characters with the checksum.
  std::string l = Answer_Body(Sim_Unit_Answer(&u, "L", 0));
  // Version 0x21 shows as "21" and the name is padded with spaces to 10. 4711 is "1267", and
  // "0302" counts 3 sensors and 2 outputs before state 01.
  EXPECT_EQ(l, "lA21IO-Rack1  12670302" "01");
  // The 2 added is the checksum's two characters.
  EXPECT_EQ(l.size() + 2, 26u);

  std::string v = Answer_Body(Sim_Unit_Answer(&u, "V", 0));
  // Each sensor is a code, a kind and four hex digits as sign and magnitude: -12 reads "-000C",
  // the digital 1 "D0001". The head "v", serial, state and count take 9 characters, or 11 with the
  // checksum.
  EXPECT_EQ(v, "v12670103" "11+00D7" "31D0001" "11-000C");
  EXPECT_EQ(v.size() + 2, 11u + 7 * 3);

  std::string p = Answer_Body(Sim_Unit_Answer(&u, "P", 0));
  // Each output carries two four-digit values: 300 as 012C and 5 as 0005.
  EXPECT_EQ(p, "p12670102" "C1D00010000" "71+012C0005");
  EXPECT_EQ(p.size() + 2, 11u + 11 * 2);
}

TEST(UnitsimAnswers, IdentificationLengthByType) {
  struct Case {
    uint8_t type;
    char letter;
    size_t length;
  } cases[] = {{2, 'A', 26}, {3, 'B', 26}, {6, 'T', 26}, {11, 'W', 27}, {21, 'X', 27}, {15, 'H', 32}};
  // The type letter and the length of the identification answer depend on type: 26 characters for
  // types 2, 3 and 6, 27 for 11 and 21, and 32 for 15.
  for (const Case& c : cases) {
    SimUnit u = Io_Unit();
    u.type = c.type;
    std::string l = Answer_Body(Sim_Unit_Answer(&u, "L", 0));
    EXPECT_EQ(l[1], c.letter) << int(c.type);
    EXPECT_EQ(l.size() + 2, c.length) << int(c.type);
  }
}

TEST(UnitsimAnswers, JobsChangeTheUnit) {
  SimUnit u = Io_Unit();
  // "K" takes a 10-character name, an output count and one config byte per output: 02, then 03 and
  // A1.
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "KNew-Name  0203A1", 0)), "k");
  EXPECT_EQ(std::string(u.name, 10), "New-Name  ");
  EXPECT_EQ(u.outputs[0].config, 3);
  EXPECT_EQ(u.outputs[1].config, 0xA1);
  // Output 1 digital on, output 2 -5 as the bus sends it (the low 15 bits).
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "O02D00010000-7FFB0007", 0)), "o");
  EXPECT_EQ(u.outputs[0].value, 1);
  // The sign with 0x7FFB decodes as 32763 - 32768 = -5, and the second field, 0007, lands in
  // value2.
  EXPECT_EQ(u.outputs[1].value, -5);
  EXPECT_EQ(u.outputs[1].value2, 7);
  // A count below the unit's outputs is taken: only output 1 changes, here to 300.
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "O01+012C0000", 0)), "o");
  EXPECT_EQ(u.outputs[0].value, 300);
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "S3", 0)), "s");
  EXPECT_EQ(u.summary, 3);
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "R", 0)), "r");

  // Malformed jobs are not taken and not answered.
  for (const char* bad : {"KShort", "KNew-Name 0203", "O02D0001", "O01X00010000", "S", "S12"}) {
    // The whole unit is copied, though only the name and the first output's value are compared.
    SimUnit before = u;
    EXPECT_EQ(Sim_Unit_Answer(&u, bad, 0), "") << bad;
    EXPECT_EQ(std::string(u.name, 10), std::string(before.name, 10)) << bad;
    EXPECT_EQ(u.outputs[0].value, before.outputs[0].value) << bad;
  }
}

TEST(UnitsimAnswers, QueryAndTheOpenChoices) {
  SimUnit u = Io_Unit();
  u.state = 4;
  // The answer is "q", serial 1267 and the state as it was, 04.
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "Q", 0)), "q126704");
  EXPECT_EQ(u.state, 1);  // the query takes a new unit's state back
  // An argument after Q does not change the form of the answer, and the state is back at 01.
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "Q05", 0)), "q126701");

  std::string error;
  ASSERT_TRUE(Sim_Unit_Setting(&u, "query_answer r", &error));
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "Q05", 0)), "r");

  // Unit 1 is no power unit, so module requests get "d" by default and unknown letters such as "W"
  // get nothing.
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "I01", 0)), "d");
  EXPECT_EQ(Sim_Unit_Answer(&u, "W", 0), "");
  for (const char* setting : {"module_answer C", "unknown_answer x"}) ASSERT_TRUE(Sim_Unit_Setting(&u, setting, &error));
  // module_answer and unknown_answer replace those letters, and "none" silences module requests.
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "I02", 0)), "C");
  EXPECT_EQ(Answer_Body(Sim_Unit_Answer(&u, "W", 0)), "x");
  ASSERT_TRUE(Sim_Unit_Setting(&u, "module_answer none", &error));
  EXPECT_EQ(Sim_Unit_Answer(&u, "I01", 0), "");

  ASSERT_TRUE(Sim_Unit_Setting(&u, "silent on", &error));
  EXPECT_EQ(Sim_Unit_Answer(&u, "V", 0), "");
  // A default unit is not present and answers nothing.
  SimUnit absent = Sim_Unit_Default();
  EXPECT_EQ(Sim_Unit_Answer(&absent, "L", 0), "");
}

TEST(UnitsimFaults, EachSpoilsTheAnswerAsNamed) {
  SimUnit plain = Io_Unit();
  const std::string good = Sim_Unit_Answer(&plain, "V", 0);
  const std::string body = Answer_Body(good);

  struct Case {
    const char* setting;
    std::vector<SimRxResult> results;  // what a receiver makes of the answer
    std::string last_body;             // body of the last frame received
  };
  // The V answer with its hex digits in lower case; the kind letter D stays upper case.
  const std::string lower = "v12670103" "11+00d7" "31D0001" "11-000c";
  // bad_length adds a digit under a valid checksum, and unknown_letter swaps the letter for x.
  // stx_inside still yields the whole body, since the receiver restarts at an STX. foreign sends
  // another frame first, and overlong pads 300 zeros. An empty last_body skips the body check.
  const std::vector<Case> cases = {
      {"bad_checksum 1", {SIM_RX_BAD_CHECKSUM}, ""},
      {"bad_length 1", {SIM_RX_FRAME}, body + "0"},
      {"unknown_letter 1", {SIM_RX_FRAME}, "x" + body.substr(1)},
      {"stx_inside 1", {SIM_RX_FRAME}, body},
      {"foreign 1", {SIM_RX_FRAME, SIM_RX_FRAME}, body},
      {"overlong 1", {SIM_RX_FRAME}, body + std::string(300, '0')},
  };
  for (const Case& c : cases) {
    SimUnit u = Io_Unit();
    std::string error;
    ASSERT_TRUE(Sim_Unit_Setting(&u, c.setting, &error)) << error;
    std::string answer = Sim_Unit_Answer(&u, "V", 0);
    auto got = Receive(answer);
    ASSERT_EQ(got.size(), c.results.size()) << c.setting;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].first, c.results[i]) << c.setting;
    }
    if (!c.last_body.empty()) {
      EXPECT_EQ(got.back().second, c.last_body) << c.setting;
    }
    // A count of 1 spoils one answer only.
    EXPECT_EQ(Sim_Unit_Answer(&u, "V", 0), good) << c.setting;
  }

  SimUnit u = Io_Unit();
  std::string error;
  ASSERT_TRUE(Sim_Unit_Setting(&u, "foreign 1", &error));
  // The foreign frame is an "I01" sent ahead of the answer.
  EXPECT_EQ(Receive(Sim_Unit_Answer(&u, "V", 0)).front().second, "I01");
  ASSERT_TRUE(Sim_Unit_Setting(&u, "lower_hex always", &error));
  for (int i = 0; i < 3; i++) {
    std::string a = Sim_Unit_Answer(&u, "V", 0);
    EXPECT_EQ(a.substr(1, lower.size()), lower);
    // With lower_hex the checksum is lower case too, on every answer while the setting stays
    // "always".
    EXPECT_EQ(a, Sim_Frame(lower, true));
  }
  ASSERT_TRUE(Sim_Unit_Setting(&u, "lower_hex off", &error));
  // off brings back the plain answer.
  EXPECT_EQ(Sim_Unit_Answer(&u, "V", 0), good);
}

TEST(UnitsimScenario, ValuesFollowTheirScript) {
  SimScenario sc;
  std::string error;
  // Points take plain milliseconds or seconds with a suffix, and "every 90s" restarts the script.
  ASSERT_TRUE(Sim_Scenario_Parse("unit 3\nsensor 0x11 + 220 30s=240 60000=260 every 90s\n"
                                 "sensor 0x11 + 5 1.5s=6\n",
                                 &sc, &error))
      << error;
  const SimSensor& s = sc.units[2].sensors[0];
  struct {
    uint32_t at;
    int32_t want;
  } points[] = {{0, 220}, {29999, 220}, {30000, 240}, {60000, 260}, {89999, 260}, {90000, 220}, {120000, 240}};
  // A value holds from its point until the next one: at 29999 it is still 220. At 90000 the script
  // wraps to the start, and 120000 = 90000 + 30000 gives 240.
  for (auto& p : points) EXPECT_EQ(Sim_Sensor_Value(s, p.at), p.want) << p.at;
  // 1.5s is 1500 ms.
  EXPECT_EQ(Sim_Sensor_Value(sc.units[2].sensors[1], 1499), 5);
  EXPECT_EQ(Sim_Sensor_Value(sc.units[2].sensors[1], 1500), 6);
  // Units not named in the scenario have present false; unit 3 is at index 2.
  EXPECT_FALSE(sc.units[0].present);
  EXPECT_TRUE(sc.units[2].present);

  // `value` fixes a scripted sensor for good.
  SimUnit& u = sc.units[2];
  ASSERT_TRUE(Sim_Unit_Setting(&u, "value 1 999", &error));
  // 999 replaces the scripted 240 at 30000.
  EXPECT_EQ(Sim_Sensor_Value(u.sensors[0], 30000), 999);
  // A hostile name, byte by byte.
  ASSERT_TRUE(Sim_Unit_Setting(&u, "name \\x01%n%s\\x1b[2J", &error));
  // Each \xNN escape becomes a single byte, giving 9 bytes padded to 10 with a space.
  EXPECT_EQ(std::string(u.name, 10), "\x01%n%s\x1b[2J ");
}

TEST(UnitsimScenario, RefusesWhatDoesNotRead) {
  const char* bad[] = {
      "type 2\n",                           // before any unit
      "unit 5\n",                           // no such line
      "unit 1\nunit 1\n",                   // twice
      "unit 1\ntype 1\n",                   // not a unit type
      "unit 1\nserial 65536\n",             // past 16 bits
      "unit 1\nname ElevenChars\n",         // longer than 10
      "unit 1\nname a\\x03b\n",             // ETX would end the frame
      "unit 1\nsensor 0x11 + 5 10s\n",      // point without value
      "unit 1\nsensor 0x11 ++ 5\n",         // kind of two letters
      "unit 1\nsensor 0x111 + 5\n",         // code past a byte
      "unit 1\noutput 0xC1 D\n",            // no value
      "unit 1\nvalue 1 5\n",                // no sensor yet
      "unit 1\nmodule_answer dd\n",         // not one letter
      "unit 1\nbad_checksum sometimes\n",   // no count
      "unit 1\npace fast\n",                // neither line nor instant
      "unit 1\ncolour blue\n",              // unknown key
  };
  // Every refusal names the line it failed on.
  for (const char* text : bad) {
    SimScenario sc;
    std::string error;
    EXPECT_FALSE(Sim_Scenario_Parse(text, &sc, &error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos) << text;
  }
  // A failed setting leaves the unit as it was.
  SimUnit u = Io_Unit();
  std::string error;
  // -1 is refused like 65536, leaving 4711.
  EXPECT_FALSE(Sim_Unit_Setting(&u, "serial -1", &error));
  EXPECT_EQ(u.serial, 4711);
}

TEST(UnitsimScenario, ShippedScenariosLoad) {
  for (const char* name : {"four-standard.scn", "standard-fast.scn", "module-answers.scn"}) {
    SimScenario sc;
    std::string error;
    // Scenarios are read from the source tree under NRV_SOURCE_DIR.
    std::string path = std::string(NRV_SOURCE_DIR) + "/sim/scenarios/" + name;
    ASSERT_TRUE(Sim_Scenario_Load(path.c_str(), &sc, &error)) << error;
    // Every unit slot a shipped scenario holds must be present, so each file fills all of them.
    for (const SimUnit& u : sc.units) EXPECT_TRUE(u.present) << name;
  }
}

// Outside input never crashes the receiver, the unit or the parser.
TEST(UnitsimFuzz, RandomInput) {
  // A fixed seed makes any failure repeat.
  std::mt19937 rng(4711);
  // The alphabet holds framing bytes, request letters, hex digits and scenario syntax, so random
  // text often comes close to valid frames and settings.
  const char alphabet[] = "\x02\x03IVLPKOSQRWABJ0123456789ABCDEF+-D \n#=xs";
  auto random_text = [&](size_t max) {
    // The length runs from 0 to max-1, and about one character in four is any byte at all.
    std::string s(rng() % max, ' ');
    for (char& c : s) c = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % (sizeof alphabet - 1)];
    return s;
  };
  for (int i = 0; i < 20000; i++) {
    SimUnit u = Io_Unit();
    std::string text = random_text(120);
    // Good frames go to the unit at random times, so scripted sensors are read at arbitrary
    // points.
    for (auto& [r, body] : Receive(text)) {
      if (r == SIM_RX_FRAME && !body.empty()) Sim_Unit_Answer(&u, body, static_cast<uint32_t>(rng()));
    }
    // The raw text also goes in unframed, as a request body.
    if (!text.empty()) Sim_Unit_Answer(&u, text, 0);
    SimScenario sc;
    std::string error;
    Sim_Scenario_Parse("unit 1\n" + text, &sc, &error);
    Sim_Unit_Setting(&u, text, &error);
    // However the text parses, the sensor count stays within SIM_MAX_SENSORS.
    EXPECT_LE(u.sensors.size(), static_cast<size_t>(SIM_MAX_SENSORS));
  }
}

}  // namespace
