// The traps in process, in a private board: the test itself listens on
// 127.0.0.1:162 and decodes what arrives.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/snmp_traps.h"
#include "tests/daemon/monitor/trap_decode.h"

namespace {

const std::string E = "1.3.6.1.4.1.6083.4";
const std::vector<DecodedBinding> SYSTEM = {
    {"1.3.6.1.2.1.1.4.0", 's', "Ops desk"},
    {"1.3.6.1.2.1.1.5.0", 's', "Rack 7"},
    {"1.3.6.1.2.1.1.6.0", 's', "Hall B"},
};

std::vector<DecodedBinding> With_System(std::vector<DecodedBinding> tail) {
  std::vector<DecodedBinding> all = SYSTEM;
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

void Put_Text(char* field, size_t room, const char* text) {
  memset(field, 0, room);
  strncpy(field, text, room - 1);
}

class SnmpTrapsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Snmp_Init(); }

  void SetUp() override {
    memset(&nrv_work, 0, sizeof nrv_work);
    NetConfig& net = nrv_work.net_config;
    Put_Text(net.read_community, sizeof net.read_community, "pantle");
    Put_Text(net.trap_community, sizeof net.trap_community, "wrong");
    Put_Text(net.contact, sizeof net.contact, "Ops desk");
    Put_Text(net.unit_name, sizeof net.unit_name, "Rack 7");
    Put_Text(net.location, sizeof net.location, "Hall B");
    Enable(0, "127.0.0.1");
    listener = std::make_unique<TrapListener>();
    ASSERT_EQ(listener->Fault(), "");
  }
  void TearDown() override { listener.reset(); }

  void Enable(int k, const char* address) {
    nrv_work.net_config.trap_enabled[k] = 1;
    nrv_work.net_config.trap_address[k] = inet_addr(address);
  }

  bool Receive(DecodedTrap& trap, int wait_ms = 2000) { return listener->Receive(trap, wait_ms); }
  bool Nothing_Arrives() {
    DecodedTrap trap;
    return !Receive(trap, 300);
  }

  std::unique_ptr<TrapListener> listener;
};

// Every kind: generic and specific trap, the bindings in order with their
// types and values, the read community and the enterprise.
TEST_F(SnmpTrapsTest, AlarmTrapOfEachKind) {
  Put_Text(nrv_work.unit_config[0].message_text[0], CONFIG_TEXT_SIZE, "Temp 1");
  nrv_work.unit_status[0].message_status[0] = 8;
  Put_Text(nrv_work.unit_config[1].message_text[2], CONFIG_TEXT_SIZE, "Smoke");
  nrv_work.unit_status[1].message_status[2] = 5;
  Put_Text(nrv_work.unit_config[3].message_text[59], CONFIG_TEXT_SIZE, "Last one");
  nrv_work.unit_status[3].message_status[59] = 4;
  Put_Text(nrv_work.unit_status[0].name, sizeof nrv_work.unit_status[0].name, "Climate-1");
  nrv_work.unit_status[0].unit_state = 1;
  Put_Text(nrv_work.unit_status[3].name, sizeof nrv_work.unit_status[3].name, "Power-4");
  nrv_work.unit_status[3].unit_state = 7;
  Put_Text(nrv_work.general_settings.voltage_input_name[3], CONFIG_TEXT_SIZE, "24V B");
  nrv_work.system_state.voltage_state[3] = 6;
  Put_Text(nrv_work.general_settings.voltage_input_name[0], CONFIG_TEXT_SIZE, "5V A");
  nrv_work.system_state.voltage_state[0] = 4;

  struct Case {
    int kind, index;
    std::vector<DecodedBinding> bindings;
  };
  const Case cases[] = {
      {1, 1, {{E + ".2.3.7.2.1.1.1", 'i', "1"}, {E + ".2.3.7.2.1.2.1", 's', "Temp 1"}, {E + ".2.3.7.2.1.3.1", 'i', "8"}}},
      {2, 3, {{E + ".2.4.7.2.1.1.3", 'i', "3"}, {E + ".2.4.7.2.1.2.3", 's', "Smoke"}, {E + ".2.4.7.2.1.3.3", 'i', "5"}}},
      {4, 60, {{E + ".2.6.7.2.1.1.60", 'i', "60"}, {E + ".2.6.7.2.1.2.60", 's', "Last one"}, {E + ".2.6.7.2.1.3.60", 'i', "4"}}},
      {5, 0, {{E + ".2.3.2.0", 's', "Climate-1"}, {E + ".2.3.4.0", 'i', "1"}}},
      {8, 0, {{E + ".2.6.2.0", 's', "Power-4"}, {E + ".2.6.4.0", 'i', "7"}}},
      {9, 4, {{E + ".2.7.8.1.1.4", 'i', "3"}, {E + ".2.7.8.1.2.4", 's', "24V B"}, {E + ".2.7.8.1.3.4", 'i', "6"}}},
      {9, 1, {{E + ".2.7.8.1.1.1", 'i', "0"}, {E + ".2.7.8.1.2.1", 's', "5V A"}, {E + ".2.7.8.1.3.1", 'i', "4"}}},
      // Another kind, and indexes outside their tables: the system bindings only.
      {10, 1, {}},
      {1, 61, {}},
      {9, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " index " + std::to_string(c.index));
    const uint32_t sessions = trap_session_count;
    EXPECT_EQ(Send_Alarm_Trap(c.kind, 0, c.index), 1);
    EXPECT_EQ(trap_session_count, sessions + 1);
    DecodedTrap trap;
    ASSERT_TRUE(Receive(trap));
    EXPECT_EQ(trap.version, 0);
    EXPECT_EQ(trap.community, "pantle");
    EXPECT_EQ(trap.enterprise, E);
    EXPECT_EQ(trap.agent, "0.0.0.0");  // only loopback is up in the board
    EXPECT_EQ(trap.generic, 6);
    EXPECT_EQ(trap.specific, c.kind);
    EXPECT_EQ(trap.bindings, With_System(c.bindings));
  }
}

