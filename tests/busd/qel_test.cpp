// Power modules, power strips and power main units: request frames, answer
// positions, the end of a module cycle and bad module numbers.
#include "busd/qel.h"

#include "bus_fixture.h"
#include "busd/download.h"
#include "busd/poll.h"
#include "common/shm_field.h"

namespace {

// A hex field as the unit sends it.
std::string Hex(unsigned v, int digits) {
  // Precision in "%.*X" pads with leading zeros to at least digits upper-case hex digits and never
  // cuts a wider value, so callers mask first: Hex(0x1234, 4) gives "1234", and Hex((-20) &
  // 0xFFFF, 4) gives "FFEC".
  char b[16];
  snprintf(b, sizeof b, "%.*X", digits, v);
  return b;
}

// A power module's "i": module, identification letter, serial, state,
// current word, two bytes, output byte and two words (39 payload characters).
std::string Module_I(const std::string& m, char letter, unsigned serial = 0x1234, unsigned out_bits = 0xA5) {
  // The tests build the letter as raw type plus 63, so 'Q' is raw 18, which the remap turns into
  // type 9. The expected readings follow this field order: "21" is the version, "04" the state,
  // "0123" value 0, "02" and "03" values 1 and 2, out_bits the eight on/off outputs, then the
  // words 0x456 and 0x789 as outputs 8 and 9.
  return "i" + m + letter + "21" + "Power-Mod1" + Hex(serial, 4) + "04" + "0123" + "02" + "03" + Hex(out_bits, 2) +
         "0456" + "0789";
}

// A strip's "i" (79 payload characters): c byte, eight outlet words with
// their slot bytes, the current word with its slot byte.
std::string Strip_I(const std::string& m, unsigned c, char letter = 'Q', unsigned serial = 0x2222) {
  // After the c byte, "01" and the bits "C3" come eight outlet words 0x100..0x107, each with slot
  // byte 0..7, then the current word 0x777 and "02". With "i" the string is 80 characters, which
  // the short case below cuts to 78.
  std::string s = "i" + m + letter + "13" + "Strip-One " + Hex(serial, 4) + Hex(c, 2) + "01" + "C3";
  for (int k = 0; k < 8; k++) s += Hex(0x100 + k, 4) + Hex(k, 2);
  return s + "0777" + "02";
}

// Nine slots of three words each (10+k, 20+k, 30+k) follow the module number; StripLimitsWithFlags
// expects module "02" to land them in limit1..limit3 of slots 10..18.
std::string Strip_A(const std::string& m) {
  std::string s = "a" + m;
  for (int k = 0; k < 9; k++) s += Hex(10 + k, 4) + Hex(20 + k, 4) + Hex(30 + k, 4);
  return s;
}

// A main unit's measurement half (114 payload characters).
std::string Main_Values(const std::string& m, char letter = 'R') {
  // 'R' is raw type 19, which the remap turns into main unit type 10. MainUnitHalves reads
  // "012345", "ABC" and "DEF" back as values 0..2, the word/byte pairs as values 3..8 and 9..14,
  // the 3-digit words as 15..17 and the two 6-digit runs as 18..20 and 21..23.
  std::string s = "i" + m + letter + "31" + "Main-Unit " + "4321" + "01";
  s += "012345" + std::string("ABC") + "DEF";
  for (int k = 0; k < 3; k++) s += Hex(0x1000 + k, 4) + Hex(0x10 + k, 2);
  for (int k = 0; k < 3; k++) s += Hex(0x2000 + k, 4) + Hex(0x20 + k, 2);
  for (int k = 0; k < 3; k++) s += Hex(0x301 + k, 3);
  for (int k = 0; k < 3; k++) s += Hex(0x40000 + k, 6);
  for (int k = 0; k < 3; k++) s += Hex(0x50000 + k, 6);
  return s;
}

// A main unit's output half (71 payload characters).
std::string Main_Outputs(const std::string& m) {
  // The letter is fixed to 'R'. With module "04" MainUnitHalves finds the word pairs from output
  // 13 on and the closing byte "2A" at output 25.
  std::string s = "i" + m + "R" + "31" + "Main-Unit " + "4321" + "01";
  for (int k = 0; k < 3; k++) s += Hex(0x100 + k, 4) + Hex(0x200 + k, 4);
  for (int k = 0; k < 3; k++) s += Hex(0x300 + k, 4) + Hex(0x400 + k, 4);
  return s + "2A";
}

}  // namespace

// Every accessor addresses index 0, so each test works on the first bus line's status, command,
// line state and limit reports.
class QelTest : public BusLineTest {
 public:
  BusStatus& S() { return bus_work.bus_status[0]; }
  BusCommand& C() { return bus_work.bus_command[0]; }
  BusLine& B() { return Unitbus[0]; }
  LimitSync& Reports() { return shared_segment->limit_reports[0]; }
  // Limit report fields are read through Shm_Get_Int rather than as plain members, just as the
  // request fields below are written with memcpy.
  int32_t Report(const int32_t& field) { return Shm_Get_Int(&field); }

