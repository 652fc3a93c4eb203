// The standard protocol: identification, values, outputs, jobs and builders.
#include "busd/std_protocol.h"

#include "bus_fixture.h"
#include "common/text_table.h"

class StdTest : public BusLineTest {
 protected:
  BusStatus& S() { return bus_work.bus_status[0]; }
  BusLine& B() { return Unitbus[0]; }
  void Evaluate(const std::string& body) {
    Answer_Is(0, Body(body));
    Std_Evaluate_Answer(0);
  }
  static std::string L_Answer(char type, const std::string& tail = "") {
    // Fields in order: type letter, version "12", a ten-character name, serial "ABCD", value count
    // "05", output count "03", unit state "01". The tail exercises each letter's length rule.
    return std::string("l") + type + "12" + "Unit Name1" + "ABCD" + "05" + "03" + "01" + tail;
  }
  void Set_Output_Count(uint8_t n) {
    // The builders read the output count from unit_status, not from the bus image.
    bus_work.unit_status[0].output_count = n;
  }
};

TEST(StdCodeTables, ListedEntriesAndOnesElsewhere) {
  int sensors = 0, outputs = 0;
  // 1 is the default entry. Exactly 40 sensor codes and 20 output codes differ from it.
  for (int i = 0; i < 256; i++) {
    sensors += Sensor_Code_Table[i] != 1;
    outputs += Output_Code_Table[i] != 1;
  }
  EXPECT_EQ(sensors, 40);
  EXPECT_EQ(outputs, 20);
  struct {
    int code, sensor, output;
  } cases[] = {{0x02, 2, 2}, {0x11, 4, 1}, {0x27, 33, 1}, {0x59, 23, 1}, {0x76, 15, 13}, {0xD8, 29, 1},
               {0xE2, 22, 1}, {0x77, 1, 10}, {0x94, 1, 23}, {0xC2, 1, 8}, {0xDF, 1, 17}, {0xFF, 1, 1}};
  for (auto& c : cases) {
    EXPECT_EQ(Sensor_Code_Table[c.code], c.sensor) << c.code;
    EXPECT_EQ(Output_Code_Table[c.code], c.output) << c.code;
  }
}

// Whatever type the bus reports, the defaults name the sensor (2000 + type) and
// the output (2200 + type) with a registered text.
TEST(StdCodeTables, EveryReportedTypeHasARegisteredName) {
  // Every byte code, listed or not, must lead to a name, so the default 1 must resolve as 2001 and
  // 2201 too.
  for (int code = 0; code < 256; code++) {
    EXPECT_NE(Find_Text_Use(2000 + Sensor_Code_Table[code]), nullptr) << "sensor code " << code;
    EXPECT_NE(Find_Text_Use(2200 + Output_Code_Table[code]), nullptr) << "output code " << code;
  }
}

TEST_F(StdTest, IdentificationLengthsAndRemaps) {
  struct {
    char letter;
    const char* tail;
    int type;      // -1: nothing stored
    char next;
  } cases[] = {
      {'A', "", 2, 'V'},    {'D', "", 5, 'V'},     {'T', "", 6, 'V'},     {'W', "", 11, 'L'},
      {'W', "x", 11, 'L'},  {'X', "x", 21, 'L'},   {'A', "x", -1, 'L'},   {'B', "xxxxxx", -1, 'L'},
  };
  // A Reset and the sentinels '?' and 99 show whether evaluation wrote anything. A, D and T take
  // no tail and go on with V. W is accepted with or without one extra character, and X needs
  // exactly one. A with a tail, and B with six extra characters, store nothing and go back to L.
  for (auto& c : cases) {
    Reset();
    B().next_letter = '?';
    S().unit_type = 99;
    Evaluate(L_Answer(c.letter, c.tail));
    EXPECT_EQ(B().next_letter, c.next) << c.letter << c.tail;
    EXPECT_EQ(B().awaiting_answer, 0);
    if (c.type < 0) {
      EXPECT_EQ(S().unit_type, 99) << c.letter << c.tail;
      EXPECT_EQ(B().identified, 0);
      continue;
    }
    EXPECT_EQ(S().unit_type, c.type) << c.letter << c.tail;
    EXPECT_EQ(S().version, 0x12);
    EXPECT_STREQ(S().name, "Unit Name1");
    EXPECT_EQ(S().serial, 0xABCD);
    EXPECT_EQ(S().value_count, 5);
    EXPECT_EQ(S().output_count, 3);
    EXPECT_EQ(S().unit_state, 1);
    EXPECT_EQ(S().received_parts, BUS_PART_IDENT);
    EXPECT_EQ(B().identified, 1);
  }
}

