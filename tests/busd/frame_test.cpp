// Frame writer, receiver and plain requests.
#include "busd/frame.h"

#include "bus_fixture.h"

using FrameTest = BusLineTest;

// A frame is STX, the body, the checksum as two upper-case hex digits, then ETX. For the single
// byte "V" (0x56) the checksum is "56", giving 02 56 35 36 03, and Frame_End returns the length 5.
TEST(FrameWriter, BareRequestIsLetterAndItsOwnCode) {
  uint8_t buf[16];
  FrameWriter w;
  Frame_Begin(w, buf, sizeof buf, 'V');
  ASSERT_EQ(Frame_End(w), 5);
  EXPECT_EQ(Hex_Bytes(std::string(reinterpret_cast<char*>(buf), 5)), "02 56 35 36 03");
}

// Each value keeps only its lowest digits: 0x1234567 in 4 digits is "4567", 0xABC in 2 is "BC",
// and 0x1F in 1 is "F". The compare skips STX and the letter at offsets 0 and 1.
TEST(FrameWriter, HexFieldsAreMaskedToTheirDigits) {
  uint8_t buf[32];
  FrameWriter w;
  Frame_Begin(w, buf, sizeof buf, 'X');
  Frame_Put_Hex(w, 0x1234567, 4);
  Frame_Put_Hex(w, 0xABC, 2);
  Frame_Put_Hex(w, 0x1F, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf) + 2, static_cast<size_t>(w.len - 2)), "4567BCF");
}

// With room for 8 bytes, STX, "O" and four bytes take 6, leaving less than the three that the
// checksum and ETX need, so Frame_End gives -1. Putting 10 bytes sets overflow; the 0xEE bytes
// from offset 8 show nothing was written past the given size.
TEST(FrameWriter, FrameThatDoesNotFitIsRefusedWithoutWritingPastTheBuffer) {
  uint8_t buf[12];
  memset(buf, 0xEE, sizeof buf);
  FrameWriter w;
  Frame_Begin(w, buf, 8, 'O');
  Frame_Put_Bytes(w, "ABCD", 4);  // 6 bytes: no room for checksum and ETX
  EXPECT_EQ(Frame_End(w), -1);
  Frame_Begin(w, buf, 8, 'O');
  Frame_Put_Bytes(w, "ABCDEFGHIJ", 10);
  EXPECT_TRUE(w.overflow);
  EXPECT_EQ(Frame_End(w), -1);
  for (int i = 8; i < 12; i++) EXPECT_EQ(buf[i], 0xEE);
}

// Bus_Write_Frame returns 0 for a frame marked as not fitting, prints a message and writes
// nothing, yet still stamps request_time with ms_counter.
TEST_F(FrameTest, RefusedFrameIsNotWrittenButTheLineWaits) {
  uint8_t small[8];
  FrameWriter w;
  Frame_Begin(w, small, sizeof small, 'O');
  Frame_Put_Bytes(w, "0123456789", 10);
  ms_counter = 40;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Bus_Write_Frame(0, w), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Befehl 'O' an ttyS5 zu lang, nicht gesendet\n");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Unitbus[0].awaiting_answer, 1);  // times out like an unanswered request
  EXPECT_EQ(Unitbus[0].request_time, 40u);
}

// Only the digits 0-9 and A-F are accepted. A lower-case letter, a letter past F, spaces or ':' in
// either place give 255.
TEST(HexToByte, DigitsAndBadDigits) {
  struct {
    const char* text;
    int value;
  } cases[] = {{"00", 0}, {"4B", 0x4B}, {"FF", 255}, {"a0", 255}, {"0g", 255}, {"G0", 255}, {"  ", 255}, {"9:", 255}};
  for (auto& c : cases) EXPECT_EQ(Hex_To_Byte(reinterpret_cast<const uint8_t*>(c.text)), c.value) << c.text;
}

// Hex_Digit_Value never reports an error. In these cases anything below '0' gives 0, ':' to '@'
// give 10, and anything past 'F', lower case included, gives 15.
TEST(HexDigitValue, LenientTable) {
  struct {
    char c;
    int value;
  } cases[] = {{' ', 0}, {'0', 0}, {'9', 9}, {':', 10}, {'@', 10}, {'A', 10}, {'F', 15}, {'G', 15}, {'a', 15}};
  for (auto& c : cases) EXPECT_EQ(Hex_Digit_Value(static_cast<uint8_t>(c.c)), c.value) << c.c;
}