// The door user goes with message 2 (door 1) or 4 (door 2) of an access unit
// only while the door control's flag of that door is up; a code that gave no
// user number goes as -1 in the same binding.
TEST_F(SnmpTrapsTest, DoorUserBindings) {
  door_user[1][0] = 4711;
  door_user[1][1] = DOOR_USER_CODE;
  const std::string user1 = E + ".2.4.5.2.1.5.7", user2 = E + ".2.4.5.2.1.5.8";
  struct Case {
    uint8_t type, flag_a, flag_b;
    int n;
    std::string extra, value;  // extra binding, "" for none
  };
  const Case cases[] = {
      {UNIT_TYPE_ACCESS, 1, 0, 2, user1, "4711"}, {UNIT_TYPE_ACCESS, 0, 1, 4, user2, "-1"},
      {UNIT_TYPE_ACCESS, 0, 1, 2, "", ""},        {UNIT_TYPE_ACCESS, 1, 0, 4, "", ""},
      {UNIT_TYPE_ACCESS, 1, 1, 3, "", ""},        {UNIT_TYPE_CLIMATE, 1, 1, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " message " + std::to_string(c.n));
    nrv_work.unit_config[1].unit_type = c.type;
    nrv_work.unit_status[1].dispatch_flag_a = c.flag_a;
    nrv_work.unit_status[1].dispatch_flag_b = c.flag_b;
    ASSERT_EQ(Send_Alarm_Trap(2, 0, c.n), 1);
    DecodedTrap trap;
    ASSERT_TRUE(Receive(trap));
    ASSERT_EQ(trap.bindings.size(), c.extra.empty() ? 6u : 7u);
    if (!c.extra.empty()) {
      EXPECT_EQ(trap.bindings[6], (DecodedBinding{c.extra, 'i', c.value}));
    }
  }
  door_user[1][0] = door_user[1][1] = 0;
}

TEST_F(SnmpTrapsTest, LinkTrapsCarryNoBindingsAndNoSessionCount) {
  const uint32_t sessions = trap_session_count;
  for (uint8_t up : {1, 0}) {
    EXPECT_EQ(Send_Link_Trap(up, 0), 1);
    DecodedTrap trap;
    ASSERT_TRUE(Receive(trap));
    EXPECT_EQ(trap.generic, up ? 3 : 2);
    EXPECT_EQ(trap.specific, 0);
    EXPECT_EQ(trap.enterprise, E);
    EXPECT_EQ(trap.community, "pantle");
    EXPECT_TRUE(trap.bindings.empty());
  }
  EXPECT_EQ(trap_session_count, sessions);
}