// The name reaches pages, exports and syslog: control and escape bytes, NUL
// and DEL among them, become blanks; everything else stays as the unit sent it.
TEST_F(StdTest, IdentificationNameControlBytesBecomeBlanks) {
  // Bytes below 0x20, NUL and 0x7F become blanks. 0x80 and 0xFF pass through, and format sequences
  // such as %n stay as plain text.
  struct {
    std::string sent, stored;
  } cases[] = {
      {std::string("\x01%n%s\x1b[2J.", 10), " %n%s [2J."},
      {std::string("ab\0cd\x7f\x1f\x80\xffz", 10), "ab cd  \x80\xffz"},
      {"Unit Name1", "Unit Name1"},
  };
  for (auto& c : cases) {
    Evaluate(std::string("lA12") + c.sent + "ABCD050301");
    EXPECT_EQ(std::string(S().name), c.stored);
    EXPECT_EQ(B().identified, 1);
  }
}

TEST_F(StdTest, ControllerIdentificationSetsOnlyTheType) {
  S().version = 7;
  S().serial = 42;
  // 'H' with a six-character tail sets type 15 only. Version, serial, parts and identified are
  // left as they were.
  Evaluate(L_Answer('H', "123456"));
  EXPECT_EQ(S().unit_type, 15);
  EXPECT_EQ(S().version, 7);
  EXPECT_EQ(S().serial, 42);
  EXPECT_EQ(S().received_parts, 0);
  EXPECT_EQ(B().identified, 0);
}

TEST_F(StdTest, StateThreeIdentificationsAreCounted) {
  std::string a = L_Answer('A');
  // The last character is the unit state. Changing "01" to "03" makes each evaluation add one to
  // the count.
  a[a.size() - 1] = '3';
  Evaluate(a);
  Evaluate(a);
  EXPECT_EQ(B().state3_count, 2);
}

TEST_F(StdTest, ModuleIdentificationRemap) {
  struct {
    char letter;
    int type;
  } cases[] = {{'T', 21}, {'N', 12}, {'J', 22}, {'K', 18}, {'M', 20}, {'O', 13},
               {'P', 8},  {'Q', 9},  {'R', 10}, {'S', 17}, {'A', 2},  {'W', 24}};
  for (auto& c : cases) {
    B().next_letter = 'x';
    // "i01" plus a letter picks the type but leaves the next request letter as it was.
    Evaluate(std::string("i01") + c.letter);
    EXPECT_EQ(S().unit_type, c.type) << c.letter;
    EXPECT_EQ(B().next_letter, 'x');
  }
}

TEST_F(StdTest, ValuesByKind) {
  // serial 1234, state 01, 6 values: code, kind, word
  std::string v = "v123401" "06" "11+0010" "13-0010" "15C0102" "17K0001" "19D0003" "21X0055";
  Evaluate(v);
  ASSERT_EQ(B().next_letter, 'P');
  EXPECT_EQ(S().serial, 0x1234);
  EXPECT_EQ(S().value_count, 6);
  int values[] = {16, -16, 0x102, 1, 1, 0};
  int types[] = {4, 5, 6, 7, 8, 13};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(S().value[i], values[i]) << i;
    EXPECT_EQ(S().sensor_type[i], types[i]) << i;
  }
  EXPECT_EQ(S().received_parts, BUS_PART_VALUES);
}