TEST_F(FrameTest, PlainRequests) {
  // r_argument 3 becomes "02" in the Q frame sent for "R".
  bus_work.bus_command[0].r_argument = 3;
  struct {
    uint8_t letter;
    uint8_t module;
    const char* bytes;
    int r_pending;
  } cases[] = {
      {'V', 0, "02 56 35 36 03", 0},
      {'I', 1, "02 49 30 32 34 42 03", 0},
      {'A', 0, "02 41 30 31 34 30 03", 0},
      {'R', 0, "02 51 30 32 35 33 03", 1},  // "Q" with r_argument - 1
      {'Y', 0, "02 52 35 32 03", 0},         // bare "R"
      {'W', 0, "02 57 4C 30 30 31 42 03", 0},
  };
  // Module 1 makes "I" carry "02", one more than the module. r_pending is set to 7 before each
  // send so any change shows: "R" leaves 1, while "Y" and "V" leave 0.
  for (auto& c : cases) {
    Unitbus[0].module = c.module;
    r_pending[0] = 7;
    int len = Bus_Send_Request(0, c.letter);
    std::string sent = Sent();
    EXPECT_EQ(Hex_Bytes(sent), c.bytes) << c.letter;
    EXPECT_EQ(len, static_cast<int>(sent.size()));
    if (c.letter == 'R' || c.letter == 'Y' || c.letter == 'V') {
      EXPECT_EQ(r_pending[0], c.r_pending) << c.letter;
    }
  }
}

TEST_F(FrameTest, RequestRArgumentIsMaskedToAByte) {
  bus_work.bus_command[0].r_argument = 0;  // 0 - 1 must still be one byte
  // 0 - 1 is masked to 0xFF and sent as "FF".
  Bus_Send_Request(0, 'R');
  EXPECT_EQ(Sent(), Frame("QFF"));
}

// Each send clears the receive count and the timed_out, answer_complete and frame_ended flags. It
// also stamps request_time from ms_counter and sets awaiting_answer.
TEST_F(FrameTest, SendingArmsTheLine) {
  BusLine& b = Unitbus[0];
  b.rx_count = 9;
  b.timed_out = b.answer_complete = b.frame_ended = 1;
  ms_counter = 1234;
  Bus_Send_Request(0, 'V');
  EXPECT_EQ(b.rx_count, 0);
  EXPECT_EQ(b.request_time, 1234u);
  EXPECT_EQ(b.awaiting_answer, 1);
  EXPECT_EQ(b.timed_out + b.answer_complete + b.frame_ended, 0);
}

TEST_F(FrameTest, WirelessRequestsOfA32SensorUnit) {
  // Unit type 21 with a settings request pending for sensor 3; program_request goes first and
  // gives "WP".
  bus_work.bus_status[0].unit_type = 21;
  WirelessSensorTable& t = shared_segment->wireless_sensors[0];
  t.settings_request[3] = 1;
  t.reg20[3] = 200;
  t.reg21[3] = 300;
  t.reg22[3] = 40;
  t.reg23[3] = 50;
  for (int i = 0; i < 19; i++) t.two_bit[3][i] = 1;
  t.program_request = 1;
  Bus_Send_Request(0, 'W');
  EXPECT_EQ(Sent(), Frame("WP"));
  t.program_request = 0;
  // Without it the settings frame is sent: 46 body characters plus STX, two checksum digits and
  // ETX make 50. 200, 300, 40 and 50 appear as C8, 12C, 28 and 32 after A0 to A3. The 19 two-bit
  // values of 1 are packed four to a byte as 5555, 5555 and 0015.
  EXPECT_EQ(Bus_Send_Request(0, 'W'), 50);
  EXPECT_EQ(Sent(), Frame("WS03A000C8A1012CA20028A30032AB0015AA5555A95555"));
  t.settings_request[3] = 0;
  // With no settings request, the head of the pending slot queue is sent less one, so 5 goes out
  // as "04". The head is then popped, moving 9 to the front.
  wl_pending_slots[0][0] = 5;
  wl_pending_slots[0][1] = 9;
  Bus_Send_Request(0, 'W');
  EXPECT_EQ(Sent(), Frame("WL04"));
  EXPECT_EQ(wl_pending_slots[0][0], 9);
  Bus_Send_Request(0, 'W');
  Bus_Send_Request(0, 'W');
  EXPECT_EQ(Sent(), Frame("WL08") + Frame("WLFF"));  // an empty queue gives slot FF
}