  void Module(const std::string& body) {
    Answer_Is(0, Body(body));
    Qel_Module_Evaluate_Answer(0);
  }
  void Strip(const std::string& body) {
    Answer_Is(0, Body(body));
    Qel_Strip_Evaluate_Answer(0);
  }
  void Main(const std::string& body) {
    Answer_Is(0, Body(body));
    Qel_Evaluate_Answer(0);
  }
  void Name(const char* text) {
    // The whole name is zeroed before at most 10 bytes are copied, so "AB" ends in zeros; the
    // expected frames show those going out as spaces ("AB        ").
    memset(C().name, 0, sizeof C().name);
    memcpy(C().name, text, strnlen(text, 10));
  }
};

TEST_F(QelTest, RequestFrames) {
  // Writes raw 4-byte values into the request side of the shared segment. Slot 1 holds 7, -10 and
  // 0x11234, which the "module B" case expects as 0007, FFF6 and 1234: only the low 16 bits go
  // out.
  auto set_limits = [&](int slot, int32_t a, int32_t b, int32_t c) {
    LimitSync& r = shared_segment->limit_requests[0];
    memcpy(&r.limit1[slot], &a, 4);
    memcpy(&r.limit2[slot], &b, 4);
    memcpy(&r.limit3[slot], &c, 4);
  };
  struct Case {
    const char* what;
    int (*build)(int, uint8_t);
    uint8_t type;
    uint8_t m;
    char letter;
    std::string payload;
  };
  // Module 2 of a ten-output module: outputs 10..17 on/off by bit 0, second
  // values 0, 7 and 20 going out as 00, 0F and 14, words 18 and 19.
  std::string ten = "02" + std::string("Rack\x01" "B    ", 10) + "4D" + "000F14FF0F00000F" + "FFFF" + "0019";
  // An empty payload means the bare letter is sent: module numbers 0 or 5 on J, 5 on B, type-8 B,
  // an unknown letter, strip m 0, and the main-unit cases listed. Power-module B with m 0 still
  // sends "01" with slot 0's limits 1, 2, 3.
  Case cases[] = {
      {"module type 9 J", Qel_Module_Build_Command, 9, 2, 'J', ten},
      {"module type 8 J", Qel_Module_Build_Command, 8, 2, 'J', "02" + std::string("Rack\x01" "B    ", 10) + "0D07" + "0014" + "FFFF"},
      {"module J m 0", Qel_Module_Build_Command, 9, 0, 'J', ""},
      {"module J m 5", Qel_Module_Build_Command, 9, 5, 'J', ""},
      {"module B", Qel_Module_Build_Command, 9, 2, 'B', "02" "0007" "FFF6" "1234"},
      {"module B m 0 is slot 0", Qel_Module_Build_Command, 9, 0, 'B', "01" "0001" "0002" "0003"},
      {"module B m 5", Qel_Module_Build_Command, 9, 5, 'B', ""},
      {"module B type 8", Qel_Module_Build_Command, 8, 2, 'B', ""},
      {"module other letter", Qel_Module_Build_Command, 9, 2, 'S', ""},
      {"strip J", Qel_Strip_Build_Command, 18, 2, 'J', "02" "AB        " "4D" "000714FF0700000F" "FFFF" "0019"},
      {"strip J m 0", Qel_Strip_Build_Command, 18, 0, 'J', ""},
      {"strip B m 0", Qel_Strip_Build_Command, 18, 0, 'B', ""},
      {"main J m 3", Qel_Build_Command, 10, 3, 'J', ""},
      {"main J m 0", Qel_Build_Command, 10, 0, 'J', ""},
      {"main B", Qel_Build_Command, 10, 1, 'B', ""},
  };
  // Each case starts from Reset with the same command image, so only type, group, letter and
  // builder differ between cases.
  for (const Case& c : cases) {
    Reset();
    S().unit_type = c.type;
    C().group = c.m;
    // Power modules get a ten-byte name with a control byte inside, expected in the frame
    // unchanged; strips and main units get "AB".
    Name(c.build == Qel_Module_Build_Command ? "Rack\x01" "B    " : "AB");
    int32_t v2[8] = {0, 7, 20, -1, 7, 0, 0, 15};
    for (int k = 0; k < 8; k++) {
      // values[10..17] become 1,0,3,1,0,0,1,0; only bit 0 counts, giving bits 0, 2, 3 and 6, i.e.
      // "4D". values2 0,7,20,-1,7,0,0,15 are expected as 00 0F 14 FF 0F 00 00 0F for type 9, but a
      // strip sends the 7s as 07.
      C().values[10 + k] = k % 3 == 0 ? 1 : (k == 2 ? 3 : 0);
      C().values2[10 + k] = v2[k];
    }
    C().values[18] = -1;
    // Only the low 16 bits appear: 0x10019 is expected as "0019" and -1 in values[18] as "FFFF".
    C().values[19] = 0x10019;
    // Fields 3..5 feed the type-8 J: 0x10D with values2 7 is expected as "0D07", 20 as "0014" and
    // -1 as "FFFF".
    C().values[3] = 0x10D;
    C().values2[3] = 7;
    C().values[4] = 20;
    C().values[5] = -1;
    set_limits(0, 1, 2, 3);
    set_limits(1, 7, -10, 0x11234);
    // The return value must equal the byte count put on the line, and every sent request, bare
    // letters included, leaves the line awaiting an answer.
    int len = c.build(0, static_cast<uint8_t>(c.letter));
    std::string sent = Sent();
    // Comparing hex dumps makes a mismatch print readable bytes instead of raw control characters.
    EXPECT_EQ(Hex_Bytes(sent), Hex_Bytes(Frame(c.letter + c.payload))) << c.what;
    EXPECT_EQ(len, static_cast<int>(sent.size())) << c.what;
    EXPECT_EQ(B().awaiting_answer, 1) << c.what;
  }
}

