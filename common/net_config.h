// NetConfig: the network settings record (region net_config and the body of
// NET.CFG). Texts are NUL-terminated inside their room; addresses are IPv4 in
// network byte order.
#pragma once
#include <cstddef>
#include <cstdint>

// The SNMP trap receivers the settings hold.
constexpr int TRAP_RECEIVERS = 4;

#pragma pack(push, 1)
struct NetConfig {
  // Only the first byte is a flag: the bytes behind it carry settings of their own.
  uint8_t changed;
  uint8_t defaults_mark;           // 1 once the defaults were set
  uint8_t reserved_2;
  uint8_t trap_enabled[TRAP_RECEIVERS];
  uint8_t ftp_enabled;
  uint8_t telnet_enabled;
  uint8_t auth_traps;
  char read_community[21];
  char write_community[21];
  char trap_community[21];
  char unit_name[41];
  char contact[41];
  char location[41];
  char web_user[21];
  char web_password[21];
  uint8_t reserved_238;
  uint8_t terminal_timeout;
  uint32_t trap_address[TRAP_RECEIVERS];
  uint32_t snmp_filter[12];
  char ip_address[16];             // also the board's host name
  char netmask[16];
  char gateway[16];                // also the reachability check's address
  char boot_mac[18];
  char nrv_password[42];
  char admin_password[84];
  int32_t http_port;
  uint8_t dhcp;
  uint8_t ssl;
  uint8_t reserved_502[2];
  int32_t https_port;
  uint8_t ntp_enabled;
  uint8_t tz_index;
  uint8_t reserved_510[2];
  int32_t ntp_interval;
  char ntp_server[2][16];
  char dst_start[7];
  char dst_end[7];
  uint8_t ethernet_mode;
  uint8_t ppp_dial_in;
  char dial_in_local[16];
  char dial_in_remote[16];
  char msn[31];
  char callback_number[31];
  char dial_in_user[21];
  char dial_in_password[21];
  uint8_t modem_type;
  uint8_t baud_index;
  uint8_t ppp_dial_out;
  char dial_out_local[16];
  char dial_out_remote[16];
  char dial_out_number[31];
  char dial_out_user[21];
  char dial_out_password[21];
  uint8_t snmp_version;
  char snmp_user[21];
  char snmp_password[21];
  char smtp_server[16];
  uint8_t smtp_auth;
  char smtp_user[21];
  char smtp_password[27];
  char mail_sender[41];
  char mail_reply_to[41];
  char mail_recipient[4][41];
  uint8_t mail_unit_messages;
  char syslog_server[2][16];
  uint8_t syslog_facility;         // messages go to local n
  uint8_t remote_logging;
  uint8_t reserved_1197[3];
};
#pragma pack(pop)

static_assert(sizeof(NetConfig) == 1200);

// The one port the web server listens on, as its configuration is written:
// the HTTPS port with SSL on, else the HTTP port; 0 when that is no port.
inline int32_t Web_Listen_Port(const NetConfig& net) {
  const int32_t port = net.ssl ? net.https_port : net.http_port;
  return port >= 1 && port <= 65535 ? port : 0;
}
static_assert(offsetof(NetConfig, trap_enabled) == 3);
static_assert(offsetof(NetConfig, ftp_enabled) == 7);
static_assert(offsetof(NetConfig, telnet_enabled) == 8);
static_assert(offsetof(NetConfig, auth_traps) == 9);
static_assert(offsetof(NetConfig, read_community) == 10);
static_assert(offsetof(NetConfig, write_community) == 31);
static_assert(offsetof(NetConfig, trap_community) == 52);
static_assert(offsetof(NetConfig, unit_name) == 73);
static_assert(offsetof(NetConfig, contact) == 114);
static_assert(offsetof(NetConfig, location) == 155);
static_assert(offsetof(NetConfig, web_user) == 196);
static_assert(offsetof(NetConfig, web_password) == 217);
static_assert(offsetof(NetConfig, terminal_timeout) == 239);
static_assert(offsetof(NetConfig, trap_address) == 240);
static_assert(offsetof(NetConfig, snmp_filter) == 256);
static_assert(offsetof(NetConfig, ip_address) == 304);
static_assert(offsetof(NetConfig, netmask) == 320);
static_assert(offsetof(NetConfig, gateway) == 336);
static_assert(offsetof(NetConfig, boot_mac) == 352);
static_assert(offsetof(NetConfig, nrv_password) == 370);
static_assert(offsetof(NetConfig, admin_password) == 412);
static_assert(offsetof(NetConfig, http_port) == 496);
static_assert(offsetof(NetConfig, dhcp) == 500);
static_assert(offsetof(NetConfig, ssl) == 501);
static_assert(offsetof(NetConfig, https_port) == 504);
static_assert(offsetof(NetConfig, ntp_enabled) == 508);
static_assert(offsetof(NetConfig, tz_index) == 509);
static_assert(offsetof(NetConfig, ntp_interval) == 512);
static_assert(offsetof(NetConfig, ntp_server) == 516);
static_assert(offsetof(NetConfig, dst_start) == 548);
static_assert(offsetof(NetConfig, dst_end) == 555);
static_assert(offsetof(NetConfig, ethernet_mode) == 562);
static_assert(offsetof(NetConfig, ppp_dial_in) == 563);
static_assert(offsetof(NetConfig, dial_in_local) == 564);
static_assert(offsetof(NetConfig, dial_in_remote) == 580);
static_assert(offsetof(NetConfig, msn) == 596);
static_assert(offsetof(NetConfig, callback_number) == 627);
static_assert(offsetof(NetConfig, dial_in_user) == 658);
static_assert(offsetof(NetConfig, dial_in_password) == 679);
static_assert(offsetof(NetConfig, modem_type) == 700);
static_assert(offsetof(NetConfig, baud_index) == 701);
static_assert(offsetof(NetConfig, ppp_dial_out) == 702);
static_assert(offsetof(NetConfig, dial_out_local) == 703);
static_assert(offsetof(NetConfig, dial_out_remote) == 719);
static_assert(offsetof(NetConfig, dial_out_number) == 735);
static_assert(offsetof(NetConfig, dial_out_user) == 766);
static_assert(offsetof(NetConfig, dial_out_password) == 787);
static_assert(offsetof(NetConfig, snmp_version) == 808);
static_assert(offsetof(NetConfig, snmp_user) == 809);
static_assert(offsetof(NetConfig, snmp_password) == 830);
static_assert(offsetof(NetConfig, smtp_server) == 851);
static_assert(offsetof(NetConfig, smtp_auth) == 867);
static_assert(offsetof(NetConfig, smtp_user) == 868);
static_assert(offsetof(NetConfig, smtp_password) == 889);
static_assert(offsetof(NetConfig, mail_sender) == 916);
static_assert(offsetof(NetConfig, mail_reply_to) == 957);
static_assert(offsetof(NetConfig, mail_recipient) == 998);
static_assert(offsetof(NetConfig, mail_unit_messages) == 1162);
static_assert(offsetof(NetConfig, syslog_server) == 1163);
static_assert(offsetof(NetConfig, syslog_facility) == 1195);
static_assert(offsetof(NetConfig, remote_logging) == 1196);

// n of local n, the facility of the system's syslog messages (+1195): local0
// for a stray number, which must not pick another facility.
inline uint8_t Syslog_Local_Number(uint8_t n) { return n <= 7 ? n : 0; }
