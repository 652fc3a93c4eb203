// The board simulator as the system's programs and the people at the board
// meet it: devices with the drivers' behaviour, the syslog receiver and the
// boardsim commands.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <iterator>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include "board/board.h"
#include "board/board_sim_state.h"

namespace {

// Stderr is merged into the output; pclose gives a raw wait status, so an exit code of 2 is
// appended as "[status 512]".
std::string Run_Boardsim(const std::string& args) {
  std::string out;
  FILE* p = popen((std::string(BOARDSIM_BIN) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  if (status != 0) out += "[status " + std::to_string(status) + "]";
  return out;
}

// A 500-microsecond select, so a pending change shows at once and a quiet device answers false
// without blocking the case.
bool Readable(int fd) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  struct timeval wait = {0, 500};
  return select(fd + 1, &set, nullptr, nullptr, &wait) == 1;
}

// Each case starts from the board as the simulator starts it, with no
// syslog line kept yet.
class Boardsim : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = Sim_State();
    ASSERT_NE(sim, nullptr);
    Sim_State_Fresh(sim);
    // Emptying the syslog file means a line found later was written by this case.
    ASSERT_EQ(truncate(SIM_SYSLOG_PATH, 0), 0);
  }
  SimState* sim = nullptr;
};

class Boardsim_Devices : public Boardsim {
 protected:
  void SetUp() override {
    Boardsim::SetUp();
    // Every slot is set to -1 before any open, so if an ASSERT stops the loop early, TearDown
    // closes only the descriptors that were opened.
    for (int d = 0; d < SIM_DEVICE_COUNT; d++) fd[d] = -1;
    for (int d = 0; d < SIM_DEVICE_COUNT; d++) {
      // The undervoltage input is opened read-only and every other device read-write.
      fd[d] = open(sim_devices[d].path, d == SIM_VCC24VLO ? O_RDONLY : O_RDWR);
      ASSERT_GE(fd[d], 0) << sim_devices[d].path;
    }
    // A read takes the changes an earlier case left on the inputs.
    uint8_t v;
    // These reads take the changes left by earlier cases, so each case starts with neither input
    // readable.
    ASSERT_EQ(Board_Panel_Read(fd[SIM_ALARM], &v), 1);
    ASSERT_EQ(Board_Undervoltage_Read(fd[SIM_VCC24VLO], &v), 1);
  }
  void TearDown() override {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  int fd[SIM_DEVICE_COUNT];
};

TEST_F(Boardsim_Devices, InputsAreReadableOnlyAfterAChangeAndReadAtOnce) {
  uint8_t v = 0xFF;
  EXPECT_FALSE(Readable(fd[SIM_ALARM]));
  // A read with no change still returns one byte at once, here the idle value 0.
  EXPECT_EQ(Board_Panel_Read(fd[SIM_ALARM], &v), 1) << "a read with nothing changed still answers";
  EXPECT_EQ(v, 0);

  EXPECT_EQ(Run_Boardsim("key press"), "");
  EXPECT_TRUE(Readable(fd[SIM_ALARM]));
  EXPECT_EQ(Board_Panel_Read(fd[SIM_ALARM], &v), 1);
  // Key press sets bit 0x08; the bit stays while the key is held, but readability ends with the
  // first read.
  EXPECT_EQ(v, 0x08);
  EXPECT_FALSE(Readable(fd[SIM_ALARM])) << "the read took the change";
  EXPECT_EQ(Board_Panel_Read(fd[SIM_ALARM], &v), 1);
  EXPECT_EQ(v, 0x08) << "the key is still held";

  EXPECT_FALSE(Readable(fd[SIM_VCC24VLO]));
  EXPECT_EQ(Run_Boardsim("undervoltage 1"), "");
  EXPECT_TRUE(Readable(fd[SIM_VCC24VLO]));
  EXPECT_EQ(Board_Undervoltage_Read(fd[SIM_VCC24VLO], &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(Readable(fd[SIM_VCC24VLO]));
  // Only the changed input becomes readable: the undervoltage change leaves the panel quiet.
  EXPECT_FALSE(Readable(fd[SIM_ALARM])) << "the inputs do not mix";
}

TEST_F(Boardsim_Devices, DualLedIsOneRegisterForTheFrontAndTheLines) {
  // nrv_main switches colour 0x200 on; unitbus clears its 8 bits and sets its word.
  EXPECT_EQ(Board_Led_Bits_Off(fd[SIM_DUALLED], 0x300), 0);
  EXPECT_EQ(Board_Led_Bits_On(fd[SIM_DUALLED], 0x200), 0);
  EXPECT_EQ(Board_Led_Bits_Off(fd[SIM_DUALLED], 255), 0);
  EXPECT_EQ(Board_Led_Bits_On(fd[SIM_DUALLED], 0x41), 0);
  EXPECT_EQ(Run_Boardsim("read led"), "0x0241\n");
  EXPECT_EQ(Run_Boardsim("read front"), "0x200\n");
  EXPECT_EQ(Run_Boardsim("read lines"), "0x41\n");
  EXPECT_EQ(Board_Led_Bits_Off(fd[SIM_DUALLED], 0x300), 0);
  EXPECT_EQ(Run_Boardsim("read led"), "0x0041\n");
}

TEST_F(Boardsim_Devices, Rs485WordTogglesTheLineBitsWrittenToIt) {
  uint16_t word = 0xFFFF;
  EXPECT_EQ(Board_Rs485_Read(fd[SIM_RS485], &word), 2);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(Board_Rs485_Write(fd[SIM_RS485], 0x0FFF), 2);
  EXPECT_EQ(Board_Rs485_Read(fd[SIM_RS485], &word), 2);
  // The low byte is not kept and the high bits toggle: 0 ^ 0x0F00 = 0x0F00, and then 0x0F00 ^
  // 0x0400 = 0x0B00.
  EXPECT_EQ(word, 0x0F00);
  EXPECT_EQ(Board_Rs485_Write(fd[SIM_RS485], 0x04FF), 2);
  EXPECT_EQ(Run_Boardsim("read rs485"), "0x0B00\n");
}

TEST_F(Boardsim_Devices, BuzzerAndRelayShowWhatWasAsked) {
  EXPECT_EQ(Board_Buzzer_Tone(fd[SIM_BUZZER], 512), 0);
  EXPECT_EQ(Board_Buzzer_Length(fd[SIM_BUZZER], 50), 0);
  EXPECT_EQ(Board_Buzzer_Once(fd[SIM_BUZZER]), 0);
  // Tone and length are kept; only once adds a sound, and repeat and off change the mode while the
  // count stays at 1.
  EXPECT_EQ(Run_Boardsim("read buzzer"), "tone 512 length 50 mode once sounds 1\n");
  EXPECT_EQ(Board_Buzzer_Repeat(fd[SIM_BUZZER]), 0);
  EXPECT_EQ(Run_Boardsim("read buzzer"), "tone 512 length 50 mode repeat sounds 1\n");
  EXPECT_EQ(Board_Buzzer_Off(fd[SIM_BUZZER]), 0);
  EXPECT_EQ(Run_Boardsim("read buzzer"), "tone 512 length 50 mode off sounds 1\n");
  // The relay is driven through the alarm device, where 4 reads back as on and 0 as off.
  EXPECT_EQ(Board_Relay_Write(fd[SIM_ALARM], 4), 1);
  EXPECT_EQ(Run_Boardsim("read relay"), "on\n");
  EXPECT_EQ(Board_Relay_Write(fd[SIM_ALARM], 0), 1);
  EXPECT_EQ(Run_Boardsim("read relay"), "off\n");
}

TEST_F(Boardsim_Devices, RequestOnAnotherDeviceIsRefused) {
  errno = 0;
  EXPECT_EQ(Board_Led_Bits_On(fd[SIM_BUZZER], 0x100), -1);
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_EQ(Board_Buzzer_Once(fd[SIM_DUALLED]), -1);
  EXPECT_EQ(Board_Led_Bits_On(-1, 0x100), -1);
  EXPECT_EQ(errno, EBADF);
  int other = open("/dev/null", O_RDWR);
  uint8_t v;
  EXPECT_EQ(Board_Panel_Read(other, &v), -1);
  EXPECT_EQ(errno, ENOTTY);
  close(other);
  // The refused requests left the LED register and buzzer at their starting values.
  EXPECT_EQ(Run_Boardsim("read led"), "0x0000\n");
  EXPECT_EQ(Run_Boardsim("read buzzer"), "tone 0 length 0 mode off sounds 0\n");
}

// An 8-bit sum that wraps: for the default answer, 65 + 240 + 120 + 50 + 8 = 483, stored as 227.
uint8_t Sum(const uint8_t* b, int n) {
  uint8_t s = 0;
  for (int i = 0; i < n; i++) s = static_cast<uint8_t>(s + b[i]);
  return s;
}

TEST_F(Boardsim_Devices, SupplyUnitsAnswerOnTheI2cBus) {
  const uint8_t poll = 'U';
  uint8_t in[6] = {};
  // A poll byte 'U' sent to 0x34 (unit 1) gets six bytes back: 'A', three values, a flags byte and
  // their sum.
  ASSERT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x34, &poll, 1, in, 6), 0);
  const uint8_t expected[6] = {'A', 240, 120, 50, 0x08, static_cast<uint8_t>('A' + 240 + 120 + 50 + 0x08)};
  EXPECT_EQ(memcmp(in, expected, 6), 0);

  EXPECT_EQ(Run_Boardsim("supply 2 231 118 49 ack"), "");
  ASSERT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, &poll, 1, in, 6), 0);
  EXPECT_EQ(in[1], 231);
  // Ack adds 0x40 to the unit's 0x08; invalid then removes 0x08, and badsum makes the last byte
  // one more than the real sum.
  EXPECT_EQ(in[4], 0x48);
  EXPECT_EQ(Run_Boardsim("supply 2 invalid badsum"), "");
  ASSERT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, &poll, 1, in, 6), 0);
  EXPECT_EQ(in[4], 0x40);
  EXPECT_EQ(in[5], static_cast<uint8_t>(Sum(in, 5) + 1));

  EXPECT_EQ(Run_Boardsim("supply 1 absent"), "");
  errno = 0;
  EXPECT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x34, &poll, 1, in, 6), -1);
  EXPECT_EQ(errno, ENXIO);
  EXPECT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x50, &poll, 1, in, 6), -1);
  EXPECT_EQ(errno, ENXIO);

  // Indicator frame: "S", four bytes, 0, address x 2, sum.
  uint8_t frame[8] = {'S', 7, 3, 1, 0, 0, 0x35 * 2, 0};
  frame[7] = Sum(frame, 7);
  EXPECT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, frame, 8, nullptr, 0), 0);
  // With the sum no longer matching, the unit refuses the frame with EIO.
  frame[7]++;
  frame[1] = 1;
  EXPECT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, frame, 8, nullptr, 0), -1);
  EXPECT_EQ(errno, EIO);
  // A unit that refuses indicator frames counts them; one with a bad head
  // answers with a correct sum.
  frame[1] = 7;
  frame[7] = Sum(frame, 7);
  EXPECT_EQ(Run_Boardsim("supply 2 nowrite goodsum badhead"), "");
  EXPECT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, frame, 8, nullptr, 0), -1);
  ASSERT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, &poll, 1, in, 6), 0);
  EXPECT_NE(in[0], 'A');
  EXPECT_EQ(in[5], Sum(in, 5));
  // Polls 3 are the answers at the three poll reads; writes 1 is the accepted frame, refused 1 the
  // nowrite frame, and the bad-sum frame counts in neither; the indicators are those of the
  // accepted frame.
  EXPECT_EQ(Run_Boardsim("read supply 2"), "present 231 118 49 flags 0x40 indicators 7 3 1 0 polls 3 writes 1 refused 1\n");
  EXPECT_EQ(Run_Boardsim("supply 2 write goodhead"), "");
  EXPECT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, frame, 8, nullptr, 0), 0);
  ASSERT_EQ(Board_I2c_Write_Read(fd[SIM_I2C], 0x35, &poll, 1, in, 6), 0);
  EXPECT_EQ(in[0], 'A');
}

