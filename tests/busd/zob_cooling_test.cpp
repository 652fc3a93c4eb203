// Liquid-cooling and cooling units: their requests, answers and cycles.
#include <vector>

#include "bus_fixture.h"
#include "busd/cooling.h"
#include "busd/zob.h"

namespace {

// ZobTest runs every test on bus unit 0. The accessors return that unit's status, line and command
// entries, so the building and evaluating calls below, which are all made with unit 0, read and
// write the same structures the checks look at.
class ZobTest : public BusLineTest {
 protected:
  BusStatus& S() { return bus_work.bus_status[0]; }
  BusLine& B() { return Unitbus[0]; }
  BusCommand& C() { return bus_work.bus_command[0]; }
  // Evaluate puts the body into unit 0's answer buffer through Answer_Is before
  // Zob_Evaluate_Answer runs, because the evaluator reads the answer from there. CoolingTest hides
  // this with a version that calls Cooling_Evaluate_Answer.
  void Evaluate(const std::string& body) {
    Answer_Is(0, Body(body));
    Zob_Evaluate_Answer(0);
  }
  // "v" of n values: value i with type code 0x11 and magnitude values[i].
  static std::string V(const std::vector<int>& values) {
    char n[4];
    // The count goes out as two uppercase hex digits, so 25 values give "19" and 3 values give
    // "03".
    snprintf(n, sizeof n, "%.2X", static_cast<unsigned>(values.size()));
    std::string out = std::string("v123401") + n;
    for (int v : values) {
      char item[16];
      // Only the low 16 bits of each value are written. For example, 154 becomes "11+009A".
      snprintf(item, sizeof item, "11+%.4X", v & 0xFFFF);
      out += item;
    }
    return out;
  }
  // "z": 96 payload characters; output 8 (byte at 72) and output 12 (word at 80).
  static std::string Z(int output8, int output12, int value28) {
    // value28 goes at payload characters 48 to 51. For example, Z(5, 1000, 30000) puts "7530" at
    // 48, "05" at 72 and "03E8" at 80, and the other 90 characters stay '0'.
    std::string p(96, '0');
    char hex[8];
    snprintf(hex, sizeof hex, "%.4X", value28);
    p.replace(48, 4, hex);
    snprintf(hex, sizeof hex, "%.2X", output8);
    p.replace(72, 2, hex);
    snprintf(hex, sizeof hex, "%.4X", output12);
    p.replace(80, 4, hex);
    return "z" + p;
  }
};

TEST_F(ZobTest, OutputThreeCarriesItsMarkerBothWays) {
  const struct {
    int32_t value;
    const char* sent;
  } out[] = {{200, "+55C8"}, {300, "+002C"}, {0x12345, "+0045"}};
  for (const auto& c : out) {
    C().values[3] = c.value;
    C().values2[3] = 7;
    EXPECT_EQ(Zob_Build_Command(0, 'O'), 43);  // 38 characters of payload
    std::string f = Sent();
    // The 9 characters at offset 31 are the five characters expected for values[3], followed by
    // values2[3] = 7 as "0007".
    EXPECT_EQ(f.substr(2 + 2 + 27, 9), std::string(c.sent) + "0007") << c.value;
  }
  const struct {
    const char* word;
    int32_t stored;
  } in[] = {{"55C8", 200}, {"01C8", 456}};
  for (const auto& c : in) {
    // The answer is a "p" with four outputs: three plain items, then output 3 with its marker 'D'
    // and the word under test. "55C8", which is sent for 200, must come back as 200.
    std::string p = "p123401" "04";
    for (int i = 0; i < 3; i++) p += "71+00010000";
    p += std::string("71D") + c.word + "0000";
    Evaluate(p);
    EXPECT_EQ(S().output_value[3], c.stored) << c.word;
    // The expected output_count is 16, even though the answer carries four items.
    EXPECT_EQ(S().output_count, 16);
    EXPECT_EQ(S().handshake_status, BUS_STATUS_DATA_READY);
  }
}

TEST_F(ZobTest, RequestsKSAndY) {
  strcpy(C().name, "Cool");
  for (int k = 0; k < 4; k++) C().item_bytes[k] = static_cast<uint8_t>(0xA0 + k);
  C().summary = 0xB;
  for (int i = 4; i < 16; i++) C().values[i] = i;
  // The "K" frame is the name padded to 10 characters, the count "04", and the four item bytes as
  // two hex digits each. "S" sends the summary as one hex digit.
  EXPECT_EQ(Zob_Build_Command(0, 'K'), 25);
  EXPECT_EQ(Sent(), Frame("KCool      04A0A1A2A3"));
  Zob_Build_Command(0, 'S');
  EXPECT_EQ(Sent(), Frame("SB"));
  B().output_step_letter = 'Y';
  Zob_Build_Command(0, 'O');
  // With the step letter 'Y', values 4 to 11 go out as two hex digits each and values 12 to 15 as
  // four hex digits each.
  EXPECT_EQ(Sent(), Frame("Y0405060708090A0B000C000D000E000F"));
}

// The output job: "O", "o", then the same job goes out as "Y" until "y".
TEST_F(ZobTest, OutputStepLetterFollowsTheAnswers) {
  const struct {
    const char* answer;
    char step;
  } cases[] = {{"o", 'Y'}, {"k", 'Y'}, {"y", 'O'}, {"o", 'Y'}, {"x", 'O'}};
  for (const auto& c : cases) {
    Evaluate(c.answer);
    EXPECT_EQ(B().output_step_letter, c.step) << c.answer;
  }
  EXPECT_EQ(S().handshake_status, BUS_STATUS_O_DONE);
}

TEST_F(ZobTest, CycleAndDerivedValues) {
  // An "l" answer with type letter 'F' makes the unit type 7 with 36 values and moves the cycle to
  // "V".
  Evaluate(std::string("lF12") + "Liquid 1  " + "ABCD" + "0000" + "01");
  EXPECT_EQ(S().unit_type, 7);
  EXPECT_EQ(S().value_count, 36);
  EXPECT_EQ(B().next_letter, 'V');
  std::vector<int> v(25, 0);
  v[1] = 999;
  v[24] = 154;
  Evaluate(V(v));
  EXPECT_EQ(B().next_letter, 'Z');
  // After the "v", value 1 stays 0 even though the raw value was 999, while sensor_type[1] is
  // already set.
  EXPECT_EQ(S().value[1], 0) << "value 1 comes from z";
  EXPECT_EQ(S().sensor_type[1], 4);
  Evaluate(Z(5, 1000, 30000));  // output 8 of 5 counts as 77
  EXPECT_EQ(S().output_value[8], 77);
  // 154 × 65 / 77 = 130.
  EXPECT_EQ(S().value[24], 154 * 65 / 77);
  // 1000 * 30000 * 130 / 600: past 32 bits before the division.
  EXPECT_EQ(S().value[1], static_cast<int32_t>(1000LL * 30000 * 130 / 600));
  EXPECT_EQ(B().next_letter, 'P');
  // A short "v" and another "z": value 24 is scaled from the raw 154 again, no drift.
  Evaluate(V({1, 2, 3}));
  Evaluate(Z(130, 0xFFFF, 0xFFFF));
  EXPECT_EQ(S().value[24], 154 * 65 / 130);
  // 65535 × 65535 × 77 is about 3.3 × 10^11. The quotient, 551170648, fits in int32_t.
  EXPECT_EQ(S().value[1], static_cast<int32_t>(65535LL * 65535 * 77 / 600));
  Evaluate(Z(130, 0xFFFF, 0xFFFF) + "0");
  // One payload character too many keeps the cycle asking for "Z" instead of moving on to "P".
  EXPECT_EQ(B().next_letter, 'Z');
}

class CoolingTest : public ZobTest {
 protected:
  void Evaluate(const std::string& body) {
    Answer_Is(0, Body(body));
    Cooling_Evaluate_Answer(0);
  }
  // The "l" tail is the sensor count in two hex digits followed by "0201". For example, 8 gives
  // "080201" and two devices.
  void Setup_Cooling(int sensors) {
    S().unit_type = UNIT_TYPE_COOLING;
    char tail[8];
    snprintf(tail, sizeof tail, "%.2X0201", sensors);
    Evaluate(std::string("lT12") + "Cooler    " + "ABCD" + tail);
  }
  // Each sensor item has magnitude 0x64, which is 100. len_fix appends '0's so that the length no
  // longer matches n.
  static std::string Sensors(int n, int len_fix = 0) {
    char head[16];
    snprintf(head, sizeof head, "v123401%.2X", n);
    std::string out = head;
    for (int j = 0; j < n; j++) out += "11+0064";
    return out + std::string(static_cast<size_t>(len_fix), '0');
  }
  static std::string Outputs(int n) {
    char head[16];
    snprintf(head, sizeof head, "p123401%.2X", n);
    std::string out = head;
    // Each output item is expected to store -5 as its value and 9 as its second value.
    for (int j = 0; j < n; j++) out += "71-00050009";
    return out;
  }
};

TEST_F(CoolingTest, TwoDevicesAreWalkedAndTheirSlotsFilled) {
  Setup_Cooling(8);
  EXPECT_EQ(S().unit_type, 6);
  EXPECT_EQ(B().cool_devices, 2);
  EXPECT_EQ(B().cool_device, 0);
  EXPECT_EQ(B().next_letter, 'I');
  std::string sent;
  for (int d = 0; d < 2; d++) {
    Cooling_Build_Command(0, 'I');
    sent += Sent();
    Evaluate("i");
    EXPECT_EQ(B().next_letter, 'V');
    Evaluate(Sensors(2));
    EXPECT_EQ(B().next_letter, 'P');
    // Clearing the status makes the check below see only what this "p" sets. Only the last
    // device's "p" marks the data as ready.
    S().handshake_status = 0;
    Evaluate(Outputs(2));
    EXPECT_EQ(S().handshake_status, d == 1 ? BUS_STATUS_DATA_READY : 0);
  }
  EXPECT_EQ(sent, Frame("I0") + Frame("I1"));
  EXPECT_EQ(B().cool_device, 0);
  // Device 1's sensors start at slot 4 and its outputs at slot 2 × 1, so output 3 is its second
  // output.
  EXPECT_EQ(S().value[4], 100);
  EXPECT_EQ(S().sensor_type[5], 4);
  EXPECT_EQ(S().value[6], 0) << "the third sensor of device 1 is not there";
  EXPECT_EQ(S().output_value[3], -5);
  EXPECT_EQ(S().output_value2[3], 9);
  EXPECT_EQ(S().received_parts & 7, 7);
  // v with n = 5 and the matching length stores only serial and state.
  S().value[0] = 42;
  Evaluate(Sensors(5));
  EXPECT_EQ(S().value[0], 42);
  EXPECT_EQ(B().next_letter, 'P');
  Evaluate(Sensors(2, 1));
  // A "v" one character too long makes the cycle ask for "V" again.
  EXPECT_EQ(B().next_letter, 'V');
}

TEST_F(CoolingTest, OutputJobSendsEachDevicesPair) {
  Setup_Cooling(8);
  C().values[0] = 5, C().values[1] = -3, C().values[2] = 7, C().values[3] = 0x12345;
  C().values2[2] = 0x99;
  std::string sent;
  B().cool_device = 0;
  for (int d = 0; d < 2; d++) {
    Cooling_Build_Command(0, 'I');
    Evaluate("i");
    Cooling_Build_Command(0, 'O');
    sent += Sent();
    Evaluate("o");
  }
  // Each device sends its pair as sign and four hex digits, then the second value as four hex
  // digits. -3 becomes "-0003", and 0x12345 keeps only "2345".
  EXPECT_EQ(sent, Frame("I0") + Frame("O02+00050000-00030000") + Frame("I1") + Frame("O02+00070099+23450000"));
  EXPECT_EQ(S().handshake_status, BUS_STATUS_O_DONE);
  EXPECT_EQ(B().cool_device, 0);
  // The unit still has device 1 selected: the next fetch selects device 0
  // before it reads values, not "V" for device 1's values under device 0.
  EXPECT_EQ(B().next_letter, 'I');
}

TEST_F(CoolingTest, StateThreeIsHeldBackForSixtyAnswers) {
  Setup_Cooling(4);
  for (int i = 1; i <= 61; i++) {
    Evaluate("v123403" "01" "11+0001");
    // A state of 3 is reported as 1 for the first 60 answers and as 3 from the 61st on.
    EXPECT_EQ(S().unit_state, i <= 60 ? 1 : 3) << i;
  }
  Evaluate("v123401" "01" "11+0001");
  EXPECT_EQ(B().cool_new_count, 0);
  Evaluate("v123402" "01" "11+0001");
  EXPECT_EQ(B().cool_new_count, 0) << "stops at 0";
}

TEST_F(CoolingTest, CountsFromTheUnitAreBounded) {
  // 0xF0 is 240 sensors. The number of devices is capped at 10.
  Setup_Cooling(0xF0);  // 60 devices claimed
  EXPECT_EQ(B().cool_devices, 10);
  bus_work.unit_status[0].output_count = 200;
  // Even with output_count at 200, the "K" frame is bounded to 97 characters. Sent() then empties
  // the send buffer.
  EXPECT_EQ(Cooling_Build_Command(0, 'K'), 2 + 10 + 2 + 80 + 3);
  Sent();
  // A short "l" reads nothing.
  S().unit_type = UNIT_TYPE_COOLING;
  B().identified = 0;
  Evaluate("lT12Cooler");
  EXPECT_EQ(B().identified, 0);
  EXPECT_EQ(B().next_letter, 'L');
  // No sensors: status 2 and identification again.
  Setup_Cooling(0);
  EXPECT_EQ(S().handshake_status, BUS_STATUS_DATA_READY);
  EXPECT_EQ(B().next_letter, 'L');
  EXPECT_EQ(S().unit_state, 2);
}

}  // namespace
