/*
 * Builds the SNMP agent's configuration text from the network record in one static buffer, writes
 * it as a private file, and then sends the agent SIGHUP or restarts it. Version 0 writes community
 * lines and version 1 writes the v3 user plus the users the agent stored itself; trap sinks and
 * the authentication-trap switch follow either way. A restart takes several passes: Tell_Agent
 * sends SIGTERM and records it in agent_restart, and Agent_Restart_Step, called each pass,
 * escalates to SIGKILL and then starts the new agent. Read_Snmp_Users and Take_Stored_Name parse
 * the agent's own stored file.
 */
#include "daemon/services/snmpd_conf.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/net_config.h"
#include "common/process_name.h"
#include "common/shm.h"
#include "common/text_format.h"
#include "daemon/services/net_items.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/file_ops.h"
#include "daemon/records/record_file.h"
#include "daemon/services/setting_checks.h"
#include "daemon/base/time_base.h"

namespace {

// This counts only non-comment, non-blank lines of the stored file.
constexpr int STORED_LINES = 29;
constexpr size_t LINE_ROOM = 200;
constexpr int FILTERS = 12;

struct Token {
  char text[32];
  bool ok;  // non-empty and allowed
};

// A record text as a token of the given kind; a refused one is named on the
// console (never its value) and its line is left out.
template <size_t N>
Token Take_Token(const char (&field)[N], NetItemKind kind, const char* what) {
  Token t;
  // A record field longer than the 32-byte token fails to compile.
  static_assert(N <= sizeof t.text);
  Copy_Field(t.text, sizeof t.text, field, N);
  // An empty text is not ok but prints nothing, because an unset setting is not a refusal.
  t.ok = t.text[0] != 0 && Net_Text_Allowed(kind, t.text);
  if (t.text[0] != 0 && !t.ok) printf("snmpd.conf: %s refused\n\r", what);
  return t;
}

// address holds the IPv4 address in network byte order, as s_addr does, and text needs
// INET_ADDRSTRLEN bytes.
void Address_Text(uint32_t address, char* text) {
  struct in_addr a;
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, INET_ADDRSTRLEN);
}

void Add_Version_1(TextBuffer* out, const NetConfig& net) {
  Token read = Take_Token(net.read_community, ITEM_NAME, "read community");
  Token write = Take_Token(net.write_community, ITEM_NAME, "write community");
  // Equal texts make one community, and so do two empty or refused ones. Then only readsec lines
  // are written, and a single access line gives the read view for both reading and writing.
  const bool same = strcmp(read.text, write.text) == 0;
  bool any_filter = false;
  // Each nonzero filter slot ties the communities to that source address; with no slot set, the
  // "default" lines are used instead.
  for (int i = 0; i < FILTERS; i++) {
    if (net.snmp_filter[i] == 0) continue;
    any_filter = true;
    char address[INET_ADDRSTRLEN];
    Address_Text(net.snmp_filter[i], address);
    if (read.ok) Text_Append(out, "com2sec readsec  %s %s\n", address, read.text);
    if (!same && write.ok) Text_Append(out, "com2sec writesec %s %s\n", address, write.text);
  }
  if (!any_filter) {
    if (read.ok) Text_Append(out, "com2sec readsec  default %s\n", read.text);
    if (!same && write.ok) Text_Append(out, "com2sec writesec default %s\n", write.text);
  }
  Text_Append(out, "group readgroup  v1 readsec\n");
  if (!same) Text_Append(out, "group writegroup v1 writesec\n");
  Text_Append(out, "view read  included .1 80\n");
  if (same) {
    Text_Append(out, "access readgroup  \"\" any noauth exact read read none\n");
  } else {
    Text_Append(out, "view write included .1 80\n");
    Text_Append(out, "access readgroup  \"\" any noauth exact read none  none\n");
    Text_Append(out, "access writegroup \"\" any noauth exact none write none\n");
  }
}