// Feeds bytes and runs the receiver once.
class ReceiveTest : public BusLineTest {
 protected:
  // Puts the bytes on the line as if the unit had sent them, then runs the receiver once.
  void Feed(const std::string& bytes) {
    Unit_Sends(bytes);
    Bus_Receive(0);
  }
  std::string Received() {
    return std::string(reinterpret_cast<char*>(Unitbus[0].rx_buffer), Unitbus[0].rx_count);
  }
};

// A good frame sets answer_complete and frame_ended, takes the first body letter as Cmd and
// refills tries[0] to TRIES_FULL. It also keeps the body in rx_buffer and clears receiving.
TEST_F(ReceiveTest, GoodFrameCompletesAndRefillsTries) {
  BusLine& b = Unitbus[0];
  b.tries[0] = 3;
  Feed(Frame("v1234"));
  EXPECT_EQ(b.answer_complete, 1);
  EXPECT_EQ(b.frame_ended, 1);
  EXPECT_EQ(b.Cmd, 'v');
  EXPECT_EQ(b.tries[0], TRIES_FULL);
  EXPECT_EQ(Received(), Body("v1234"));
  EXPECT_EQ(b.receiving, 0);
}

// Answers "j" and "C" are complete but leave the try counter as it was.
TEST_F(ReceiveTest, AnswersJAndCDoNotRefillTries) {
  BusLine& b = Unitbus[0];
  for (const char* body : {"j", "C"}) {
    b.tries[0] = 3;
    b.answer_complete = 0;
    Feed(Frame(body));
    EXPECT_EQ(b.answer_complete, 1) << body;
    EXPECT_EQ(b.tries[0], 3) << body;
  }
}

TEST_F(ReceiveTest, BadChecksumEndsTheFrameWithoutAnAnswer) {
  BusLine& b = Unitbus[0];
  struct {
    const char* bytes;
  } cases[] = {{"\x02v12340\x03"}, {"\x02v12a3\x03"}, {"\x02vXYZzz\x03"}};
  // Wrong digits, a lower-case digit and non-hex checksum characters each end the frame without an
  // answer.
  for (auto& c : cases) {
    b.frame_ended = 0;
    Feed(c.bytes);
    EXPECT_EQ(b.answer_complete, 0) << c.bytes;
    EXPECT_EQ(b.frame_ended, 1) << c.bytes;
  }
}

// Hex_To_Byte gives 255 for a bad digit: a body whose XOR is 0xFF must still
// need the digits "FF".
TEST_F(ReceiveTest, ChecksumMustBeTwoHexDigits) {
  BusLine& b = Unitbus[0];
  // Hex_To_Byte would turn a bad digit into 255, which equals this body's XOR. So only a separate
  // digit check rejects "ZZ", "G0" and the high byte, and tries[0] is refilled only for "FF".
  const std::string body = "q123401\x8B";  // XOR 0xFF
  struct {
    const char* check;
    int complete;
  } cases[] = {{"ZZ", 0}, {"G0", 0}, {"\xFF" "B", 0}, {"FF", 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.check);
    b.tries[0] = 3;
    b.answer_complete = b.frame_ended = 0;
    Feed("\x02" + body + c.check + "\x03");
    EXPECT_EQ(b.answer_complete, c.complete);
    EXPECT_EQ(b.frame_ended, 1);
    EXPECT_EQ(b.tries[0], c.complete ? TRIES_FULL : 3);
  }
}

