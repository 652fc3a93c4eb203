// The maintenance tasks in a private board: NTP status, ping supervision and
// request, Ethernet link text, log rotation, certificate, modem line mode,
// updates with their reboot.
#include <arpa/inet.h>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/clock/maintenance.h"
#include "daemon/base/run_command.h"
#include "tests/daemon/clock/maint_fixture.h"

namespace {

uint32_t Address(const char* text) {
  struct in_addr in;
  inet_pton(AF_INET, text, &in);
  return in.s_addr;
}

void Wait_Programs() { Finish_Programs(); }

}  // namespace

TEST(CheckIpAddress, Table) {
  const struct {
    const char* text;
    int valid;
  } cases[] = {
      {"10.0.0.1", 1},     {"192.168.100.255", 1}, {"127.0.0.1", 1},  {"0.0.0.0", 0},   {"1.2.3", 0},
      {"1.2.3.4.", 0},     {"1.2.3.256", 0},       {"1.2.3.4.5", 0},  {"1.2.3.0256", 0}, {"1..2.3", 0},
      {".1.2.3", 0},       {"1.2.3.a", 0},         {"1.2.3.4 ", 0},   {"1.2.3.", 0},    {"255.255.255.2555", 0},
      {"", 0},             {"0.0.0.1", 1},         {"999.1.1.1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Check_Ip_Address(c.text), c.valid) << c.text;
}

TEST_F(MaintBoard, NtpStatusPrecedenceAndEvents) {
  SystemState& state = nrv_work.system_state;
  nrv_work.net_config.ntp_enabled = 1;
  Write_Test_File(NTP_STATUS_PATH, "synchronised to 10.0.0.5 stratum 2 and more text\n");
  state.link_state = 1;
  state.ping_alarm = 1;
  Update_Ntp_Status(state.ntp_status);
  EXPECT_STREQ(state.ntp_status, Get_Text(TEXT_NTP_LINK_DOWN));
  state.link_state = 0;
  Update_Ntp_Status(state.ntp_status);
  EXPECT_STREQ(state.ntp_status, Get_Text(TEXT_NTP_NO_PING));
  EXPECT_TRUE(Events().empty());
  state.ping_alarm = 0;
  Update_Ntp_Status(state.ntp_status);
  // 30 characters read, 25 kept.
  EXPECT_EQ(std::string(state.ntp_status), "synchronised to 10.0.0.5 ");
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "synchronised to 10.0.0.5 strat");
  Update_Ntp_Status(state.ntp_status);
  EXPECT_EQ(Events().size(), 1u);
  unlink(NTP_STATUS_PATH);
  Update_Ntp_Status(state.ntp_status);
  EXPECT_STREQ(state.ntp_status, "OK");
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1], Get_Text(TEXT_EV_NTP_LOST));
  Update_Ntp_Status(state.ntp_status);
  EXPECT_EQ(Events().size(), 2u);
  // NTP off: the file's line is not shown.
  nrv_work.net_config.ntp_enabled = 0;
  Write_Test_File(NTP_STATUS_PATH, "\n");
  Update_Ntp_Status(state.ntp_status);
  EXPECT_STREQ(state.ntp_status, "OK");
}

TEST_F(MaintBoard, NtpStatusTakesTheSerialLineText) {
  ClientSlot& serline = Slot(SLOT_SERLINE);
  memset(serline.reserved_32, 'a', sizeof serline.reserved_32);
  Update_Ntp_Status(nrv_work.system_state.ntp_status);
  EXPECT_EQ(std::string(nrv_work.system_state.serline_text), std::string(29, 'a'));
}

// The supervision with real pings: the first ping a period after the first
// call, six unanswered pings in a row raise the alarm, an answer clears it.
class PingBoard : public MaintBoard {
 protected:
  uint32_t at = 1000;
  // One call of the task; the clock moves on by step ms. A ping that was
  // started is given the time to end first.
  void Step(uint32_t step) {
    now = at;
    Ping_Task();
    at += step;
  }
  // The script's log is there and the script has ended and been reaped, as
  // the next pass would see it (a loaded machine may take seconds).
  static void Wait_Ping_Log() {
    for (int tries = 0; tries < 3000 && access(PING_LOG_PATH, F_OK) != 0; ++tries) usleep(10000);
    Finish_Programs();
  }
};

