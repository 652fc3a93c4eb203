// The interface, route and link commands as argument vectors, the chains
// that order them, what the board reports back, and settings that try to
// reach a shell.
#include <gtest/gtest.h>

#include <algorithm>

#include "daemon/services/net_services.h"
#include "daemon/services/ppp_files.h"
#include "daemon/services/system_password.h"
#include "daemon/services/web_server_conf.h"
#include "daemon/records/event_log.h"
#include "tests/daemon/services/service_fixture.h"

namespace {

TEST_F(ServiceTest, InterfaceThenRouteThenWebServerAndTheBoardReportsThemBack) {
  // These three fields are the only settings the test fills; Configure_Interface builds its
  // ifconfig call from the address and netmask, and Add_Default_Route builds its route call from
  // the gateway.
  Put(nrv_work.net_config.ip_address, "10.1.2.3");
  Put(nrv_work.net_config.netmask, "255.255.0.0");
  Put(nrv_work.net_config.gateway, "10.1.0.1");
  EXPECT_EQ(Read_Interface_Address(1), 0);  // eth0 has no address yet
  // A return of 1 means the interface was configured. The checks below show it also restarts the
  // web server and sets the hostname to the address.
  EXPECT_EQ(Configure_Interface(), 1);
  Add_Default_Route();
  // The commands are only recorded in Calls() once Finish_Programs has run, so every check of the
  // call text must come after it.
  Finish_Programs();
  const std::string calls = Calls();
  EXPECT_NE(calls.find("ifconfig eth0 10.1.2.3 netmask 255.255.0.0 up\n"), std::string::npos) << calls;
  // find returns npos when there is no match, and npos is larger than any index. So this check
  // also fails if the route line is missing.
  EXPECT_LT(calls.find("ifconfig"), calls.find("route add default gw 10.1.0.1 metric 1\n")) << calls;
  EXPECT_LT(calls.find("killall appWeb\n"), calls.find("appWeb ''\n")) << calls;
  char host[64] = {};
  gethostname(host, sizeof host);
  EXPECT_STREQ(host, "10.1.2.3");

  NetConfig& net = nrv_work.net_config;
  // The config is overwritten with different values, so the reads below must take their results
  // from eth0, not from what is already stored.
  Put(net.ip_address, "10.9.9.9");
  Put(net.netmask, "");
  Put(net.gateway, "");
  // Passing 1 restores only the address from eth0 and returns 2; the netmask stays empty. Passing
  // 0 also fills the netmask and gateway and returns 1.
  EXPECT_EQ(Read_Interface_Address(1), 2);
  EXPECT_STREQ(net.ip_address, "10.1.2.3");
  EXPECT_STREQ(net.netmask, "");
  EXPECT_EQ(Read_Interface_Address(0), 1);
  EXPECT_STREQ(net.netmask, "255.255.0.0");
  EXPECT_STREQ(net.gateway, "10.1.0.1");
}

TEST_F(ServiceTest, NoRouteWithoutAGatewayAndNoGatewayReadsAsFailure) {
  // These gateways are all, zero, empty, past 255 in an octet, or carry extra words. None of them
  // may produce a route call.
  for (const char* gateway : {"0.0.0.0", "", "10.0.0.256", "10.0.0.1 metric 9"}) {
    Put(nrv_work.net_config.gateway, gateway);
    Add_Default_Route();
  }
  EXPECT_EQ(Configure_Interface(), 1);
  Finish_Programs();
  EXPECT_EQ(Calls().find("route"), std::string::npos);
  // No route was added, so reading everything back with 0 returns 0.
  EXPECT_EQ(Read_Interface_Address(0), 0);
}

TEST_F(ServiceTest, AddressesAreGivenInTheirPlainForm) {
  Put(nrv_work.net_config.ip_address, "010.1.2.3");
  // The netmask below fails with its three octets in the same way. Neither refusal runs any
  // program, so Calls() stays empty.
  EXPECT_EQ(Configure_Interface(), 0);  // inet_pton refuses leading zeros
  Put(nrv_work.net_config.ip_address, "10.1.2.3");
  Put(nrv_work.net_config.netmask, "255.255.255");
  EXPECT_EQ(Configure_Interface(), 0);
  Finish_Programs();
  EXPECT_EQ(Calls(), "");
}

TEST_F(ServiceTest, RestartsWaitingTogetherRunOnce) {
  Put(nrv_work.net_config.ip_address, "10.1.2.3");
  // The first restart's start has not run when the others come: it covers them.
  Restart_Web_Server();
  Restart_Web_Server();
  Restart_Web_Server();
  Finish_Programs();
  EXPECT_EQ(Calls(), "killall appWeb\nappWeb ''\n");
  Restart_Web_Server();
  Finish_Programs();
  // Calls() keeps growing across Finish_Programs. A restart after the first pair has finished gets
  // its own kill and start.
  EXPECT_EQ(Calls(), "killall appWeb\nappWeb ''\nkillall appWeb\nappWeb ''\n");
}

TEST_F(ServiceTest, EthernetModeTable) {
  const struct {
    uint8_t mode;
    const char* call;
    const char* event;
  } cases[] = {
      {1, "ethtool -s eth0 autoneg off speed 100 duplex half\n", "Ethernet: 100Mb,half duplex"},
      {2, "ethtool -s eth0 autoneg off speed 100 duplex full\n", "Ethernet: 100Mb,full duplex"},
      {3, "ethtool -s eth0 autoneg off speed 10 duplex half\n", "Ethernet: 10Mb,half duplex"},
      {4, "ethtool -s eth0 autoneg off speed 10 duplex full\n", "Ethernet: 10Mb,full duplex"},
      {0, "ethtool -s eth0 autoneg on\n", "Ethernet: Auto"},
      {7, "ethtool -s eth0 autoneg on\n", "Ethernet: Auto"},
  };
  for (const auto& c : cases) {
    // The call log is cleared for each case, so Calls() holds only this mode's commands.
    Write_Test_File("/board/log/calls", "");
    nrv_work.net_config.ethernet_mode = c.mode;
    const uint8_t before = nrv_work.event_log.event_index;
    // With 1 the ethtool call is made but nothing is logged. With 0 the same call is made and one
    // event is written at the old index.
    Set_Ethernet_Mode(1);
    EXPECT_EQ(nrv_work.event_log.event_index, before);
    Set_Ethernet_Mode(0);
    Finish_Programs();
    // Mode 0 and the unknown mode 7 both fall back to autonegotiation.
    EXPECT_EQ(Calls(), std::string(c.call) + c.call);
    EXPECT_STREQ(nrv_work.event_log.entries[before].text, c.event);
  }
}

// Every setting a writer hands on, with texts that would do harm in a shell
// or split a line: each is refused or stays one argument.
void Run_Network_Writers() {
  Configure_Interface();
  Add_Default_Route();
}
void Run_Ppp_Writers() {
  // The PPP files are written and the dial-out is started. Both read the dial fields set in the
  // loop below.
  Write_Ppp_Files();
  Start_Ppp_Dial_Out();
}

TEST_F(ServiceTest, SettingsNeverReachAShell) {
  // The texts cover command substitution, backticks, a command separator, a quote, and a newline
  // that would add an option line.
  const char* const bad[] = {"$(touch /tmp/p)", "`touch /tmp/p`", "1;touch /tmp/p", "a\"b", "x\nauth-bypass"};
  NetConfig& net = nrv_work.net_config;
  const struct {
    char* field;
    size_t room;
    void (*writers)();
  } fields[] = {
      {net.ip_address, sizeof net.ip_address, Run_Network_Writers},
      {net.netmask, sizeof net.netmask, Run_Network_Writers},
      {net.gateway, sizeof net.gateway, Run_Network_Writers},
      {net.dial_in_local, sizeof net.dial_in_local, Run_Ppp_Writers},
      {net.dial_in_remote, sizeof net.dial_in_remote, Run_Ppp_Writers},
      {net.msn, sizeof net.msn, Run_Ppp_Writers},
      {net.callback_number, sizeof net.callback_number, Run_Ppp_Writers},
      {net.dial_in_user, sizeof net.dial_in_user, Run_Ppp_Writers},
      {net.dial_in_password, sizeof net.dial_in_password, Run_Ppp_Writers},
      {net.dial_out_local, sizeof net.dial_out_local, Run_Ppp_Writers},
      {net.dial_out_remote, sizeof net.dial_out_remote, Run_Ppp_Writers},
      {net.dial_out_number, sizeof net.dial_out_number, Run_Ppp_Writers},
      {net.dial_out_user, sizeof net.dial_out_user, Run_Ppp_Writers},
      {net.dial_out_password, sizeof net.dial_out_password, Run_Ppp_Writers},
  };
  Write_Test_File(SYSTEM_PASSWD_READ, "root:*:0:0::/:/bin/sh\n");
  for (const char* text : bad) {
    for (const auto& f : fields) {
      // The whole config is copied and put back after each run, so a bad text never carries over
      // to the next field.
      const NetConfig saved = net;
      net.ppp_dial_in = 1;
      net.ppp_dial_out = 1;
      net.modem_type = 1;
      Put(net.dial_out_number, "0301234");
      Put(net.msn, "4711");
      memset(f.field, 0, f.room);
      // At most room minus 1 bytes are copied onto the zeroed field, so a text longer than the
      // field stays null-terminated.
      memcpy(f.field, text, std::min(strlen(text), f.room - 1));
      f.writers();
      net = saved;
    }
    Set_Web_Password(text);
    // The bad text is passed first as the password and then as the user name.
    Set_System_Password("nrv", text, 1);
    Set_System_Password(text, "x", 1);
    Finish_Programs();
  }
  // If any text had reached a shell, its touch command would have created this file.
  EXPECT_NE(access("/tmp/p", F_OK), 0);
  for (const char* path : {MGETTY_LOGIN_PATH, MGETTY_CONFIG_PATH, PPP_SERVER_OPTIONS_PATH, PPP_CHAP_SECRETS_PATH,
                           PPP_CHAT_SCRIPT_PATH, SYSTEM_PASSWD_PATH, "/board/log/calls"}) {
    const std::string text = Read_File(path);
    // A newline that got through would show up as an option line of its own in one of the written
    // files or in the call log.
    EXPECT_EQ(text.find("\nauth-bypass"), std::string::npos) << path << "\n" << text;
    EXPECT_EQ(text.find("1;touch"), std::string::npos) << path;
  }
}

}  // namespace