TEST_F(ReceiveTest, LowerCaseChecksumDigitsFail) {
  // The expected checksum of "vK" is 3D; the same digits in lower case are refused.
  ASSERT_EQ(Frame("vK"), "\x02vK3D\x03");
  Feed("\x02vK3d\x03");
  EXPECT_EQ(Unitbus[0].answer_complete, 0);
}

TEST_F(ReceiveTest, ShortFrameNeverCompletes) {
  BusLine& b = Unitbus[0];
  // None of these bodies holds a letter plus two checksum digits, so each frame ends without an
  // answer.
  for (const char* bytes : {"\x02\x03", "\x02v\x03", "\x02vv\x03"}) {
    b.frame_ended = 0;
    Feed(bytes);
    EXPECT_EQ(b.frame_ended, 1);
    EXPECT_EQ(b.answer_complete, 0);
  }
}

TEST_F(ReceiveTest, StxInsideAFrameRestartsIt) {
  // The second STX drops "v12" and starts over, so only "p7" is kept.
  Feed("\x02v12" + Frame("p7"));
  EXPECT_EQ(Unitbus[0].answer_complete, 1);
  EXPECT_EQ(Unitbus[0].Cmd, 'p');
  EXPECT_EQ(Received(), Body("p7"));
}

TEST_F(ReceiveTest, ForeignFrameIsDroppedAndSwitchesToModulePoll) {
  BusLine& b = Unitbus[0];
  for (const char* letter : {"A", "B", "I", "J"}) {
    b.QEL_Connect = 0;
    b.WEM_Connect = 1;
    b.frame_ended = 0;
    Feed(Frame(std::string(letter) + "01"));
    EXPECT_EQ(b.answer_complete, 0) << letter;
    EXPECT_EQ(b.frame_ended, 0) << letter;
    EXPECT_EQ(b.QEL_Connect, 1) << letter;
    EXPECT_EQ(b.WEM_Connect, 0) << letter;
    EXPECT_EQ(b.Bus, 0) << letter;
  }
  // The same letters later in a frame are payload.
  Feed(Frame("vAIBJ"));
  EXPECT_EQ(b.answer_complete, 1);
  EXPECT_EQ(Received(), Body("vAIBJ"));
}

TEST_F(ReceiveTest, BytesOutsideAFrameAreIgnored) {
  Feed("garbage" + Frame("q1"));
  EXPECT_EQ(Received(), Body("q1"));
}

TEST_F(ReceiveTest, OverLongFrameIsCutTo280Characters) {
  BusLine& b = Unitbus[0];
  // A 300-character body is cut to RX_KEEP characters followed by a zero. The checksum digits are
  // lost, so there is no answer.
  std::string body(300, '5');
  body[0] = 'v';
  Feed(Frame(body));
  EXPECT_EQ(b.rx_count, RX_KEEP);
  EXPECT_EQ(b.rx_buffer[RX_KEEP], 0);
  EXPECT_EQ(b.answer_complete, 0);  // the checksum digits were cut away
  // A frame that fits exactly with its checksum is still good.
  std::string fit(278, '1');
  // 278 body characters plus two checksum digits fill RX_KEEP exactly and still pass.
  fit[0] = 'v';
  Feed(Frame(fit));
  EXPECT_EQ(b.rx_count, RX_KEEP);
  EXPECT_EQ(b.answer_complete, 1);
}

TEST_F(ReceiveTest, ControllerLineLeavesModulePollWhenDrained) {
  // On a line with unit type 15 the receiver leaves module poll even when there is nothing to
  // read.
  bus_work.bus_status[0].unit_type = 15;
  Unitbus[0].QEL_Connect = 1;
  Bus_Receive(0);
  EXPECT_EQ(Unitbus[0].QEL_Connect, 0);
}

TEST_F(ReceiveTest, ChecksumErrorsAreCountedWithCharacterDebug) {
  // With DBG_CHARS a checksum error prints the received characters with the count, and
  // chksum_errors goes from 1 to 2.
  debug_mask = DBG_CHARS;
  chksum_errors[0] = 1;
  testing::internal::CaptureStdout();
  Feed("\x02v1200\x03");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Wrong chksum Empfangene Zeichen=6: 75 [Cnt=1]\n"), std::string::npos) << out;
  EXPECT_EQ(chksum_errors[0], 2);
}