TEST_F(QelTest, ModuleJRaisesSecondValuesInTheCommandCopy) {
  S().unit_type = 9;
  C().group = 1;
  C().values2[0] = 1;
  C().values2[1] = 14;
  C().values2[2] = 0;
  // The builder rewrites values2 in the command copy itself: 1 and 14 come back as 15 while 0
  // stays 0, so later reads of C().values2 see the raised values.
  Qel_Module_Build_Command(0, 'J');
  EXPECT_EQ(C().values2[0], 15);
  EXPECT_EQ(C().values2[1], 15);
  EXPECT_EQ(C().values2[2], 0);
  // Strips send them as they are.
  Reset();
  S().unit_type = 18;
  C().group = 1;
  C().values2[0] = 1;
  Qel_Strip_Build_Command(0, 'J');
  EXPECT_EQ(C().values2[0], 1);
}

// Group 3 selects slots 20..28 of the forty filled. Each slot s goes out as three 16-bit words s,
// 100+s and -s masked to 16 bits, after "03": 2 + 9*12 = 110 characters.
TEST_F(QelTest, StripBSendsNineSlotsOfItsModule) {
  S().unit_type = 18;
  C().group = 3;
  LimitSync& r = shared_segment->limit_requests[0];
  for (int s = 0; s < 40; s++) {
    int32_t a = s, b = 100 + s, c = -s;
    memcpy(&r.limit1[s], &a, 4);
    memcpy(&r.limit2[s], &b, 4);
    memcpy(&r.limit3[s], &c, 4);
  }
  Qel_Strip_Build_Command(0, 'B');
  std::string payload = "03";
  for (int k = 0; k < 9; k++) payload += Hex(20 + k, 4) + Hex(120 + k, 4) + Hex((-(20 + k)) & 0xFFFF, 4);
  EXPECT_EQ(payload.size(), 110u);
  EXPECT_EQ(Sent(), Frame("B" + payload));
}

TEST_F(QelTest, MainUnitJ) {
  // Every values[i] carries 0x8000, yet the expected fields read 000D..0018 and a closing "19", so
  // that bit never appears in the frame. Group 2 goes out as "02".
  for (int i = 0; i < 26; i++) C().values[i] = 0x8000 + i;
  C().group = 2;
  Name("AB");
  S().unit_type = 10;
  Qel_Build_Command(0, 'J');
  std::string payload = "02" "AB        ";
  for (int k = 0; k < 12; k++) payload += Hex(13 + k, 4);
  payload += "19";
  EXPECT_EQ(payload.size(), 62u);
  EXPECT_EQ(Sent(), Frame("J" + payload));
  // The single-phase unit repeats its first pair in fields 2..5.
  S().unit_type = 17;
  Qel_Build_Command(0, 'J');
  payload = "02" "AB        " + Hex(13, 4) + Hex(14, 4) + Hex(13, 4) + Hex(14, 4) + Hex(13, 4) + Hex(14, 4);
  for (int k = 6; k < 12; k++) payload += Hex(13 + k, 4);
  payload += "19";
  EXPECT_EQ(Sent(), Frame("J" + payload));
}

