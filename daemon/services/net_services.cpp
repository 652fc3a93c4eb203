/*
 * Turns the working copy of the network record into actions on the board, and reads what the board
 * reports back into that record. Address texts from the record pass through Take_Address before
 * they reach ifconfig, route or sethostname. A refused address is reported and only that step is
 * skipped. The ifconfig and route commands are queued on LANE_NETWORK, and the web server's stop
 * and start on LANE_WEB. Each is skipped while Lane_Waiting still reports the same start or
 * command. Read_Interface_Address, Dhcp_Flag_File and Read_Boot_Mac_Address write what they find
 * into the record.
 */
#include "daemon/services/net_services.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "board/board.h"
#include "common/text_format.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/run_command.h"
#include "daemon/services/setting_checks.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr size_t HOST_NAME_ROOM = 30;
// Start-up only: a hung tool must not hold the start for ever, but a slow
// one on a busy board still gives the MAC address.
constexpr int FW_PRINTENV_TIMEOUT_MS = 30000;
constexpr int MAC_LINES = 99;
constexpr size_t MAC_TEXT = 17;

const char* const web_stop[] = {"/usr/bin/killall", "appWeb", nullptr};
const char* const web_start[] = {"/usr/sbin/appWeb", nullptr};

// The line's MAC text when it is "ethaddr...=xx:xx:xx:xx:xx:xx".
bool Mac_Of_Line(const char* line, char* mac) {
  if (strncmp(line, "ethaddr", 7) != 0) return false;
  const char* value = strchr(line, '=');
  if (!value) return false;
  value++;
  const size_t len = strcspn(value, "\r\n");
  // The value must be exactly 17 characters up to its line end, which is six hex pairs joined by
  // five colons.
  if (len != MAC_TEXT) return false;
  for (size_t i = 0; i < len; i++) {
    const char c = value[i];
    // Positions 2, 5, 8, 11 and 14 must be ':' and every other position a hex digit; the && c
    // rejects a NUL, which strchr would otherwise match as the terminator of its set.
    const bool ok = i % 3 == 2 ? c == ':' : strchr("0123456789abcdefABCDEF", c) && c;
    if (!ok) return false;
  }
  memcpy(mac, value, len);
  mac[len] = '\0';
  return true;
}

}  // namespace

// An appWeb start that has not run yet reads the newest configuration: it
// covers this restart. The start follows the killall whatever its status
// (no server running is no failure).
void Restart_Web_Server() {
  if (Lane_Waiting(LANE_WEB, web_start)) return;
  Queue_Program(LANE_WEB, web_stop, nullptr);
  Queue_Program(LANE_WEB, web_start, nullptr);
}

void Set_Host_Name() {
  const NetConfig& net = nrv_work.net_config;
  char name[HOST_NAME_ROOM] = {};
  // Take_Address leaves a dotted quad in name; a field that is no IPv4 address leaves the host
  // name as it was.
  if (!Take_Address(net.ip_address, sizeof net.ip_address, name)) {
    Report_Refused("host name", "IP address");
    return;
  }
  if (sethostname(name, strlen(name)) != 0) perror("sethostname");
}

int Configure_Interface() {
  const NetConfig& net = nrv_work.net_config;
  char address[ADDRESS_TEXT_ROOM];
  char netmask[ADDRESS_TEXT_ROOM];
  if (!Take_Address(net.ip_address, sizeof net.ip_address, address) ||
      !Take_Address(net.netmask, sizeof net.netmask, netmask)) {
    Report_Refused("ifconfig", "IP address or netmask");
    return 0;
  }
  const char* const argv[] = {"/sbin/ifconfig", "eth0", address, "netmask", netmask, "up", nullptr};
  // The same command still waiting does the same when it starts.
  if (!Lane_Waiting(LANE_NETWORK, argv)) Queue_Program(LANE_NETWORK, argv, nullptr);
  Set_Host_Name();
  Restart_Web_Server();
  return 1;
}