TEST_F(PingBoard, SixUnansweredPingsRaiseTheAlarmAndAnAnswerClearsIt) {
  nrv_work.general_settings.ping_target = 2;
  nrv_work.net_config.trap_address[1] = Address("192.0.2.1");
  nrv_work.system_state.ping_alarm = 1;
  Step(40001);  // first call: alarm cleared, stamp taken
  EXPECT_EQ(nrv_work.system_state.ping_alarm, 0);
  EXPECT_EQ(Calls(), "");
  Step(0);      // → state 0
  Step(10001);  // state 0: ping started
  EXPECT_EQ(Wait_For_Line("/board/log/calls", "ping.sh"), "ping.sh 192.0.2.1");
  for (int ping = 1; ping <= 6; ++ping) {
    Wait_Ping_Log();
    Step(0);  // state 1 → 2
    Step(10001);  // state 2: read; the next ping or state 4
    EXPECT_EQ(nrv_work.system_state.ping_alarm, 0) << ping;
  }
  Step(0);  // state 4
  EXPECT_EQ(nrv_work.system_state.ping_alarm, 1);
  Wait_Programs();
  std::string calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 6);
  // The address now answers: one ping clears the alarm.
  nrv_work.net_config.trap_address[1] = Address("127.0.0.1");
  Step(40001);  // state 3, not due
  Step(0);      // → state 0
  Step(10001);  // state 0: ping
  Wait_Ping_Log();
  Step(0);  // state 1 → 2
  Step(0);  // read: answered
  EXPECT_EQ(nrv_work.system_state.ping_alarm, 0);
  EXPECT_NE(access(PING_LOG_PATH, F_OK), 0);
}

TEST_F(PingBoard, SelectorZeroOrLinkDownKeepsTheAlarmOff) {
  nrv_work.net_config.trap_address[0] = Address("192.0.2.1");
  for (uint8_t selector : {0, 5}) {
    nrv_work.general_settings.ping_target = selector;
    nrv_work.system_state.ping_alarm = 1;
    Step(40001);
    Step(0);
    Step(0);
    EXPECT_EQ(nrv_work.system_state.ping_alarm, 0) << int(selector);
  }
  nrv_work.general_settings.ping_target = 1;
  nrv_work.system_state.link_state = 1;
  nrv_work.system_state.ping_alarm = 1;
  Step(40001);
  Step(0);
  Step(0);
  EXPECT_EQ(nrv_work.system_state.ping_alarm, 0);
  Wait_Programs();
  EXPECT_EQ(Calls(), "");
}

TEST_F(MaintBoard, PingRequestEvents) {
  // Asked one after the other: each event names its own address.
  Ping_Request("127.0.0.1");
  Ping_Request("192.0.2.1");
  Ping_Request("1.2.3.256");
  Wait_Programs();
  const std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "Ping address refused: 1.2.3.256");
  EXPECT_EQ(events[1], "Ping to 127.0.0.1 answered");
  EXPECT_EQ(events[2], "Ping to 192.0.2.1 not answered");
  EXPECT_EQ(Calls(), "ping.sh 127.0.0.1\nping.sh 192.0.2.1\n");
  EXPECT_NE(access(PING_LOG_PATH, F_OK), 0);
}