TEST_F(QelTest, ModuleIdentificationPositions) {
  S().unit_type = 9;
  // Line module 0 answers as "01". Its outputs 0..7 take out_bits bit by bit (0xA5 gives
  // 1,0,1,0,0,1,0,1), outputs 8 and 9 the two words. Sensor types run 30..32, output types 18, 19,
  // 20. All three slot ids get the serial.
  B().module = 0;
  Module(Module_I("01", 'Q'));
  EXPECT_EQ(S().unit_type, 9);
  EXPECT_EQ(S().version, 0x21);
  EXPECT_STREQ(S().name, "Power-Mod1");
  EXPECT_EQ(S().serial, 0x1234);
  EXPECT_EQ(S().unit_state, 4);
  for (int k = 0; k < 3; k++) EXPECT_EQ(bus_work.unit_values[0].slot_id[k], 0x1234);
  EXPECT_EQ(S().value[0], 0x123);
  EXPECT_EQ(S().sensor_type[0], 30);
  EXPECT_EQ(S().value[1], 2);
  EXPECT_EQ(S().sensor_type[1], 31);
  EXPECT_EQ(S().value[2], 3);
  EXPECT_EQ(S().sensor_type[2], 32);
  for (int k = 0; k < 8; k++) {
    EXPECT_EQ(S().output_value[k], (0xA5 >> k) & 1) << k;
    EXPECT_EQ(S().output_type[k], 18);
  }
  EXPECT_EQ(S().output_value[8], 0x456);
  EXPECT_EQ(S().output_type[8], 19);
  EXPECT_EQ(S().output_value[9], 0x789);
  EXPECT_EQ(S().output_type[9], 20);
  // Module "01" sets mask bit 0, moves the line on to module 1 and leaves no answer pending.
  EXPECT_EQ(S().module_mask, 1);
  EXPECT_EQ(B().module, 1);
  EXPECT_EQ(B().awaiting_answer, 0);

  // A later module keeps the identity and fills its own slots.
  B().module = 3;
  Module(Module_I("04", 'P', 0x4444, 0x01));
  EXPECT_EQ(S().unit_type, 9);
  EXPECT_EQ(S().serial, 0x1234);
  EXPECT_EQ(bus_work.unit_values[0].slot_id[9], 0x4444);
  EXPECT_EQ(bus_work.unit_values[0].slot_id[11], 0x4444);
  EXPECT_EQ(S().value[9], 0x123);
  EXPECT_EQ(S().output_value[30], 1);
  EXPECT_EQ(S().output_value[39], 0x789);
  EXPECT_EQ(S().module_mask, 9);
  EXPECT_EQ(B().module, 0);
  EXPECT_EQ(B().module_wrapped, 1);
}

TEST_F(QelTest, ModuleTypesAfterRemap) {
  struct {
    int raw, type;
    int outputs_missing;  // from output 6 (12, 13) or 7 (22)
  } cases[] = {{17, 8, -1}, {18, 9, -1}, {15, 12, 6}, {11, 22, 7}, {16, 13, 6},
               {19, 10, -1}, {20, 17, -1}, {12, 12, 6}, {13, 13, 6}, {14, 14, -1}};
  // Main types 10 and 17 take no mask bit, no line step and no sensor types. Type 8 packs outputs:
  // output 0 holds the whole byte 0xA5, output 1 type 19, output 2 the second word, output 3 no
  // type.
  for (auto& c : cases) {
    Reset();
    Module(Module_I("01", static_cast<char>(c.raw + 63)));
    EXPECT_EQ(S().unit_type, c.type) << c.raw;
    bool main = c.type == 10 || c.type == 17;
    EXPECT_EQ(S().module_mask, main ? 0 : 1) << c.raw;
    EXPECT_EQ(B().module, main ? 0 : 1) << c.raw;
    EXPECT_EQ(S().sensor_type[0], main ? 0 : 30) << c.raw;
    if (c.type == 8) {
      EXPECT_EQ(S().output_value[0], 0xA5);
      EXPECT_EQ(S().output_type[1], 19);
      EXPECT_EQ(S().output_value[2], 0x789);
      EXPECT_EQ(S().output_type[3], 0);
    }
    if (c.outputs_missing > 0) {
      // Types 12 and 13 mark outputs 6 and 7 as type 1, type 22 only output 7; output 7's value
      // stays 0 either way.
      for (int k = 5; k < 8; k++) EXPECT_EQ(S().output_type[k], k >= c.outputs_missing ? 1 : 18) << c.raw << " " << k;
      EXPECT_EQ(S().output_value[7], 0);
    }
  }
}