void Add_Version_3(TextBuffer* out, const NetConfig& net) {
  Token user = Take_Token(net.snmp_user, ITEM_NAME, "v3 user");
  Token password = Take_Token(net.snmp_password, ITEM_PASSWORD, "v3 password");
  // Both must pass, so a refused password drops the record's user completely, including its rwuser
  // line.
  if (user.ok && password.ok) {
    Text_Append(out, "createUser %s MD5 \"%s\" DES\n", user.text, password.text);
    Text_Append(out, "rwuser %s\n", user.text);
  }
  static SnmpUsers stored;
  Read_Snmp_Users(&stored);
  for (const char* name : stored.name) {
    // Empty slots are skipped, and so is a stored name equal to the record's user; when that user
    // passed, it already has its rwuser line.
    if (!name[0] || strcmp(name, user.text) == 0) continue;
    if (!Net_Text_Allowed(ITEM_NAME, name)) {
      printf("snmpd.conf: stored user refused\n\r");
      continue;
    }
    Text_Append(out, "rwuser %s\n", name);
  }
  // The token is a stack copy of the password and is wiped before return.
  explicit_bzero(password.text, sizeof password.text);
}

int Hex_Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Any program of the group can write slot 4: its pid is signalled only when
// it names a running agent.
// A restart in progress: the old agent was sent SIGTERM at `since`.
struct AgentRestart {
  int32_t pid;
  uint32_t since;
  bool killed;  // SIGKILL sent after AGENT_END_MS
  bool pending;
};
AgentRestart agent_restart;

// Trace: SIGTERM goes out at since. If the agent is still running at since + 5000, it gets
// SIGKILL. At since + 6000 the new agent starts either way, or earlier as soon as the old one is
// gone.
constexpr uint32_t AGENT_END_MS = 5000;
constexpr uint32_t AGENT_KILL_MS = 1000;

// kill with pid 0 or a negative pid reaches whole process groups, and pid 1 is init. So only pids
// above 1 that Process_Is matches to "snmpd" are signalled.
bool Is_Agent(int32_t pid) { return pid > 1 && Process_Is(pid, "snmpd"); }

void Tell_Agent(uint8_t restart) {
  // Without the shared segment the pid is 0, and no agent is told.
  const int32_t pid = shared_segment ? shared_segment->client_slots[SLOT_SNMP].pid : 0;
  if (!Is_Agent(pid)) return;
  if (!restart) {
    kill(pid, SIGHUP);
    return;
  }
  // The new agent starts once the old one has let go of its port:
  // Agent_Restart_Step watches it from the next pass on.
  if (agent_restart.pending) return;
  kill(pid, SIGTERM);
  agent_restart = {pid, now, false, true};
}

}  // namespace

// Reads pairs until a pair has a non-hex digit or out has room only for the NUL; a lone trailing
// digit is dropped. Example: "414263" with room 3 gives "AB" and returns 2. The low digit is read
// only after a valid high one, so a NUL in the high position stops the scan.
int Decode_Hex_Name(const char* text, char* out, int room) {
  int n = 0;
  while (n + 1 < room) {
    int high = Hex_Digit(text[2 * n]);
    int low = high < 0 ? -1 : Hex_Digit(text[2 * n + 1]);
    if (low < 0) break;
    out[n++] = static_cast<char>(high * 16 + low);
  }
  if (room > 0) out[n] = 0;
  return n;
}