// Both answer in the one ping log: a ping asked for while the supervision's
// ping runs waits for its end, and the other way round; each reads its own.
TEST_F(PingBoard, ARequestedPingAndTheSupervisionsPingRunOneAfterTheOther) {
  nrv_work.general_settings.ping_target = 1;
  nrv_work.net_config.trap_address[0] = Address("127.0.0.1");
  const char* const supervision[] = {"./ping.sh", "127.0.0.1", nullptr};
  const char* const request[] = {"./ping.sh", "192.0.2.1", nullptr};
  for (bool request_first : {false, true}) {
    SCOPED_TRACE(request_first ? "request first" : "supervision first");
    Write_Test_File("/board/log/calls", "");
    nrv_work.system_state.ping_alarm = 1;
    testing::internal::CaptureStdout();
    if (request_first) Ping_Request("192.0.2.1");
    auto supervision_queued = [&] { return request_first ? Lane_Waiting(LANE_MAINT, supervision) : !Lane_Idle(LANE_MAINT); };
    for (int i = 0; i < 4 && !supervision_queued(); i++) Step(40001);
    ASSERT_TRUE(supervision_queued());
    if (!request_first) Ping_Request("192.0.2.1");
    EXPECT_EQ(Lane_Waiting(LANE_MAINT, request_first ? supervision : request), 1) << "the second ping waits";
    Wait_Programs();
    Step(10001);  // state 1 → 2
    Step(0);      // state 2: answered
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Missing"), std::string::npos) << out;
    EXPECT_EQ(nrv_work.system_state.ping_alarm, 0);
    EXPECT_EQ(Last_Event(), "Ping to 192.0.2.1 not answered");
    EXPECT_EQ(Calls(), request_first ? "ping.sh 192.0.2.1\nping.sh 127.0.0.1\n" : "ping.sh 127.0.0.1\nping.sh 192.0.2.1\n");
    EXPECT_NE(access(PING_LOG_PATH, F_OK), 0);
  }
}

TEST_F(MaintBoard, EthernetTexts) {
  const struct {
    const char* log;  // null: no eth.log
    const char* text;
    uint8_t down, speed, duplex, autoneg;
  } cases[] = {
      {"yes\n100\nFull\non\n", "100Mb/s, Full Duplex, Autoneg.On", 0, 1, 1, 1},
      {"no\n10\nHalf\noff\n", "10Mb/s, Half Duplex, Autoneg.Off", 1, 0, 0, 0},
      {"yes\r\n100\r\nHalf\r\non\r\n", "100Mb/s, Half Duplex, Autoneg.On", 0, 1, 0, 1},
      {"", "10Mb/s, Half Duplex, Autoneg.Off", 1, 0, 0, 0},
      {nullptr, "n.a.", 1, 0, 0, 0},
  };
  uint32_t at = 0;
  for (const auto& c : cases) {
    if (c.log) {
      Write_Test_File("/board/standins/eth.log", c.log);
    } else {
      // The script leaves nothing behind.
      unlink("/home/hb2/ethcheck.sh");
      ASSERT_EQ(symlink("/bin/true", "/home/hb2/ethcheck.sh"), 0);
    }
    unlink(ETH_LOG_PATH);
    now = at;
    Ethernet_Check();
    Wait_Programs();
    const SystemState& s = nrv_work.system_state;
    EXPECT_STREQ(s.link_text, c.text) << (c.log ? c.log : "none");
    EXPECT_EQ(s.link_state, c.down);
    EXPECT_EQ(s.link_speed, c.speed);
    EXPECT_EQ(s.link_duplex, c.duplex);
    EXPECT_EQ(s.link_autoneg, c.autoneg);
    at += 5000;
  }
  // Within 4999 ms of the last check nothing runs.
  Write_Test_File("/board/log/calls", "");
  now = at - 1;
  Ethernet_Check();
  Wait_Programs();
  EXPECT_EQ(Calls(), "");
}