TEST_F(QelTest, BadModuleNumbersAndLengthsStoreNothing) {
  struct {
    const char* what;
    void (QelTest::*eval)(const std::string&);
    uint8_t type;
    std::string body;
  } cases[] = {
      {"module i 00", &QelTest::Module, 9, Module_I("00", 'Q')},
      {"module i 05", &QelTest::Module, 9, Module_I("05", 'Q')},
      {"module i ZZ", &QelTest::Module, 9, Module_I("ZZ", 'Q')},
      {"module i long", &QelTest::Module, 9, Module_I("01", 'Q') + "0"},
      {"module a 00", &QelTest::Module, 9, "a00" "0001000200030004"},
      {"module a ZZ", &QelTest::Module, 9, "aZZ" "0001000200030004"},
      {"module a short", &QelTest::Module, 9, "a01" "0001000200030"},
      {"strip i 05", &QelTest::Strip, 18, Strip_I("05", 1)},
      {"strip i short", &QelTest::Strip, 18, Strip_I("01", 1).substr(0, 78)},
      {"strip a 00", &QelTest::Strip, 18, Strip_A("00")},
      {"strip a ZZ", &QelTest::Strip, 18, Strip_A("ZZ")},
      {"strip a long", &QelTest::Strip, 18, Strip_A("01") + "0"},
      {"main i 00", &QelTest::Main, 10, Main_Values("00")},
      {"main i 05", &QelTest::Main, 10, Main_Values("05")},
      {"main i ZZ", &QelTest::Main, 10, Main_Outputs("ZZ")},
  };
  // Every rejected body must leave no trace: line module 2 and next_letter 'I' kept, nothing
  // pending, status bytes from 22 on zero, reports zero, no slot ids. Rejected are 00, 05, non-hex
  // ZZ and bodies one character too long or short.
  for (auto& c : cases) {
    Reset();
    S().unit_type = c.type;
    B().module = 2;
    B().next_letter = 'I';
    (this->*c.eval)(c.body);
    EXPECT_EQ(S().unit_type, c.type) << c.what;
    EXPECT_EQ(S().serial, 0) << c.what;
    EXPECT_EQ(S().module_mask, 0) << c.what;
    EXPECT_EQ(B().module, 2) << c.what;
    EXPECT_EQ(B().next_letter, 'I') << c.what;
    EXPECT_EQ(B().awaiting_answer, 0) << c.what;
    const uint8_t* image = reinterpret_cast<const uint8_t*>(&S());
    bool image_clean = true;
    for (size_t i = 22; i < sizeof(BusStatus); i++) image_clean &= image[i] == 0;
    EXPECT_TRUE(image_clean) << c.what;
    const uint8_t* reports = reinterpret_cast<const uint8_t*>(&Reports());
    bool reports_clean = true;
    for (size_t i = 0; i < sizeof(LimitSync); i++) reports_clean &= reports[i] == 0;
    EXPECT_TRUE(reports_clean) << c.what;
    bool ids_clean = true;
    for (int i = 0; i < 32; i++) ids_clean &= bus_work.unit_values[0].slot_id[i] == 0;
    EXPECT_TRUE(ids_clean) << c.what;
  }
}

// A power module's "a" is its answer to "B": flagged, so that the daemon
// sees by it whether the module took its limits.
TEST_F(QelTest, ModuleLimitsGoToReportsWithTheirFlag) {
  // Module "03" maps to limit slot 2. The words go in unchanged (0xFFF6 stays 0xFFF6, not
  // sign-extended), the closing byte into slot_byte and the slot is flagged LIMITS_REPORTED. Slot
  // 1 and next_letter stay untouched.
  S().unit_type = 9;
  B().next_letter = 'X';
  Module("a03" "0010FFF61234" "07");
  EXPECT_EQ(Report(Reports().limit1[2]), 0x10);
  EXPECT_EQ(Report(Reports().limit2[2]), 0xFFF6);
  EXPECT_EQ(Report(Reports().limit3[2]), 0x1234);
  EXPECT_EQ(Reports().slot_byte[2], 7);
  EXPECT_EQ(Reports().changed[2], LIMITS_REPORTED);
  EXPECT_EQ(Reports().changed[1], 0);
  EXPECT_EQ(B().next_letter, 'X');
}

TEST_F(QelTest, StripIdentificationPositions) {
  S().unit_type = 18;
  // Letter 12+63 is raw 12, yet type 18 is kept. Outlets get sensor type 82, outlet words as
  // values, their bytes as slot bytes. Value 8 is the current word, type 30, slot byte 2. All ten
  // module_serial entries of module 1 get the serial.
  Strip(Strip_I("01", 1, static_cast<char>(12 + 63)));
  EXPECT_EQ(S().unit_type, 18);
  EXPECT_EQ(S().unit_state, 1);
  EXPECT_STREQ(S().name, "Strip-One ");
  for (int k = 0; k < 8; k++) {
    EXPECT_EQ(S().sensor_type[k], 82);
    EXPECT_EQ(S().value[k], 0x100 + k);
    EXPECT_EQ(Reports().slot_byte[k], k);
    EXPECT_EQ(S().output_value[k], (0xC3 >> k) & 1);
    EXPECT_EQ(S().output_type[k], 18);
  }
  EXPECT_EQ(S().value[8], 0x777);
  EXPECT_EQ(S().sensor_type[8], 30);
  EXPECT_EQ(Reports().slot_byte[8], 2);
  EXPECT_EQ(S().value[9], 2);
  EXPECT_EQ(S().sensor_type[9], 32);
  EXPECT_EQ(S().output_type[8], 19);
  EXPECT_EQ(S().output_type[9], 20);
  for (int k = 0; k < 10; k++) EXPECT_EQ(Report(Reports().module_serial[k]), 0x2222);
  EXPECT_EQ(S().module_mask, 1);
  EXPECT_EQ(B().module, 1);
  // With c = 1 the next request is "I" again and the line moves on to module 2.
  EXPECT_EQ(B().next_letter, 'I');

  // c other than 1: the same module's limits are fetched next.
  Strip(Strip_I("02", 2, 'Q', 0x3333));
  EXPECT_EQ(B().next_letter, 'A');
  EXPECT_EQ(B().module, 1);
  EXPECT_EQ(S().module_mask, 3);
  EXPECT_EQ(Report(Reports().module_serial[19]), 0x3333);
  EXPECT_EQ(S().serial, 0x2222);

  // Types 19 and 20 have no outlets 7 and 8 in a module.
  Reset();
  S().unit_type = 19;
  // Raw 13 keeps type 19. Positions 6 and 7 get sensor and output type 1, value 0 and slot byte 0.
  Strip(Strip_I("01", 1, static_cast<char>(13 + 63)));
  EXPECT_EQ(S().unit_type, 19);
  for (int k = 6; k < 8; k++) {
    EXPECT_EQ(S().sensor_type[k], 1);
    EXPECT_EQ(S().value[k], 0);
    EXPECT_EQ(Reports().slot_byte[k], 0);
    EXPECT_EQ(S().output_type[k], 1);
  }
}

