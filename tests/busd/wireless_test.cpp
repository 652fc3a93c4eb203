// Wireless units with 16 and 32 sensors: requests, the sensor answers, the
// register items, the detail answers, the settings handshake and the
// configuration file.
#include "busd/wireless.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bus_fixture.h"
#include "busd/download.h"
#include "busd/frame.h"
#include "busd/poll.h"
#include "busd/wl_config.h"
#include "tests/test_files.h"

namespace {

class WirelessTest : public BusLineTest {
 protected:
  BusStatus& S() { return bus_work.bus_status[0]; }
  BusLine& B() { return Unitbus[0]; }
  UnitValues& V() { return bus_work.unit_values[0]; }
  ExtUnitData& X() { return shared_segment->ext_unit_data[0]; }
  WirelessSensorTable& T() { return shared_segment->wireless_sensors[0]; }
  void Evaluate(const std::string& body) {
    Answer_Is(0, Body(body));
    // 32-sensor units have their own evaluator, so the answer is routed by the unit type set at
    // identification.
    if (S().unit_type == UNIT_TYPE_WIRELESS_32) Wl32_Evaluate_Answer(0);
    else Wl_Evaluate_Answer(0);
  }
  // "l" of 27 characters.
  void Identify(char letter, int sensors, int version = 0x20) {
    S().unit_type = letter == 'X' ? UNIT_TYPE_WIRELESS_32 : UNIT_TYPE_WIRELESS_16;
    char tail[32];
    // The sensor count goes out as two uppercase hex digits, so 32 becomes "20".
    snprintf(tail, sizeof tail, "ABCD%.2X0001x", sensors);
    char ver[4];
    snprintf(ver, sizeof ver, "%.2X", version);
    Evaluate(std::string("l") + letter + ver + "Base      " + tail);
  }
  // Type-21 "v" for sensor k: kind byte, sign and magnitude, flag, and the
  // register items of a cooling device.
  static std::string Sensor(int k, const char* kind, const char* value, char flag, const std::string& items = "") {
    char head[32];
    // The frame is "v#", the sensor number as two hex digits, a serial, "0120", then the kind and
    // a signed value. After that come "+0007", the flag and "12".
    snprintf(head, sizeof head, "v#%.2XABCD0120%s%s", k, kind, value);
    std::string s = std::string(head) + "+0007" + flag + "12";
    // Only kind F7 carries register items, which follow ".." and a hex length equal to the item
    // characters plus 4.
    if (std::string(kind) == "F7") {
      char n[4];
      snprintf(n, sizeof n, "%.2X", static_cast<unsigned>(items.size() + 4));
      s += std::string("..") + n + items;
    }
    return s;
  }
};

TEST(HexToLong, DigitsSignsAndRefusals) {
  const struct {
    const char* text;
    int digits;
    bool is_signed;
    int32_t value;
  } cases[] = {{"00ED", 4, true, 237},  {"FF13", 4, true, -237}, {"FF13", 4, false, 0xFF13},
               {"8000", 4, true, -32768}, {"7fff", 4, true, 32767}, {"FFFFFFFF", 8, true, -1},
               {"123456789", 9, false, 0}, {"12G4", 4, false, 0},   {"A", 1, true, -6}};
  // A signed read treats the top bit of the digit count as the sign, so "FF13" is -237 and the
  // single digit "A" is 10-16 = -6. More than 8 digits, or a non-hex character, gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(Hex_To_Long(reinterpret_cast<const uint8_t*>(c.text), c.digits, c.is_signed), c.value) << c.text;
}

TEST(WirelessCodes, ListedKindsAndNoSensorElsewhere) {
  int listed = 0;
  // Every kind byte not listed maps to 1, and 13 kinds map to something else.
  for (int i = 0; i < 256; i++) listed += Wireless_Code_Table[i] != 1;
  EXPECT_EQ(listed, 13);
  EXPECT_EQ(Wireless_Code_Table[0xF7], 108);
  EXPECT_EQ(Wireless_Code_Table[0x1F], 111);
  EXPECT_EQ(Wireless_Code_Table[0x22], 105);
}

TEST_F(WirelessTest, RequestsOfBothKinds) {
  // The control byte becomes a blank, and the NUL ends the name, which is padded to 10 with
  // blanks.
  memcpy(bus_work.bus_command[0].name, "Ba\x01se\0xyz", 10);
  for (int i = 0; i < 32; i++) bus_work.bus_command[0].item_bytes[i] = static_cast<uint8_t>(i);
  S().unit_type = UNIT_TYPE_WIRELESS_16;
  // The 16-sensor frame carries 32 characters of items and the 32-sensor frame carries 64. Each
  // adds 2, 10, 2 and 3 characters of framing and fields.
  EXPECT_EQ(Wl_Build_Command(0, 'K', nullptr), 2 + 10 + 2 + 32 + 3);
  EXPECT_EQ(Sent().substr(1, 13), "KBa se     10");
  S().unit_type = UNIT_TYPE_WIRELESS_32;
  EXPECT_EQ(Wl_Build_Command(0, 'K', nullptr), 2 + 10 + 2 + 64 + 3);
  Sent();
  // The summary value goes out after S as a single digit.
  bus_work.bus_command[0].summary = 3;
  Wl_Build_Command(0, 'S', nullptr);
  Wl_Build_Command(0, 'O', nullptr);
  // Sensor numbers 0 and 33 lie outside 1 to 32 and go out as 1. Sensor 32 goes out as hex "20".
  B().wl_sensor_no = 0;
  Wl_Build_Command(0, 'V', nullptr);
  B().wl_sensor_no = 32;
  Wl_Build_Command(0, 'V', nullptr);
  B().wl_sensor_no = 33;
  Wl_Build_Command(0, 'V', nullptr);
  // A W with text sends it unchanged and clears the download acknowledgement.
  wl_download[0].acknowledged = 1;
  Wl_Build_Command(0, 'W', "DLS");
  EXPECT_EQ(Sent(), Frame("S3") + Frame("O") + Frame("V#01") + Frame("V#20") + Frame("V#01") + Frame("WDLS"));
  EXPECT_EQ(wl_download[0].acknowledged, 0);
}

TEST_F(WirelessTest, IdentificationOfBothKinds) {
  const struct {
    char letter;
    int sensors;
    int type;
    char next;
  } cases[] = {{'W', 16, 11, 'V'}, {'W', 17, 11, 'Y'}, {'X', 32, 21, 'V'}, {'X', 31, 21, 'Y'}};
  for (const auto& c : cases) {
    Reset();
    download_done[0] = 1;
    // This is set to an old value so the check below shows that the answer's version replaces it.
    shared_segment->bus_status[0].version = 0x11;
    Identify(c.letter, c.sensors);
    EXPECT_EQ(S().unit_type, c.type);
    EXPECT_EQ(B().next_letter, c.next) << c.letter << c.sensors;
    EXPECT_EQ(B().identified, 1);
    EXPECT_STREQ(S().name, "Base      ");
    EXPECT_EQ(S().serial, 0xABCD);
    EXPECT_EQ(shared_segment->client_slots[SLOT_BUS].download_progress[0], 9);
    EXPECT_EQ(shared_segment->bus_status[0].version, 0x20) << "the new version goes with the report";
    EXPECT_EQ(download_done[0], 0);
  }
  Identify('W', 16);
  shared_segment->client_slots[SLOT_BUS].download_progress[0] = 0;
  Evaluate(std::string("lW20Base      ABCD10000001"));
  EXPECT_EQ(B().next_letter, 'L');
  EXPECT_EQ(shared_segment->client_slots[SLOT_BUS].download_progress[0], 0);
}

TEST_F(WirelessTest, SixteenSensorList) {
  Identify('W', 16);
  bus_work.unit_config[0].sensor_type[1] = 104;
  S().value[5] = 9;
  // A count of 0 clears the values, reports data ready and restarts the cycle.
  Evaluate("v1234010" "0");  // n = 0 is 11 characters
  EXPECT_EQ(S().value[5], 0);
  EXPECT_EQ(S().handshake_status, BUS_STATUS_DATA_READY);
  EXPECT_EQ(B().next_letter, 'V');
  // Slot 0: a temperature that wants details; slot 1: a configured contact; slot 2: flag 2.
  Evaluate(std::string("v123401" "03") + "31-0010xxxxx1AB" + "21D0001xxxxx0CD" + "99+0001xxxxx2EF");
  EXPECT_EQ(S().value[0], -16);
  EXPECT_EQ(S().sensor_type[0], 100);
  EXPECT_EQ(S().value[1], 1);
  EXPECT_EQ(S().sensor_type[2], 2);
  // After the flag, one hex digit each gives byte a and byte b: 'A' is 10 and 'F' is 15.
  EXPECT_EQ(S().slot_byte_a[0], 10);
  EXPECT_EQ(S().slot_byte_b[2], 15);
  EXPECT_EQ(S().unit_state, 3) << "slot 0 is not what is configured";
  // Flag 1 on slot 0 makes the next request a detail W for that slot.
  EXPECT_EQ(B().next_letter, 'W');
  EXPECT_EQ(B().wl_detail_slot, 0);
}

TEST_F(WirelessTest, DetailAnswersByVersionAndKind) {
  const struct {
    char kind;
    int version;
    const char* tail;  // after position 45
    int slot_limit;
  } cases[] = {{'W', 0x13, "7" "0102030405060708090A", 16},
               {'W', 0x14, "07" "0102030405060708090A", 16},
               {'X', 0x14, "0607" "0102030405060708090A", 32},
               {'X', 0x13, "7" "0102030405060708090A", 32}};
  for (const auto& c : cases) {
    Reset();
    Identify(c.kind, c.kind == 'X' ? 32 : 16, c.version);
    // Slot 3: identity 0x012345, version 0x21, value 0x11223344, words, bytes.
    std::string a = std::string("wl03") + "BEEF" + "01" + "xxxx" + "012345" + "21" + "11223344" + "xx" + "5555" +
                    "6666" + "03" + "04" + "05";
    // Byte a sits at 42. Byte d is one digit before version 0x14 and two from 0x14 on, and the
    // 32-sensor layout from 0x14 also has byte c at 46. Ten detail bytes 01 to 0A follow.
    if (c.kind == 'X' && c.version >= 0x14) a.replace(44, 2, "..");  // unused; byte c follows at 46
    a += c.tail;
    Evaluate(a);
    SCOPED_TRACE(a);
    EXPECT_EQ(V().slot_id[3], 0x012345);
    EXPECT_EQ(V().slot_version[3], 0x21);
    EXPECT_EQ(V().slot_value[3], 0x11223344);
    EXPECT_EQ(V().slot_word_a[3], 0x5555);
    EXPECT_EQ(V().slot_byte_a[3], 3);
    EXPECT_EQ(V().slot_byte_d[3], 7);
    EXPECT_EQ(V().slot_detail[3][9], 10);
    EXPECT_EQ(B().next_letter, 'V');
    // Slot hex 10 on a 16-sensor unit, or hex 20 on a 32-sensor unit, is past the table and stores
    // nothing.
    a[2] = c.slot_limit == 16 ? '1' : '2';
    a[3] = '0';
    V().slot_id[0] = 0;
    Evaluate(a);
    EXPECT_EQ(V().slot_id[0], 0);
    B().next_letter = 'W';
    // A detail answer one character longer still sends the line back to the sensor cycle.
    Evaluate(a + "0");
    EXPECT_EQ(B().next_letter, 'V');
  }
}

TEST_F(WirelessTest, OnlyTheAwaitedDownloadAnswerAcknowledges) {
  Identify('X', 32);
  B().next_letter = 'W';
  wl_download[0].acknowledged = 0;
  wl_download[0].awaited = 'd';
  Evaluate("wdls");  // late, from a resent start command
  EXPECT_EQ(wl_download[0].acknowledged, 0);
  // Only the "wdl" answer whose letter matches awaited sets acknowledged, and the line stays on W.
  Evaluate("wdld0001");
  EXPECT_EQ(wl_download[0].acknowledged, 1);
  EXPECT_EQ(B().next_letter, 'W');
}

TEST_F(WirelessTest, SensorCycleOfThirtyTwo) {
  Identify('X', 32);
  // Every slot is configured as type 1 except slot 4 as 100. Kind 31 on sensor 5 matches that, and
  // flag 1 on sensor 7 queues it for details.
  memset(bus_work.unit_config[0].sensor_type, 1, sizeof bus_work.unit_config[0].sensor_type);
  bus_work.unit_config[0].sensor_type[4] = 100;
  for (int k = 1; k <= 32; k++) {
    EXPECT_EQ(B().next_letter, 'V');
    Wl_Build_Command(0, 'V', nullptr);
    Sent();
    Evaluate(Sensor(k, k == 5 ? "31" : "00", "+0010", k == 7 ? '1' : '9'));
    ASSERT_EQ(S().handshake_status, BUS_STATUS_DATA_READY);
  }
  // The value "+0010" is hex, so 16.
  EXPECT_EQ(S().value[4], 16);
  EXPECT_EQ(S().sensor_type[4], 100);
  EXPECT_EQ(S().sensor_type[5], 1);
  EXPECT_EQ(wl_pending_slots[0][0], 7);
  EXPECT_EQ(B().next_letter, 'W');
  EXPECT_EQ(S().unit_state, 1);
  EXPECT_EQ(S().received_parts & 6, 6);
  // The sensor number runs past 32 to 33, and the next V request wraps to sensor 1.
  EXPECT_EQ(B().wl_sensor_no, 33);
  Wl_Build_Command(0, 'V', nullptr);
  EXPECT_EQ(Sent(), Frame("V#01"));
  // Sensor 5 answered as 6: asked again, nothing changes.
  B().wl_sensor_no = 5;
  Evaluate(Sensor(6, "31", "+0099", '9'));
  EXPECT_EQ(S().value[4], 16);
  EXPECT_EQ(B().wl_sensor_no, 5);
  EXPECT_EQ(B().next_letter, 'V');
  // A sensor of another type than configured marks the cycle: state 3 at its end.
  B().wl_sensor_no = 1;
  Evaluate(Sensor(1, "21", "+0001", '9'));
  B().wl_sensor_no = 32;
  Evaluate(Sensor(32, "00", "+0001", '9'));
  EXPECT_EQ(S().unit_state, 3);
}

TEST_F(WirelessTest, RegisterItemsOfACoolingDevice) {
  Identify('X', 32);
  const struct {
    const char* value;
    int32_t bus;
  } rounding[] = {{"00ED", 24}, {"00EC", 24}, {"00EB", 23}, {"FF13", -23}};
  for (const auto& c : rounding) {
    B().wl_sensor_no = 3;
    // Besides item 27, items 38 and 39 write the low and high 16 bits of status_word1.
    Evaluate(Sensor(3, "F7", "+0000", '9', std::string("27") + c.value + "38800039ABCD"));
    EXPECT_EQ(S().value[2], c.bus) << c.value;
    EXPECT_EQ(X().reg27[2], Hex_To_Long(reinterpret_cast<const uint8_t*>(c.value), 4, true));
  }
  EXPECT_EQ(S().sensor_type[2], 108);
  EXPECT_EQ(X().status_word1[2], 0xABCD8000u) << "the high half keeps its own bits";
  // The 7 comes from the "+0007" the helper puts in every sensor answer.
  EXPECT_EQ(X().second_value[2], 7);
  B().wl_sensor_no = 3;
  // Items 20 and 21 hold tenths, so 0xFF9C = -100 gives -10 and 0x0258 = 600 gives 60. Item 29
  // packs two-bit fields from the low bits up, so E4 = 11 10 01 00 fills fields 0 to 3 with 0, 1,
  // 2, 3. Items 3A and 3B fill status_word2.
  Evaluate(Sensor(3, "F7", "+0000", '9',
                  "20FF9C" "210258" "2BFFFF" "29E4E4" "3A0001" "3BFFFF" "280005" "FF0000" "240009"));
  EXPECT_EQ(X().reg20[2], -10);
  EXPECT_EQ(X().reg21[2], 60);
  EXPECT_EQ(X().two_bit[2][16], 3);
  EXPECT_EQ(X().two_bit[2][18], 3);
  EXPECT_EQ(X().two_bit[2][19], 0);
  EXPECT_EQ(X().two_bit[2][0], 0);
  EXPECT_EQ(X().two_bit[2][1], 1);
  EXPECT_EQ(X().two_bit[2][2], 2);
  EXPECT_EQ(X().two_bit[2][3], 3);
  EXPECT_EQ(X().status_word2[2], 0xFFFF0001u);
  EXPECT_EQ(X().reg28[2], 5);
  EXPECT_EQ(X().reg24[2], 0) << "items after code FF are not read";
  // 16 characters of items: two of them.
  B().wl_sensor_no = 4;
  Evaluate(Sensor(4, "F7", "+0000", '9', "250001" "260002"));
  EXPECT_EQ(X().reg25[3], 1);
  EXPECT_EQ(X().reg26[3], 2);
}

// A device's answer that predates a page's change: the settings the page
// changed stay as the page wrote them until they went out; what the device
// measures is taken all the same.
TEST_F(WirelessTest, AnswerBeforeTheSendKeepsThePagesSettings) {
  Identify('X', 32);
  X().reg20[2] = 55, X().two_bit[2][0] = 2;
  T().settings_request[2] = 1;
  B().wl_sensor_no = 3;
  // While a settings request is pending, the items the page sets (20 and 29) are not stored, but
  // measured item 25 is.
  Evaluate(Sensor(3, "F7", "+0000", '9', "2000C8" "290000" "250003"));
  EXPECT_EQ(X().reg20[2], 55);
  EXPECT_EQ(X().two_bit[2][0], 2);
  EXPECT_EQ(X().reg25[2], 3);
  T().settings_request[2] = 0;  // sent and confirmed
  B().wl_sensor_no = 3;
  Evaluate(Sensor(3, "F7", "+0000", '9', "2000C8" "290000" "250003"));
  // 0x00C8 is 200, stored as 20.
  EXPECT_EQ(X().reg20[2], 20);
  EXPECT_EQ(X().two_bit[2][0], 0);
}

TEST_F(WirelessTest, QueueAndRequests) {
  // Slots 0 and 33 are not queued, and the queue holds 1 to 32 in arrival order.
  for (int s = 0; s < 40; s++) Wl_Queue_Slot(0, static_cast<uint8_t>(s % 34));
  EXPECT_EQ(wl_pending_slots[0][0], 1);
  EXPECT_EQ(wl_pending_slots[0][31], 32);
  EXPECT_EQ(Wl_Find_Request(0), -1);
  T().settings_request[9] = 2;
  T().settings_request[4] = 1;
  EXPECT_EQ(Wl_Find_Request(0), 4);
  EXPECT_EQ(Wl_Find_Request(7), -1);
}

// "w s" clears the slot that went out, only while the page did not change it again.
TEST_F(WirelessTest, SettingsHandshake) {
  Identify('X', 32);
  T().settings_request[3] = 1;
  T().reg20[3] = 200, T().reg21[3] = 300, T().reg22[3] = 40, T().reg23[3] = 50;
  for (int i = 0; i < 19; i++) T().two_bit[3][i] = 1;
  B().next_letter = 'W';
  // 19 two-bit fields of 1 go out under AB, AA and A9 as 0015, 5555 and 5555, so AB holds the
  // three fields past 16.
  EXPECT_EQ(Bus_Send_Request(0, 'W'), 50);
  EXPECT_EQ(Sent(), Frame("WS03A000C8A1012CA20028A30032AB0015AA5555A95555"));
  T().settings_request[3] = 2;  // the page changed a value meanwhile
  Evaluate("ws03");
  EXPECT_EQ(T().settings_request[3], 2);
  EXPECT_EQ(B().next_letter, 'W');
  Bus_Send_Request(0, 'W');
  Sent();
  Evaluate("ws20");  // no slot 32
  // The confirmation after the second send finds the request unchanged and clears it.
  Evaluate("ws03");
  EXPECT_EQ(T().settings_request[3], 0);
  Bus_Send_Request(0, 'W');
  // With no settings pending, W asks for the list with "WLFF". Its answer returns the line to the
  // sensor cycle.
  EXPECT_EQ(Sent(), Frame("WLFF"));
  Evaluate(std::string("wlFF") + std::string(66, '0'));
  EXPECT_EQ(B().next_letter, 'V');
  T().program_request = 1;
  // A "wp" answer clears the program request.
  Evaluate("wp");
  EXPECT_EQ(T().program_request, 0);
}

TEST_F(WirelessTest, HandshakeAnswers) {
  const struct {
    char kind;
    uint8_t r_pending_value;
    const char* answer;
    uint8_t status;
  } cases[] = {{'W', 1, "q12340200", 7}, {'W', 0, "q12340200", 6}, {'X', 1, "q12340200", 7},
               {'W', 0, "r", 6},         {'X', 0, "r", 2},          {'W', 0, "k", 3},
               {'X', 0, "o", 4},         {'X', 0, "s", 5}};
  for (const auto& c : cases) {
    Reset();
    Identify(c.kind, c.kind == 'X' ? 32 : 16);
    // A q answer reports 7 only while r_pending is set, and 6 otherwise. An "r" answer reports 6
    // on a 16-sensor unit and 2 on a 32-sensor unit.
    r_pending[0] = c.r_pending_value;
    Evaluate(c.answer);
    EXPECT_EQ(S().handshake_status, c.status) << c.kind << c.answer;
  }
  // "C" marks the connection, and "d" clears it and sends the line back to 'L'.
  Evaluate("C");
  EXPECT_EQ(B().QEL_Connect, 1);
  Evaluate("d");
  EXPECT_EQ(B().QEL_Connect, 0);
  EXPECT_EQ(B().next_letter, 'L');
}

TEST_F(WirelessTest, ResetForgetsAllThirtyTwoSlots) {
  V().slot_id[31] = 5;
  V().slot_value[20] = 6;
  // The reset clears the detail values up to the last of the 32 slots.
  Bus_Unit_Reset(0);
  EXPECT_EQ(V().slot_id[31], 0);
  EXPECT_EQ(V().slot_value[20], 0);
}

class WirelessFile : public BusLineTest {
 protected:
  void SetUp() override {
    BusLineTest::SetUp();
    // 255 selects no unit, so keys before the first section are dropped.
    wl_config_unit = 255;
    // Test programs run side by side outside a board: a file of its own.
    path_ = testing::TempDir() + "wireless-" + std::to_string(getpid()) + ".nrv";
  }
  // Writes the text to the test's file and parses it, expecting success.
  void Read(const std::string& text) {
    FILE* f = fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
    EXPECT_TRUE(Wl_Config_Read(path_.c_str()));
  }
  std::string path_;
};

TEST_F(WirelessFile, SectionsSlotsAndValues) {
  // "[UnitN]" selects Unitbus[N-1], and key number n writes index n-1. 300 keeps its low 8 bits, a
  // CRLF line end is accepted, NC maps to 'i' and NOx to 'h', while the unknown type XX leaves 0.
  Read("MeasCycle3=12\n[Unit2]\nMeasCycle3=12\nLiveCheck16=300\r\nSensorType16=NC\nSensorType17=NC\n"
       "SensorType5=XX\nSensorType1=NOx\nMeasCycle0=1\n# [Unit1]\n; x\n");
  EXPECT_EQ(Unitbus[0].meas_cycle[2], 0);
  EXPECT_EQ(Unitbus[1].meas_cycle[2], 12);
  EXPECT_EQ(Unitbus[1].live_check[15], 300 & 0xFF);
  EXPECT_EQ(Unitbus[1].contact_type[15], 'i');
  EXPECT_EQ(Unitbus[1].contact_type[4], 0);
  EXPECT_EQ(Unitbus[1].contact_type[0], 'h');
  // [Unit5] selects nothing, and that carries into the next read.
  Read("[Unit5]\nMeasCycle1=7\n");
  // The key before the section is dropped while no unit is selected. [Unit1] then gives unit 0 the
  // value 8, and the selection stays 0 afterwards.
  Read("MeasCycle1=7\n[Unit1]\nMeasCycle1=8\n");
  EXPECT_EQ(Unitbus[0].meas_cycle[0], 8);
  EXPECT_EQ(wl_config_unit, 0);
  // A deleted file keeps what was read.
  remove(path_.c_str());
  // A missing file returns false.
  EXPECT_FALSE(Wl_Config_Read(path_.c_str()));
  EXPECT_EQ(Unitbus[0].meas_cycle[0], 8);
}

// Numbers are read as a decimal conversion reads them: blanks before them
// and a sign count; the low 8 bits are kept.
TEST_F(WirelessFile, BlanksAndSigns) {
  struct {
    const char* line;
    int slot;
    uint8_t value;
  } cases[] = {
      {"MeasCycle3 = 12", 2, 12}, {"MeasCycle 7=9", 6, 9},   {"MeasCycle5=-1", 4, 255},
      {"MeasCycle6=+20", 5, 20},   {"MeasCycle8=  33x", 7, 33}, {"MeasCycle9=-", 8, 0},
      {"MeasCycle10= ", 9, 0},     {"MeasCycle -2=4", -1, 0},  {"MeasCycle11=- 5", 10, 0},
  };
  for (const auto& c : cases) {
    memset(Unitbus[1].meas_cycle, 0, sizeof Unitbus[1].meas_cycle);
    Read(std::string("[Unit2]\n") + c.line + "\n");
    for (int slot = 0; slot < 16; slot++)
      EXPECT_EQ(Unitbus[1].meas_cycle[slot], slot == c.slot ? c.value : 0) << c.line << " slot " << slot + 1;
  }
  Read("[Unit2]\nLiveCheck 16 = -2\n");
  // -2 keeps its low 8 bits, giving 254.
  EXPECT_EQ(Unitbus[1].live_check[15], 254);
}

TEST_F(WirelessFile, LongFilesAndLongLines) {
  std::string text = "[Unit3]\n";
  for (int i = 2; i <= 150; i++) text += "LiveCheck" + std::to_string(i % 16 + 1) + "=" + std::to_string(i) + "\n";
  Read(text);
  // Reading stops after the 99th line, so slot 4 keeps the 84 written at i = 84, since i = 100 is
  // never read.
  EXPECT_EQ(Unitbus[2].live_check[99 % 16], 99) << "line 99 is the last one read";
  EXPECT_EQ(Unitbus[2].live_check[100 % 16], 84);
  // A line of 70 characters is read as two; the key and value keep 24 each.
  Read("[Unit4]\nMeasCycle2=" + std::string(52, '9') + "MeasCycle4=5\nLiveCheck99999999999999999999=1\n");
  EXPECT_EQ(Unitbus[3].meas_cycle[1], 0) << "a value of 24 nines is not a number that fits";
  // The overlong key of 29 characters changes nothing the test checks.
  EXPECT_EQ(Unitbus[3].meas_cycle[3], 5);
}

TEST_F(WirelessFile, FirstReadAfter500TicksThenEvery1501) {
  Wl_Download_Init();
  // The countdown falls by one each tick. The tick after it reaches 0 reads the file and reloads
  // 1500, so reads come 1501 ticks apart.
  EXPECT_EQ(wl_config_countdown, 500);
  for (int i = 0; i < 500; i++) Wl_Config_Tick();
  EXPECT_EQ(wl_config_countdown, 0);
  Wl_Config_Tick();  // the read
  EXPECT_EQ(wl_config_countdown, 1500);
}

}  // namespace