TEST_F(StdTest, WrongLengthsStoreNothingAndRepeat) {
  struct {
    std::string body;
    char next;
  } cases[] = {
      {"v123401" "02" "11+0010", 'V'},       // one value for two
      {"v123401" "FF", 'V'},                 // a bad count never matches
      {"p123401" "01" "02+00010002x", 'P'},  // one character too many
      {"l" "A12", 'L'},
  };
  for (auto& c : cases) {
    // Each round resets, so the serial, the parts and the handshake status must all stay 0.
    Reset();
    Evaluate(c.body);
    EXPECT_EQ(B().next_letter, c.next) << c.body;
    EXPECT_EQ(S().serial, 0) << c.body;
    EXPECT_EQ(S().received_parts, 0) << c.body;
    EXPECT_EQ(S().handshake_status, 0) << c.body;
  }
}

TEST_F(StdTest, WrongLengthMessageWithCharacterDebug) {
  debug_mask = DBG_CHARS;
  unit_debug_mask = 1;
  testing::internal::CaptureStdout();
  Evaluate("v123401" "02" "11+0010");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Wrong datalen (at pos 2): 18\n");
}

TEST_F(StdTest, OutputsAnswerTheFetch) {
  bus_work.bus_command[0].handshake_command = 2;
  // With command 2 pending, the outputs answer reports data ready and records 2 as the last
  // command. Each output has a code, a kind and two four-hex words. '-' 0005 gives -5, and 'D'
  // 0003 gives 1 with 0. 'X' keeps 0x102 and 0xFFFF. 0xC2 gets type 8 from the table.
  Evaluate("p0042" "01" "03" "71-00050007" "91D00030000" "C2X0102FFFF");
  EXPECT_EQ(S().handshake_status, BUS_STATUS_DATA_READY);
  EXPECT_EQ(B().last_command, 2);
  EXPECT_EQ(B().next_letter, 'V');
  EXPECT_EQ(S().output_count, 3);
  int values[] = {-5, 1, 0x102};
  int values2[] = {7, 0, 0xFFFF};
  int types[] = {4, 9, 8};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(S().output_value[i], values[i]);
    EXPECT_EQ(S().output_value2[i], values2[i]);
    EXPECT_EQ(S().output_type[i], types[i]);
  }
  EXPECT_EQ(S().received_parts, BUS_PART_OUTPUTS);
}

TEST_F(StdTest, UnitStateThreeClearsThePartsOnceAndIdentifiesAgain) {
  S().received_parts = 7;
  B().prev_unit_state = 1;
  // Going from state 1 to 3 clears the parts and asks for identification. While the previous state
  // is already 3, the parts are only added to, not cleared.
  Evaluate("p004203" "00");
  EXPECT_EQ(B().next_letter, 'L');
  EXPECT_EQ(S().received_parts, 0);
  S().received_parts = 3;
  Evaluate("p004203" "00");
  EXPECT_EQ(S().received_parts, 7);  // still in state 3: not cleared again
  EXPECT_EQ(B().prev_unit_state, 3);
}

TEST_F(StdTest, JobAnswersAndControlLetters) {
  struct {
    std::string body;
    int status;  // 0: unchanged
    char next;   // '=': unchanged
    int qel;     // QEL_Connect after, starting from 0
  } cases[] = {
      {"q123403", 6, 'L', 0}, {"k", 3, 'L', 0}, {"o", 4, '=', 0}, {"s", 5, '=', 0}, {"r", 6, '=', 0},
      {"C", 0, 'L', 1},       {"D", 0, 'L', 0}, {"c", 0, 'L', 0}, {"d", 0, 'L', 0}, {"L", 0, '=', 1},
      {"S", 0, '=', 1},       {"x", 0, 'L', 0}, {"Z", 0, 'L', 0},
  };
  // Each round starts with command 6, QEL_Connect 0 and next letter 'V'. Job answers q, k, o, s
  // and r set a status and record 6 as the last command. Control letters leave the status at 0 and
  // give 255. C, L and S set QEL_Connect. Every letter except o, s, r, L and S goes back to 'L'.
  for (auto& c : cases) {
    Reset();
    bus_work.bus_command[0].handshake_command = 6;
    B().QEL_Connect = 0;
    B().next_letter = 'V';
    Evaluate(c.body);
    EXPECT_EQ(S().handshake_status, c.status) << c.body;
    EXPECT_EQ(B().next_letter, c.next == '=' ? 'V' : c.next) << c.body;
    EXPECT_EQ(B().QEL_Connect, c.qel) << c.body;
    EXPECT_EQ(B().last_command, c.status ? 6 : 255) << c.body;
    EXPECT_EQ(B().awaiting_answer, 0) << c.body;
  }
  Evaluate("q123403");
  EXPECT_EQ(S().serial, 0x1234);
  EXPECT_EQ(S().unit_state, 3);
  B().QEL_Connect = 1;
  // C with QEL_Connect at 1 clears it again, so C flips the flag.
  Evaluate("C");
  EXPECT_EQ(B().QEL_Connect, 0);
}