TEST_F(QelTest, StripLimitsWithFlags) {
  S().unit_type = 18;
  B().next_letter = 'A';
  // Module "02" fills slots 10..18 and marks each changed with 1, not with the power module's
  // LIMITS_REPORTED. Slots 9 and 19 stay 0, and the next request goes back to "I".
  Strip(Strip_A("02"));
  for (int k = 0; k < 9; k++) {
    EXPECT_EQ(Report(Reports().limit1[10 + k]), 10 + k);
    EXPECT_EQ(Report(Reports().limit2[10 + k]), 20 + k);
    EXPECT_EQ(Report(Reports().limit3[10 + k]), 30 + k);
    EXPECT_EQ(Reports().changed[10 + k], 1);
  }
  EXPECT_EQ(Reports().changed[19], 0);
  EXPECT_EQ(Reports().changed[9], 0);
  EXPECT_EQ(B().next_letter, 'I');
}

TEST_F(QelTest, MainUnitHalves) {
  download_done[0] = 1;
  shared_segment->bus_status[0].version = 0x22;
  // The answer's "31" replaces the shared segment's version 0x22, the bus client slot's download
  // progress becomes 9, and download_done is cleared. Main units use the module number itself as
  // mask bit: "01" gives 2, "04" later makes 0x12.
  Main(Main_Values("01"));
  EXPECT_EQ(S().unit_type, 10);
  EXPECT_EQ(S().serial, 0x4321);
  EXPECT_STREQ(S().name, "Main-Unit ");
  EXPECT_EQ(shared_segment->client_slots[SLOT_BUS].download_progress[0], 9);
  EXPECT_EQ(shared_segment->bus_status[0].version, 0x31) << "the new version goes with the report";
  EXPECT_EQ(download_done[0], 0);
  struct {
    int i, type, value;
  } values[] = {{0, 72, 0x012345}, {1, 73, 0xABC}, {2, 74, 0xDEF},  {3, 75, 0x1000}, {4, 76, 0x10},
                {7, 75, 0x1002},   {8, 76, 0x12},  {9, 77, 0x2000}, {14, 78, 0x22},  {15, 79, 0x301},
                {17, 79, 0x303},   {18, 80, 0x40000}, {20, 80, 0x40002}, {21, 81, 0x50000}, {23, 81, 0x50002}};
  for (auto& v : values) {
    EXPECT_EQ(S().sensor_type[v.i], v.type) << v.i;
    EXPECT_EQ(S().value[v.i], v.value) << v.i;
  }
  EXPECT_EQ(S().module_mask, 2);
  EXPECT_EQ(B().module, 1);

  Main(Main_Outputs("04"));
  struct {
    int i, type, value;
  } outputs[] = {{13, 42, 0x100}, {14, 43, 0x200}, {17, 42, 0x102}, {19, 44, 0x300},
                 {24, 45, 0x402}, {25, 46, 0x2A}};
  for (auto& o : outputs) {
    EXPECT_EQ(S().output_type[o.i], o.type) << o.i;
    EXPECT_EQ(S().output_value[o.i], o.value) << o.i;
  }
  EXPECT_EQ(S().module_mask, 0x12);

  // Type 17 reads one phase and marks the others missing.
  Reset();
  // Raw 20 would give type 17, but module 3 does not identify, so unit_type stays 0 until set by
  // hand.
  Main(Main_Values("03", static_cast<char>(20 + 63)));
  EXPECT_EQ(S().unit_type, 0);  // only module 1 identifies
  S().unit_type = 17;
  Main(Main_Values("03"));
  EXPECT_EQ(S().unit_type, 17);  // identity only from module 1
  // Type 17 fills only the first phase: sensors 3 and 4 get types 75 and 76, while 5..8 and 29 get
  // type 1. Module "02" outputs start at 0: types 42 and 43, then 2..5 type 1, then 44 at 6.
  Main(Main_Values("01", static_cast<char>(20 + 63)));
  EXPECT_EQ(S().unit_type, 17);
  EXPECT_EQ(S().sensor_type[3], 75);
  EXPECT_EQ(S().sensor_type[4], 76);
  for (int i = 5; i <= 8; i++) EXPECT_EQ(S().sensor_type[i], 1) << i;
  EXPECT_EQ(S().sensor_type[24 + 5], 1);
  Main(Main_Outputs("02"));
  EXPECT_EQ(S().output_type[0], 42);
  EXPECT_EQ(S().output_type[1], 43);
  for (int i = 2; i <= 5; i++) EXPECT_EQ(S().output_type[i], 1) << i;
  EXPECT_EQ(S().output_type[6], 44);

  // A wrong length still counts the module.
  Reset();
  S().unit_type = 23;
  // Type 23 takes Main_Outputs as the wrong length: it stores no values, yet sets mask bit 3 and
  // moves the line to module 1.
  Main(Main_Outputs("03"));
  EXPECT_EQ(S().module_mask, 8);
  EXPECT_EQ(S().sensor_type[24], 0);
  EXPECT_EQ(B().module, 1);
}