TEST_F(MaintBoard, PppLinkWatchRestartsTheWebServerThreeChecksAfterAChange) {
  Write_Test_File("/board/standins/eth.log", "yes\n100\nFull\non\n");
  uint32_t at = 0;
  auto check = [&] {
    Write_Test_File("/board/log/calls", "");
    now = at;
    Ethernet_Check();
    Wait_Programs();
    at += 5000;
    return Calls().find("appWeb") != std::string::npos;
  };
  EXPECT_FALSE(check());
  Write_Test_File("/var/run/ppp1.pid", "123\n");
  EXPECT_FALSE(check());  // seen: countdown 3
  EXPECT_FALSE(check());  // 2
  EXPECT_FALSE(check());  // 1
  EXPECT_TRUE(check());   // restart
  EXPECT_FALSE(check());
  unlink("/var/run/ppp1.pid");
  EXPECT_FALSE(check());
  EXPECT_FALSE(check());
  EXPECT_FALSE(check());
  EXPECT_TRUE(check());
}

TEST_F(MaintBoard, RotationAtLimitAndAbove) {
  struct {
    const char* path;
    size_t limit;
  } logs[] = {
      {"/home/nrv/download/sys.log", 100000},   {"/var/log/wtmp", 10000},
      {"/var/log/lastlog", 500000},             {"/var/log/mgetty.ttyS1", 10000},
      {"/var/log/mgetty.callback", 10000},      {"/home/nrv/download/syslog.nrv", 100000},
      {"/home/nrv/download/syslog.other", 100000},
  };
  for (const auto& log : logs) Write_Size(log.path, log.limit);
  now = 0;
  Rotate_Logs();
  Wait_Programs();
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(Events().empty());
  for (const auto& log : logs) EXPECT_TRUE(Exists(log.path)) << log.path;
  for (const auto& log : logs) Write_Size(log.path, log.limit + 1);
  now = 359999;
  Rotate_Logs();  // not due yet
  Wait_Programs();
  EXPECT_EQ(Calls(), "");
  now = 360000;
  Rotate_Logs();
  Wait_Programs();
  // The three runs end in any order.
  std::string calls = Calls();
  for (const char* call : {"syslog.sh 1\n", "syslog.sh 2\n", "syslog.sh 3\n"}) {
    const size_t at = calls.find(call);
    ASSERT_NE(at, std::string::npos) << call;
    calls.erase(at, strlen(call));
  }
  EXPECT_EQ(calls, "");
  for (const char* path : {"/var/log/wtmp", "/var/log/lastlog", "/var/log/mgetty.ttyS1", "/var/log/mgetty.callback"})
    EXPECT_FALSE(Exists(path)) << path;
  const std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], Get_Text(TEXT_EV_SYSLOG_ROTATED));
  EXPECT_EQ(events[1], "'syslog.other' rotated (filesize > 100K)");
}

TEST_F(MaintBoard, CertificateTakenRefusedOrAbsent) {
  const char* upload = "/home/nrv/upload/nrv.crt";
  const char* target = "/jffs2/etc/appWeb/ca3.crt";
  uint32_t at = 0;
  auto check = [&] {
    now = at;
    Check_Certificate();
    at += 3000;
  };
  check();
  EXPECT_TRUE(Events().empty());
  const std::string good = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  Write_Test_File(upload, good);
  check();  // first sighting only
  EXPECT_TRUE(Exists(upload));
  EXPECT_TRUE(Events().empty());
  check();
  EXPECT_FALSE(Exists(upload));
  EXPECT_EQ(Read_File(target), good);
  EXPECT_EQ(Last_Event(), Get_Text(TEXT_EV_CERT_TAKEN));
  Wait_Programs();
  EXPECT_NE(Calls().find("appWeb"), std::string::npos);
  Write_Test_File(upload, "not a certificate\n");
  check();
  check();
  EXPECT_FALSE(Exists(upload));
  EXPECT_EQ(Read_File(target), good);
  EXPECT_EQ(Last_Event(), Get_Text(TEXT_EV_CERT_REFUSED));
  EXPECT_EQ(Events().size(), 2u);
}

// The test process is the modem line supervisor.
class ModemBoard : public MaintBoard {
 protected:
  void SetUp() override {
    MaintBoard::SetUp();
    Own_Pid_In("/var/run/ttyguard.pid");
  }
  static void Pass(uint32_t at) {
    now = at;
    Switch_Modem_Line();
  }
};