// The name field of a "usmUser" line: after the engine id, as hex digits
// ("0x...") or, as the agent writes a printable name, in double quotes.
int Take_Stored_Name(const char* line, char* out, int room) {
  out[0] = 0;
  const char* p = line;
  // Four skips of a field plus its trailing blanks leave p at the fifth blank-separated field,
  // counting "usmUser" as the first.
  for (int field = 0; field < 4; field++) {
    p += strcspn(p, " \t");
    p += strspn(p, " \t");
  }
  // A "0x" field is decoded as hex; any other unquoted form yields no name.
  if (strncmp(p, "0x", 2) == 0) return Decode_Hex_Name(p + 2, out, room);
  if (*p != '"') return 0;
  const char* end = strchr(p + 1, '"');
  if (!end) return 0;
  int n = static_cast<int>(end - p - 1);
  // A quoted name longer than room - 1 is cut to fit.
  if (n > room - 1) n = room - 1;
  memcpy(out, p + 1, static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

void Read_Snmp_Users(SnmpUsers* users) {
  // Zeroing first means unfilled slots stay empty names, and a missing file leaves an empty table.
  memset(users, 0, sizeof *users);
  FILE* file = fopen(SNMPD_STORED_PATH, "re");
  if (!file) {
    printf("%s %s\n", SNMPD_STORED_PATH, "creation failed");
    return;
  }
  char line[LINE_ROOM];
  int found = 0;
  int lines = 0;
  // The agent heads its file with a block of comments: only other lines count.
  while (lines < STORED_LINES && found < SNMP_STORED_USERS && fgets(line, sizeof line, file)) {
    if (line[0] == '#' || line[0] == '\n') continue;
    lines++;
    if (strncmp(line, "usmUser", 7) != 0) continue;
    // Only a line that yields a nonempty name fills a slot, and the scan stops after
    // SNMP_STORED_USERS names.
    if (Take_Stored_Name(line, users->name[found], SNMP_USER_ROOM) > 0) found++;
  }
  fclose(file);
}

void Write_Snmpd_Conf(uint8_t restart) {
  static TextBuffer out;
  const NetConfig& net = nrv_work.net_config;
  const FileStamp stamp = File_Stamp();
  Text_Clear(&out);
  Text_Append(&out, "#snmpd.conf: created  %s / %s\n", stamp.date, stamp.time);
  // snmp_version 0 gives the community block, 1 the v3 block, and any other value neither.
  if (net.snmp_version == 0) Add_Version_1(&out, net);
  if (net.snmp_version == 1) Add_Version_3(&out, net);
  Text_Append(&out, "\nsysservices 72\n");
  for (int r = 0; r < TRAP_RECEIVERS; r++) {
    // A receiver is written only when it is switched on and has a nonzero address.
    if (!net.trap_enabled[r] || net.trap_address[r] == 0) continue;
    char address[INET_ADDRSTRLEN];
    Address_Text(net.trap_address[r], address);
    Text_Append(&out, "trapsink %s\n", address);
  }
  // On is written as 1 and off as 2.
  Text_Append(&out, "authtrapenable %d\n", net.auth_traps ? 1 : 2);
  // The file names communities and the v3 password.
  const bool failed = Write_Text_Buffer(SNMPD_CONF_PATH, out, RECORD_MODE_PRIVATE) != 0;
  // The buffer is wiped whether or not the write succeeded.
  explicit_bzero(out.text, sizeof out.text);
  if (failed) printf("snmpd.conf %s\n", "creation failed");
  fflush(stdout);
  // The agent is told even when the write failed.
  Tell_Agent(restart);
}

void Agent_Restart_Step() {
  if (!agent_restart.pending) return;
  // Unsigned subtraction keeps the wait correct when now wraps past zero.
  const uint32_t waited = now - agent_restart.since;
  // A pid that has ended, or now belongs to a process not named snmpd, counts as gone, and the new
  // agent starts at once.
  if (Is_Agent(agent_restart.pid)) {
    if (waited < AGENT_END_MS) return;
    if (!agent_restart.killed) {
      printf("snmpd %d did not end, killed\n", static_cast<int>(agent_restart.pid));
      fflush(stdout);
      kill(agent_restart.pid, SIGKILL);
      agent_restart.killed = true;
      return;
    }
    if (waited < AGENT_END_MS + AGENT_KILL_MS) return;
  }
  // pending is cleared before the start, so a failed start is not retried here.
  agent_restart.pending = false;
  const char* const argv[] = {"./snmpd", "-l", "/dev/null", nullptr};
  Run_Program(argv);
}