TEST_F(QelTest, FinishCycleCounts) {
  struct {
    uint8_t type;
    uint8_t mask;
    int outputs, values;  // -1: nothing published
  } cases[] = {{9, 0x3, 20, 6},  {9, 0x2, -1, -1}, {8, 0x1, 3, 3},  {8, 0xF, 12, 12},  {22, 0x5, 30, 9},
               {18, 0x3, 20, 20}, {20, 0xF, 40, 40}, {10, 0x2, 26, 48}, {17, 0, 26, 48}};
  // Type 9, mask 3: modules 1 and 2 give 20 outputs, 6 values. Mask 2 lacks module 1: counts and
  // received_parts stay 0, status still DATA_READY. Type 8 gives three outputs and three values
  // per module, type 22 with mask 5 gives 30 and 9, strips ten each. Main units give 26 and 48
  // even with an empty mask.
  for (auto& c : cases) {
    Reset();
    S().unit_type = c.type;
    S().module_mask = c.mask;
    C().handshake_command = 2;
    // Before module_wrapped is set, finishing the cycle posts no handshake status.
    Qel_Finish_Cycle(0);
    EXPECT_EQ(S().handshake_status, 0);  // nothing before the cycle is complete
    B().module_wrapped = 1;
    Qel_Finish_Cycle(0);
    EXPECT_EQ(S().output_count, c.outputs < 0 ? 0 : c.outputs) << int(c.type) << " " << int(c.mask);
    EXPECT_EQ(S().value_count, c.values < 0 ? 0 : c.values) << int(c.type) << " " << int(c.mask);
    EXPECT_EQ(S().received_parts, c.outputs < 0 ? 0 : 7);
    EXPECT_EQ(S().handshake_status, BUS_STATUS_DATA_READY);
    EXPECT_EQ(B().last_command, 2);
    EXPECT_EQ(B().module_wrapped, 0);
  }
}

TEST_F(QelTest, CommonAnswers) {
  struct {
    const char* body;
    uint8_t k_after_j;
    uint8_t connect_after;
    char next;
    uint8_t status;
  } cases[] = {{"j", 1, 1, 'I', BUS_STATUS_K_DONE}, {"j", 0, 1, 'I', BUS_STATUS_O_DONE}, {"C", 0, 1, 'L', 0},
               {"D", 0, 0, 'L', 0},                  {"d", 0, 0, 'L', 0},                  {"c", 0, 0, 'L', 0},
               {"E", 0, 1, 'L', 0},                  {"f", 0, 1, 'L', 0},                  {"x", 0, 1, 'I', 0}};
  // The same table runs through all three evaluators, so these answers behave alike for every
  // family.
  for (void (QelTest::*eval)(const std::string&) : {&QelTest::Module, &QelTest::Strip, &QelTest::Main}) {
    for (auto& c : cases) {
      Reset();
      // QEL_Connect starts at 0 only for "C", which sets it. "D", "d" and "c" clear it; "j", "E",
      // "f" and "x" leave it at 1.
      B().QEL_Connect = c.body[0] == 'C' ? 0 : 1;
      B().k_after_j = c.k_after_j;
      B().next_letter = '?';
      // handshake_command is 3 or 4 by case; last_command must copy it whenever "j" posts K_DONE
      // or O_DONE, and k_after_j is cleared every time.
      C().handshake_command = c.k_after_j ? 3 : 4;
      (this->*eval)(c.body);
      EXPECT_EQ(B().QEL_Connect, c.connect_after) << c.body;
      EXPECT_EQ(B().next_letter, c.next) << c.body;
      EXPECT_EQ(S().handshake_status, c.status) << c.body;
      EXPECT_EQ(B().k_after_j, 0) << c.body;
      if (c.status) {
        EXPECT_EQ(B().last_command, C().handshake_command);
      }
      EXPECT_EQ(B().awaiting_answer, 0);
    }
  }
}