TEST_F(StdTest, OutputRequestEncodings) {
  BusCommand& c = bus_work.bus_command[0];
  Set_Output_Count(5);
  // Flag 1 writes a sign and four hex digits: -5 goes out as "-7FFB" and 300 as "+012C". values2
  // keeps its low 16 bits, so 0x12345 gives 2345. Any other flag writes 'D'. Flag 2 with 3 gives
  // 0001 then 0000. Flag 0 gives zeros. Flag 9 gives 0000, then FFFF from -1.
  c.value_flags[0] = 1, c.values[0] = -5, c.values2[0] = 0x12;
  c.value_flags[1] = 1, c.values[1] = 300, c.values2[1] = 0x12345;
  c.value_flags[2] = 2, c.values[2] = 3;
  c.value_flags[3] = 0, c.values[3] = 77;
  c.value_flags[4] = 9, c.values[4] = -1, c.values2[4] = -1;
  int len = Std_Build_Command(0, 'O');
  EXPECT_EQ(Sent(), Frame("O05" "-7FFB0012" "+012C2345" "D00010000" "D00000000" "D0000FFFF"));
  // The length grows by nine per output: 2 + 2 + 45 + 3.
  EXPECT_EQ(len, 2 + 2 + 9 * 5 + 3);
  EXPECT_EQ(B().awaiting_answer, 1);
}

TEST_F(StdTest, OutputCountIsCappedAtForty) {
  Set_Output_Count(200);
  // 200 outputs are cut to 40, which goes out as hex "28".
  EXPECT_EQ(Std_Build_Command(0, 'O'), 2 + 2 + 9 * 40 + 3);
  std::string sent = Sent();
  EXPECT_EQ(sent.substr(2, 2), "28");
  Std_Build_Command(0, 'K');
  sent = Sent();
  // 'K' keeps the same cap: 40 item bytes at two hex digits each make 80 characters.
  EXPECT_EQ(sent.size(), 2u + 12 + 80 + 3);
}

TEST_F(StdTest, NameAndSummaryRequests) {
  BusCommand& c = bus_work.bus_command[0];
  // The ten name bytes go out raw, NULs included, followed by the count in hex.
  memcpy(c.name, "Rack 12\0\0\0", 10);
  Set_Output_Count(0);
  Std_Build_Command(0, 'K');
  EXPECT_EQ(Sent(), Frame(std::string("KRack 12\0\0\0", 11) + "00"));
  Set_Output_Count(2);
  c.item_bytes[0] = 0xA5;
  c.item_bytes[1] = 7;
  memcpy(c.name, "ABCDEFGHIJ", 10);
  Std_Build_Command(0, 'K');
  EXPECT_EQ(Sent(), Frame("KABCDEFGHIJ02A507"));
  // 'S' sends the summary's low four bits as one hex digit: 3 gives "3" and 0x1C gives "C".
  c.summary = 3;
  Std_Build_Command(0, 'S');
  c.summary = 0x1C;
  Std_Build_Command(0, 'S');
  // Sent returns everything sent since its last call, so both frames come back joined.
  EXPECT_EQ(Sent(), Frame("S3") + Frame("SC"));
  Std_Build_Command(0, 'L');
  EXPECT_EQ(Sent(), Frame("L"));
}
