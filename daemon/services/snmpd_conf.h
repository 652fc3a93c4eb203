// The SNMP agent's configuration: communities, filter, v3 user, trap sinks
// and authentication traps from the network settings record; then the agent
// is told (SIGHUP) or restarted. Every name goes into the file only when it
// is a plain token, so no setting can add a line of its own.
#pragma once
#include <cstdint>

constexpr char SNMPD_CONF_PATH[] = "/etc/snmp/snmpd.conf";
constexpr char SNMPD_STORED_PATH[] = "/var/net-snmp/snmpd.conf";
constexpr int SNMP_STORED_USERS = 10;
constexpr int SNMP_USER_ROOM = 30;

struct SnmpUsers {
  char name[SNMP_STORED_USERS][SNMP_USER_ROOM];
};

// Writes SNMPD_CONF_PATH; restart 1 restarts the agent, 0 sends it SIGHUP
// (only when slot 4 holds the pid of a running "snmpd").
void Write_Snmpd_Conf(uint8_t restart);

// Starts the new agent once the one that a restart stopped has ended (at
// most 6 s: SIGKILL after 5 s); nothing while no restart waits. Each pass.
void Agent_Restart_Step();

// The v3 user names that the agent stored in SNMPD_STORED_PATH ("usmUser"
// lines among the first 29 lines that are no comment; the name after the
// engine id, in hex or in quotes): at most 10, 29 characters each.
void Read_Snmp_Users(SnmpUsers* users);

// Decodes hex digit pairs (either case) from text into out (room bytes, NUL
// included) up to the end of the hex field; the number of characters.
int Decode_Hex_Name(const char* text, char* out, int room);
// The name field of one "usmUser" line into out; its length (0: none).
int Take_Stored_Name(const char* line, char* out, int room);