// A "B" the module leaves unanswered is no refusal: once the module answers
// again, a strip's limits are read back with "A", and a power module is
// flagged back so that the daemon sends them again; the flag tells a module
// that was away (a later poll unanswered too) from one that passed the "B"
// over. An answered "B" owes nothing; a type-8 "B" carries no limits.
TEST_F(QelTest, AnUnansweredBIsLookedAtOnceTheModuleAnswersAgain) {
  // Each tick advances the millisecond counter by 20 and runs one poll step. request allows 40
  // ticks, i.e. 800 ms.
  auto tick = [] {
    ms_counter = ms_counter + 20;
    Bus_Poll_Unit(0);
  };
  // Ticks until a request is on the line (at most one time-out long).
  auto request = [&] {
    std::string sent;
    for (int i = 0; i < 40 && sent.empty(); i++) {
      tick();
      sent = Sent();
    }
    return sent;
  };
  auto answer = [&](const std::string& body) {
    Unit_Sends(Frame(body));
    // answer queues the unit's frame and ticks at most three times while an answer is pending.
    for (int i = 0; i < 3 && B().awaiting_answer; i++) tick();
  };
  for (const auto& [type, away] : {std::pair{18, true}, {18, false}, {9, true}, {9, false}}) {
    SCOPED_TRACE(std::to_string(type) + (away ? " away" : " passing it over"));
    Reset();
    const bool strip = type == 18;
    const uint8_t flag = away ? LIMITS_AFTER_SILENCE : LIMITS_B_PASSED_OVER;
    S().unit_type = type;
    C().handshake_command = BUS_CMD_FETCH;
    B().next_letter = 'I';
    // The change flag is raised in both the shared requests and bus_work's copy, which makes the
    // first request "B01".
    shared_segment->limit_requests[0].changed[0] = 1;
    bus_work.limit_requests[0].changed[0] = 1;
    // A LIMITS_REPORTED left from before must be cleared once the "B" goes out.
    Reports().changed[0] = LIMITS_REPORTED;  // before the "B": dropped
    // substr(1, 3) skips the frame's first byte and keeps letter plus module number.
    EXPECT_EQ(request().substr(1, 3), "B01") << int(type);
    EXPECT_EQ(Reports().changed[0], 0);
    EXPECT_EQ(B().limits_module, 1);
    // The "B" goes unanswered; after its time-out the next request is "I01", and limits_owed stays
    // set.
    EXPECT_EQ(request().substr(1, 3), "I01") << "after the time-out";
    EXPECT_EQ(B().limits_owed, 1);
    if (away) {
      while (B().awaiting_answer) tick();
      EXPECT_EQ(B().limits_silent, 1);
      std::string next;
      for (int i = 0; i < 400 && next.find("I01") != 1; i++) next = request();
      ASSERT_EQ(next.find("I01"), 1u) << "polled again";
    }
    if (strip) {
      // Once the strip answers, "A01" is asked even with c = 1. The read-back slots 0..8 get the
      // flag: LIMITS_AFTER_SILENCE if away, LIMITS_B_PASSED_OVER otherwise. owed is cleared, and
      // after the next "I01" the line moves on to "I02".
      answer(Strip_I("01", 1));
      EXPECT_EQ(request().substr(1, 3), "A01") << "read back though it has no news";
      answer(Strip_A("01"));
      for (int k = 0; k < 9; k++) EXPECT_EQ(Reports().changed[k], flag) << k;
      EXPECT_EQ(B().limits_owed, 0);
      EXPECT_EQ(request().substr(1, 3), "I01");
      answer(Strip_I("01", 1));
      EXPECT_EQ(request().substr(1, 3), "I02") << "nothing owed: on to the next module";
    } else {
      answer(Module_I("01", 'Q'));
      EXPECT_EQ(Reports().changed[0], flag);
      EXPECT_EQ(B().limits_owed, 0);
    }
    EXPECT_EQ(B().limits_silent, 0);
    // Sent again and answered: nothing owed after the next time-out.
    shared_segment->limit_requests[0].changed[0] = 1;
    bus_work.limit_requests[0].changed[0] = 1;
    while (B().awaiting_answer) tick();
    EXPECT_EQ(request().substr(1, 3), "B01");
    answer(strip ? "b" : "a01" "000B008C00BE" "00");
    EXPECT_EQ(B().limits_module, 0);
    EXPECT_EQ(Reports().changed[0], strip ? 0 : LIMITS_REPORTED);
    request();
    ms_counter = ms_counter + 600;
    tick();
    EXPECT_EQ(B().limits_owed, 0) << int(type);
  }
  Reset();
  // Type 8 sends a bare "B" and never sets limits_module.
  S().unit_type = 8;
  C().handshake_command = BUS_CMD_FETCH;
  bus_work.limit_requests[0].changed[0] = 1;
  EXPECT_EQ(request(), Frame("B"));
  EXPECT_EQ(B().limits_module, 0);
}