TEST_F(Boardsim, SyslogMessagesAreKeptForTests) {
  openlog("NRV_Event", LOG_NDELAY, LOG_LOCAL3);
  syslog(LOG_NOTICE, "%s", "Unit 2 lost");
  closelog();
  std::string line;
  // Polls up to 2000 times at 10 ms, about 20 s, for the receiver to write the line.
  for (int i = 0; i < 2000 && line.empty(); i++) {
    std::ifstream in(SIM_SYSLOG_PATH);
    std::getline(in, line);
    if (line.empty()) usleep(10000);
  }
  // local3.notice = 19 * 8 + 5
  EXPECT_EQ(line.rfind("<157>", 0), 0u) << line;
  EXPECT_NE(line.find("NRV_Event: Unit 2 lost"), std::string::npos) << line;
}

// Whatever a program sends to /dev/log, the receiver keeps going.
TEST_F(Boardsim, SyslogReceiverSurvivesOddMessages) {
  int sock = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  strcpy(addr.sun_path, SIM_LOG_SOCKET);
  auto Send = [&](const std::string& m) {
    return sendto(sock, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  };
  // The empty datagram is sent and counted as 0 bytes; each send's return shows the socket took
  // the whole message.
  EXPECT_EQ(Send(""), 0);
  EXPECT_EQ(Send(std::string(6000, 'x')), 6000);
  EXPECT_EQ(Send(std::string("\0\n\0", 3)), 3);
  std::string binary;
  for (int i = 0; i < 256; i++) binary += static_cast<char>(i);
  EXPECT_EQ(Send(binary), 256);
  EXPECT_EQ(Send("<13>last"), 8);
  close(sock);
  std::string all;
  // Datagrams on this socket arrive in order, so finding the last message shows the odd ones
  // before it did not stop the receiver.
  for (int i = 0; i < 2000 && all.find("<13>last\n") == std::string::npos; i++) {
    usleep(10000);
    std::ifstream in(SIM_SYSLOG_PATH);
    all.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(all.find("<13>last\n"), std::string::npos);
  // The 6000-byte message is kept as its first 2048 bytes and a newline.
  EXPECT_NE(all.find(std::string(2048, 'x') + "\n"), std::string::npos) << "a long message is cut, not lost";
}

TEST_F(Boardsim, CommandsRefuseWhatTheyDoNotKnow) {
  for (const char* args : {"", "key", "key hold", "undervoltage 2", "undervoltage x", "supply 3 absent",
                           "supply 1 256 1 1", "supply 1 1 2", "read nothing", "read supply 0", "blink"}) {
    std::string out = Run_Boardsim(args);
    EXPECT_NE(out.find("usage: boardsim"), std::string::npos) << args;
    // Status 512 is exit code 2 from the usage path.
    EXPECT_NE(out.find("[status 512]"), std::string::npos) << args;
  }
  // Reads on the board as it starts give panel 0x00 and undervoltage 0.
  EXPECT_EQ(Run_Boardsim("read panel"), "0x00\n");
  EXPECT_EQ(Run_Boardsim("read undervoltage"), "0\n");
}

}  // namespace