void Add_Default_Route() {
  const NetConfig& net = nrv_work.net_config;
  char gateway[ADDRESS_TEXT_ROOM];
  if (!Take_Address(net.gateway, sizeof net.gateway, gateway)) {
    Report_Refused("route", "gateway");
    return;
  }
  // The comparison runs on the text as Take_Address rewrote it through inet_ntop, so only the
  // all-zero address means no default route.
  if (strcmp(gateway, "0.0.0.0") == 0) return;
  const char* const argv[] = {"/sbin/route", "add", "default", "gw", gateway, "metric", "1", nullptr};
  if (!Lane_Waiting(LANE_NETWORK, argv)) Queue_Program(LANE_NETWORK, argv, nullptr);
}

uint8_t Read_Interface_Address(uint8_t address_only) {
  NetConfig& net = nrv_work.net_config;
  char address[ADDRESS_TEXT_ROOM] = {};
  char netmask[ADDRESS_TEXT_ROOM] = {};
  char gateway[ADDRESS_TEXT_ROOM] = {};
  if (Board_Interface_Address(address, netmask, gateway) != 0) {
    printf("errno: %d\n", errno);
    return 0;
  }
  uint8_t result = 1;
  // Only the address decides between 1 and 2; a changed netmask or gateway still returns 1.
  if (strncmp(address, net.ip_address, sizeof net.ip_address) != 0) {
    memcpy(net.ip_address, address, sizeof net.ip_address);
    result = 2;
  }
  // With address_only set, the record's netmask and gateway stay as they were.
  if (address_only) return result;
  memcpy(net.netmask, netmask, sizeof net.netmask);
  // An empty gateway returns 0 after the address and netmask are already stored, and the record
  // keeps its old gateway.
  if (!gateway[0]) return 0;
  memcpy(net.gateway, gateway, sizeof net.gateway);
  return result;
}

uint8_t Dhcp_Succeeded() {
  char head[8];
  if (Read_Text_File(DHCP_LOG_PATH, head, sizeof head) < 0) return 0;
  // Seven characters are compared, so "DHCP_OK" followed by anything counts as success.
  return strncmp(head, "DHCP_OK", 7) == 0;
}

uint8_t Dhcp_Flag_File(uint8_t write) {
  if (access(DHCP_FLAG_PATH, F_OK) != 0) {
    printf("\n\rnetconfig %s\n", "Missing");
    return 255;
  }
  if (write) {
    const uint8_t flag = nrv_work.net_config.dhcp;
    // Only 0 and 1 are written; any other switch value leaves the file untouched and returns 255.
    if (flag > 1) return 255;
    char text[4];
    const int n = snprintf(text, sizeof text, "%d\n", flag);
    if (Write_Whole_File(DHCP_FLAG_PATH, text, static_cast<size_t>(n), 0644) != 0) {
      printf("\n\rnetconfig %s\n", "write failed");
      return 255;
    }
    return flag;
  }
  char text[5];
  if (Read_Text_File(DHCP_FLAG_PATH, text, sizeof text) < 0) return 255;
  const long value = strtol(text, nullptr, 10);
  // A value outside 0..1 reads as 255, the same as a missing or unreadable file.
  return value >= 0 && value <= 1 ? static_cast<uint8_t>(value) : 255;
}

void Read_Boot_Mac_Address() {
  // The buffer is static to keep 8 KB off the stack; fw_printenv's output is split into lines in
  // place by overwriting each '\n' with a NUL.
  static char env[8192];
  const char* const argv[] = {"/usr/sbin/fw_printenv", nullptr};
  if (Run_Program_Output(argv, env, sizeof env, FW_PRINTENV_TIMEOUT_MS) < 0) {
    printf("\n\ruboot.tmp %s\n", "Missing");
    return;
  }
  NetConfig& net = nrv_work.net_config;
  char mac[MAC_TEXT + 1];
  bool found = false;
  char* line = env;
  // At most 99 lines are examined, and the loop also stops where the text ends.
  for (int n = 0; n < MAC_LINES && line && *line; n++) {
    char* next = strchr(line, '\n');
    if (next) *next++ = '\0';
    if (Mac_Of_Line(line, mac)) {
      memcpy(net.boot_mac, mac, sizeof mac);
      found = true;
      // Without DHCP the first valid ethaddr line is kept; with DHCP each later valid line
      // overwrites boot_mac, so the last one is kept.
      if (!net.dhcp) break;
    }
    line = next;
  }
  if (!found) printf("\n\rethaddr %s\n", "Missing");
}