// A disabled receiver with an address, and receivers outside 0..3: nothing
// sent, result 1. An enabled receiver at 0.0.0.0 is still tried (and Linux
// delivers it to this host).
TEST_F(SnmpTrapsTest, ReceiverSelection) {
  nrv_work.net_config.trap_enabled[0] = 0;
  for (int k : {0, 4, -1, 255}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Send_Alarm_Trap(5, k, 0), 1);
    EXPECT_EQ(Send_Link_Trap(1, static_cast<uint8_t>(k)), 1);
    EXPECT_TRUE(Nothing_Arrives());
  }
  Enable(2, "0.0.0.0");
  EXPECT_EQ(Send_Alarm_Trap(7, 2, 0), 1);
  DecodedTrap trap;
  ASSERT_TRUE(Receive(trap));
  EXPECT_EQ(trap.specific, 7);
}

// Texts filling their whole field (no terminator) go out at the field's length.
TEST_F(SnmpTrapsTest, TextsBoundedToTheirFields) {
  NetConfig& net = nrv_work.net_config;
  memset(net.read_community, 'c', sizeof net.read_community);
  memset(net.contact, 'k', sizeof net.contact);
  memset(nrv_work.unit_config[0].message_text[0], 'm', CONFIG_TEXT_SIZE);
  memset(nrv_work.unit_status[0].name, 'n', sizeof nrv_work.unit_status[0].name);
  ASSERT_EQ(Send_Alarm_Trap(1, 0, 1), 1);
  DecodedTrap trap;
  ASSERT_TRUE(Receive(trap));
  EXPECT_EQ(trap.community, std::string(21, 'c'));
  EXPECT_EQ(trap.bindings[0].value, std::string(41, 'k'));
  EXPECT_EQ(trap.bindings[4].value, std::string(21, 'm'));
  ASSERT_EQ(Send_Alarm_Trap(5, 0, 0), 1);
  trap = {};
  ASSERT_TRUE(Receive(trap));
  EXPECT_EQ(trap.bindings[3].value, std::string(11, 'n'));
}

TEST_F(SnmpTrapsTest, ScheduleHoldsBackOneReceiver) {
  struct Case {
    uint8_t state, action;
    uint8_t allowed[4];
  };
  const Case cases[] = {
      {1, 16, {0, 1, 1, 1}}, {1, 19, {1, 1, 1, 0}}, {2, 16, {1, 1, 1, 1}},
      {0, 17, {1, 1, 1, 1}}, {1, 20, {1, 1, 1, 1}}, {1, 15, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " action " + std::to_string(c.action));
    nrv_work.system_state.schedule_state[5] = c.state;
    nrv_work.general_settings.schedule_action[5] = c.action;
    for (uint8_t k = 0; k < 4; k++) EXPECT_EQ(Schedule_Allows_Unit(k), c.allowed[k]) << int(k);
  }
  nrv_work.system_state.schedule_state[5] = 1;
  nrv_work.general_settings.schedule_action[5] = 20;
  EXPECT_EQ(Schedule_Allows_Unit(4), 1);  // no receiver 4: code 20 is a combination's
}

// No socket left for the session: the console lines and result 0; the next
// trap opens again.
TEST_F(SnmpTrapsTest, OpenFailure) {
  const uint32_t sessions = trap_session_count;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int next_fd = dup(0);
  ASSERT_GE(next_fd, 0);
  close(next_fd);
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(next_fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int alarm = Send_Alarm_Trap(1, 0, 1);
  const int link = Send_Link_Trap(0, 0);
  setrlimit(RLIMIT_NOFILE, &saved);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(alarm, 0);
  EXPECT_EQ(link, 0);
  EXPECT_EQ(trap_session_count, sessions);
  EXPECT_EQ(out, "Session? " + std::to_string(sessions) + "\n");
  // One library error line after the prefix per failed open.
  size_t count = 0;
  for (size_t at = err.find("snmptrap1: "); at != std::string::npos; at = err.find("snmptrap1: ", at + 1)) count++;
  EXPECT_EQ(count, 2u) << err;
  EXPECT_TRUE(Nothing_Arrives());

  EXPECT_EQ(Send_Alarm_Trap(1, 0, 1), 1);
  DecodedTrap trap;
  EXPECT_TRUE(Receive(trap));
}

// A receiver on a network the board cannot reach: the send fails, the PDU is
// freed (the sanitizer build finds a leak or a double free), the result is 1.
TEST_F(SnmpTrapsTest, FailedSendStillDone) {
  Enable(1, "10.20.30.40");
  const uint32_t sessions = trap_session_count;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Send_Alarm_Trap(8, 1, 0), 1);
  EXPECT_EQ(Send_Link_Trap(1, 1), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(trap_session_count, sessions + 1);
  EXPECT_TRUE(Nothing_Arrives());
}

}  // namespace
