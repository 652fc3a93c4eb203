// The network interface and what the board learnt about it: eth0's address,
// host name and default route, the Ethernet link mode, the DHCP flag file of
// the system start-up, the MAC address of the boot loader environment, and
// the web server's restart. Every function works on the daemon's working
// copy of the network record; the callers decide when.
#pragma once
#include <cstdint>

constexpr char DHCP_FLAG_PATH[] = "/jffs2/etc/dhcp/netconfig";
constexpr char DHCP_LOG_PATH[] = "/tmpfs/tmp/dhcp.log";

// "killall appWeb", then "/usr/sbin/appWeb", one after the other; a start
// still waiting covers this restart.
void Restart_Web_Server();

// The host name := the record's address text (a dotted quad only).
void Set_Host_Name();

// eth0 up with the record's address and netmask, the host name, and a web
// server restart. 1, or 0 (nothing done) when one is no dotted quad.
int Configure_Interface();

// The default route through the record's gateway; none for 0.0.0.0 or a
// text that is no dotted quad.
void Add_Default_Route();

// eth0's address into the record; unless address_only, its netmask and
// default gateway too. 2 the address changed, 1 unchanged, 0 failure (no
// address; without address_only also no default route).
uint8_t Read_Interface_Address(uint8_t address_only);

// 1 when the DHCP client's log begins "DHCP_OK", else 0.
uint8_t Dhcp_Succeeded();

// write 1: the record's DHCP switch into the flag file, giving it; write 0:
// the flag read back. 0 or 1, 255 for a missing file, a failed write or a
// value above 1.
uint8_t Dhcp_Flag_File(uint8_t write);

// ethtool by the record's Ethernet mode; unless quiet, the mode as an event.
void Set_Ethernet_Mode(uint8_t quiet);

// The MAC address of the boot loader environment into the record (with
// DHCP the last "ethaddr" line, else the first). Waits for fw_printenv,
// bounded: start-up only.
void Read_Boot_Mac_Address();