TEST_F(ModemBoard, StartWithBothSwitchesOffTakesTheLineBackThenStartsSerline) {
  Pass(0);
  EXPECT_TRUE(Take_Signal(SIGINT));
  Pass(4900);
  Wait_Programs();
  EXPECT_EQ(Calls(), "");
  Pass(5000);
  Wait_Programs();
  EXPECT_EQ(Calls(), "serline ''\n");
  Pass(20000);
  Wait_Programs();
  EXPECT_EQ(Calls(), "serline ''\n");
  EXPECT_FALSE(Take_Signal(SIGINT));
  EXPECT_FALSE(Take_Signal(SIGUSR2));
}

// The pid file is read when the line is switched: a supervisor that starts
// later is found by a look every 10 s, not by a read on every pass.
TEST_F(ModemBoard, SupervisorStartedLaterIsLookedForEveryTenSeconds) {
  unlink("/var/run/ttyguard.pid");
  Pass(0);
  EXPECT_FALSE(Take_Signal(SIGINT));
  Pass(5000);
  Own_Pid_In("/var/run/ttyguard.pid");
  for (uint32_t t = 5100; t < 10000; t += 100) Pass(t);
  Wait_Programs();
  EXPECT_EQ(Calls(), "") << "the pid file was read before the look was due";
  Pass(10000);
  Wait_Programs();
  EXPECT_EQ(Calls(), "serline ''\n");
}

TEST_F(ModemBoard, SwitchOnWithSerlineRunningHandsOverFiveSecondsAfterKillall) {
  Pass(0);
  EXPECT_TRUE(Take_Signal(SIGINT));
  Pass(5000);  // serline started
  Wait_Programs();
  Write_Test_File("/board/log/calls", "");
  Slot(SLOT_SERLINE).pid = 4242;
  nrv_work.net_config.ppp_dial_out = 1;
  Pass(6000);
  Wait_Programs();
  EXPECT_EQ(Calls(), "killall serline\n");
  EXPECT_FALSE(Take_Signal(SIGUSR2));
  Pass(10999);
  EXPECT_FALSE(Take_Signal(SIGUSR2));
  Pass(11000);
  EXPECT_TRUE(Take_Signal(SIGUSR2));
  // Both on, then one off: no change of mode.
  nrv_work.net_config.ppp_dial_in = 1;
  Pass(12000);
  nrv_work.net_config.ppp_dial_out = 0;
  Pass(13000);
  EXPECT_FALSE(Take_Signal(SIGUSR2));
  EXPECT_FALSE(Take_Signal(SIGINT));
  // Both off: the line goes back once.
  nrv_work.net_config.ppp_dial_in = 0;
  Pass(14000);
  Pass(15000);
  EXPECT_TRUE(Take_Signal(SIGINT));
  EXPECT_FALSE(Take_Signal(SIGINT));
  Wait_Programs();
  EXPECT_EQ(Calls(), "killall serline\n");
  Pass(19000);
  Wait_Programs();
  EXPECT_EQ(Calls(), "killall serline\nserline ''\n");
}

TEST_F(ModemBoard, StartWithASwitchOnAndNoSerlineSignalsAtOnce) {
  nrv_work.net_config.ppp_dial_in = 1;
  Slot(SLOT_SERLINE).pid = 0;
  Pass(0);
  EXPECT_TRUE(Take_Signal(SIGUSR2));
  Pass(100);
  EXPECT_FALSE(Take_Signal(SIGUSR2));
  Wait_Programs();
  EXPECT_EQ(Calls(), "");
}

TEST_F(ModemBoard, NoSupervisorNoSignalNoSerline) {
  for (const char* pid : {"", "0\n", "1\n", "-1\n"}) {
    Write_Test_File("/var/run/ttyguard.pid", pid);
    EXPECT_EQ(Read_Ttyguard_Pid(), 0) << pid;
  }
  Pass(0);
  Pass(5000);
  Pass(6000);
  Wait_Programs();
  EXPECT_EQ(Calls(), "");
}
