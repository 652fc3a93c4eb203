// snmpd.conf by SNMP version, communities, filter, v3 user and the users the
// agent stored; the hex names of the agent's own file; the agent's signal.
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "daemon/services/net_config_file.h"
#include "daemon/services/snmpd_conf.h"
#include "tests/daemon/main/request_fixture.h"
#include "tests/test_files.h"

namespace {


// The agent's own file: users "nrv" (configured), "op3" (hex) and "Tech" (quoted).
const char STORED[] =
    "# comment\n"
    "usmUser 1 3 0x80001f8880aa 0x6e7276 0x6e7276 NULL .1.3.6.1.6.3.10.1.1.2 0x11 .1.3.6.1.6.3.10.1.2.2 0x22 \"\"\n"
    "usmUser 1 3 0x80001f8880aa 0x6F7033 0x6F7033 NULL .1.3.6.1.6.3.10.1.1.2 0x11 .1.3.6.1.6.3.10.1.2.2 0x22 \"\"\n"
    "usmUser 1 3 0x80001f8880aa \"Tech\" \"Tech\" NULL .1.3.6.1.6.3.10.1.1.2 0x11 .1.3.6.1.6.3.10.1.2.2 0x22 \"\"\n"
    "setserialno 1234\n";

// The stamp comes from the date and time that SetUp copies into the system state, so every file
// written in these cases starts with this same line.
constexpr char HEAD[] = "#snmpd.conf: created  13.12.2026 / 01:02:03\n";
// Every version case ends with these lines because authentication traps stay at their default; the
// trap case builds its own ending, with trapsink lines and authtrapenable 1.
constexpr char TAIL[] = "\nsysservices 72\nauthtrapenable 2\n";

// Gives the address in network byte order, as inet_pton writes it, which is the form the filter
// and trap arrays hold; the cases pass only well-formed dotted addresses.
uint32_t Quad(const char* text) {
  struct in_addr a;
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

class SnmpdConf : public RequestBoard {
 protected:
  void SetUp() override {
    RequestBoard::SetUp();
    // With the agent's own file removed, a case sees stored users only when it writes that file
    // itself.
    unlink(SNMPD_STORED_PATH);
    // Set_Net_Defaults prints to stdout; the capture is read and dropped so its messages stay out
    // of the test log.
    testing::internal::CaptureStdout();
    Set_Net_Defaults();
    testing::internal::GetCapturedStdout();
    // Set after the defaults so HEAD's stamp matches; memcpy writes only the ten and eight
    // characters, with no terminator.
    memcpy(nrv_work.system_state.date_text, "13.12.2026", 10);
    memcpy(nrv_work.system_state.time_text, "01:02:03", 8);
    // Pid 0 is below 1, so the writer signals no agent in a case that does not set the slot
    // itself.
    shared_segment->client_slots[SLOT_SNMP].pid = 0;
  }
  static NetConfig& Net() { return nrv_work.net_config; }
  // Writes with argument 0, drops what the writer prints and returns the whole file, so each check
  // compares the complete text.
  static std::string Conf() {
    testing::internal::CaptureStdout();
    Write_Snmpd_Conf(0);
    testing::internal::GetCapturedStdout();
    return Read_File(SNMPD_CONF_PATH);
  }
};

// With no edit, the read and write communities are the same, so one readsec line and one access
// line granting read for both read and write come out; a different write community splits every
// line into a read and a write part.
TEST_F(SnmpdConf, GoldenFilesByVersion) {
  struct Case {
    const char* name;
    void (*edit)(NetConfig&);
    bool stored;
    std::string body;
  } cases[] = {
      {"v1 same, no filter", [](NetConfig&) {}, false,
       "com2sec readsec  default pantle\ngroup readgroup  v1 readsec\nview read  included .1 80\n"
       "access readgroup  \"\" any noauth exact read read none\n"},
      {"v1 different, no filter", [](NetConfig& n) { strcpy(n.write_community, "wr1te"); }, false,
       "com2sec readsec  default pantle\ncom2sec writesec default wr1te\ngroup readgroup  v1 readsec\n"
       "group writegroup v1 writesec\nview read  included .1 80\nview write included .1 80\n"
       "access readgroup  \"\" any noauth exact read none  none\n"
       "access writegroup \"\" any noauth exact none write none\n"},
      {"v1 different, filter",
       [](NetConfig& n) {
         strcpy(n.write_community, "wr1te");
         // Only the nonzero filter entries, 0 and 5, appear, in index order, each with a readsec
         // and a writesec line, and together they replace "default".
         n.snmp_filter[0] = Quad("10.0.0.7");
         n.snmp_filter[5] = Quad("192.168.5.1");
       },
       false,
       "com2sec readsec  10.0.0.7 pantle\ncom2sec writesec 10.0.0.7 wr1te\n"
       "com2sec readsec  192.168.5.1 pantle\ncom2sec writesec 192.168.5.1 wr1te\n"
       "group readgroup  v1 readsec\ngroup writegroup v1 writesec\nview read  included .1 80\n"
       "view write included .1 80\naccess readgroup  \"\" any noauth exact read none  none\n"
       "access writegroup \"\" any noauth exact none write none\n"},
      {"v1 same, filter", [](NetConfig& n) { n.snmp_filter[11] = Quad("10.0.0.9"); }, false,
       "com2sec readsec  10.0.0.9 pantle\ngroup readgroup  v1 readsec\nview read  included .1 80\n"
       "access readgroup  \"\" any noauth exact read read none\n"},
      {"v1 without a community", [](NetConfig& n) { n.read_community[0] = n.write_community[0] = 0; }, false,
       "group readgroup  v1 readsec\nview read  included .1 80\n"
       "access readgroup  \"\" any noauth exact read read none\n"},
      {"v3 with password, stored users", [](NetConfig& n) { n.snmp_version = 1; }, true,
       "createUser nrv MD5 \"vek_tumbal\" DES\nrwuser nrv\nrwuser op3\nrwuser Tech\n"},
      {"v3 without password, stored users",
       [](NetConfig& n) {
         n.snmp_version = 1;
         // Without a password the configured user gets neither createUser nor rwuser, and the
         // stored line with that name is still left out, so only op3 and Tech remain.
         n.snmp_password[0] = 0;
       },
       true, "rwuser op3\nrwuser Tech\n"},
      {"v3 without stored users", [](NetConfig& n) { n.snmp_version = 1; }, false,
       "createUser nrv MD5 \"vek_tumbal\" DES\nrwuser nrv\n"},
      {"off", [](NetConfig& n) { n.snmp_version = 2; }, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All the cases share one fixture, so SetUp runs again to restore the defaults and remove the
    // stored file before each case.
    SetUp();
    if (c.stored) Write_Text_File(SNMPD_STORED_PATH, STORED);
    c.edit(Net());
    EXPECT_EQ(Conf(), HEAD + c.body + TAIL);
  }
}

TEST_F(SnmpdConf, TrapSinksAndAuthenticationTraps) {
  Net().snmp_version = 2;
  Net().auth_traps = 1;
  Net().trap_enabled[0] = 1;
  Net().trap_address[0] = Quad("10.1.1.1");
  // Only entries with both an enabled flag and a nonzero address give a trapsink: of indexes 0 to
  // 3, that is 0 and 2, written in index order.
  Net().trap_address[1] = Quad("10.1.1.2");  // not enabled
  Net().trap_enabled[3] = 1;                  // no address
  Net().trap_enabled[2] = 1;
  Net().trap_address[2] = Quad("10.1.1.3");
  EXPECT_EQ(Conf(), std::string(HEAD) + "\nsysservices 72\ntrapsink 10.1.1.1\ntrapsink 10.1.1.3\nauthtrapenable 1\n");
}

// Decoding stops at the first pair that is not two hex digits, so "4e5g" keeps one character, a
// lone "4" gives an empty name and a space ends the field.
TEST_F(SnmpdConf, HexNamesDecodeInEitherCaseUpToTheEndOfTheirField) {
  struct Case {
    const char* hex;
    const char* name;
  } cases[] = {
      {"6e7276 rest", "nrv"},
      {"4E5256", "NRV"},
      {"4e5g", "N"},
      {"", ""},
      {"4", ""},
      // 31 pairs: the name stops at 29 characters.
      {"41414141414141414141414141414141414141414141414141414141414141", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
  };
  for (const Case& c : cases) {
    // The buffer is SNMP_USER_ROOM bytes; the 31-pair case shows the name capped at 29 characters
    // plus the terminator.
    char out[SNMP_USER_ROOM];
    Decode_Hex_Name(c.hex, out, sizeof out);
    EXPECT_STREQ(out, c.name) << c.hex;
  }
}

TEST_F(SnmpdConf, StoredUsersComeFrom29LinesBesideCommentsAtMostTen) {
  std::string text;
  // Twelve usmUser lines named u0 to u9 and then u0 and u1 again; name[9] being u9 shows the
  // eleventh and twelfth lines do not overwrite the ten slots.
  for (int k = 0; k < 12; k++) text += "usmUser 1 3 0x80 0x753" + std::to_string(k % 10) + " 0x00\n";
  Write_Text_File(SNMPD_STORED_PATH, text);
  SnmpUsers users;
  Read_Snmp_Users(&users);
  EXPECT_STREQ(users.name[0], "u0");
  EXPECT_STREQ(users.name[9], "u9");
  // Comments do not count; other lines do.
  text.clear();
  // Neither comment nor blank lines count, so the 28 engineBoots lines make the first usmUser line
  // the 29th counted line, and it is read; the second one is the 30th and is not.
  for (int k = 0; k < 40; k++) text += "# comment\n\n";
  for (int k = 0; k < 28; k++) text += "engineBoots 1\n";
  text += "usmUser 1 3 0x80 0x41 0x41\nusmUser 1 3 0x80 0x42 0x42\n";
  Write_Text_File(SNMPD_STORED_PATH, text);
  Read_Snmp_Users(&users);
  EXPECT_STREQ(users.name[0], "A");
  // An empty name[1] also shows that the second read clears the u1 left in that slot by the first
  // read.
  EXPECT_STREQ(users.name[1], "");
  unlink(SNMPD_STORED_PATH);
  testing::internal::CaptureStdout();
  Read_Snmp_Users(&users);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "/var/net-snmp/snmpd.conf creation failed\n");
}

// Decoded names holding a space or a line break are dropped, so only the configured user's two
// lines remain.
TEST_F(SnmpdConf, AStoredNameThatIsNoPlainTokenIsLeftOut) {
  Net().snmp_version = 1;
  // "a b" and "x\nrwuser evil" as hex.
  Write_Text_File(SNMPD_STORED_PATH, "usmUser 1 3 0x80 0x612062 0x00\nusmUser 1 3 0x80 0x780a72777573657220657669 0x00\n");
  EXPECT_EQ(Conf(), HEAD + std::string("createUser nrv MD5 \"vek_tumbal\" DES\nrwuser nrv\n") + TAIL);
}

TEST_F(SnmpdConf, OnlyARunningAgentGetsSigHup) {
  pid_t child = fork();
  if (child == 0) {
    // The name set through prctl is what /proc/<pid>/comm shows; the writer signals a pid only
    // when that process is named snmpd.
    prctl(PR_SET_NAME, "snmpd");
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 1);
  // Another program under the pid: no signal.
  pid_t other = fork();
  if (other == 0) {
    pause();
    _exit(0);
  }
  shared_segment->client_slots[SLOT_SNMP].pid = other;
  Conf();
  // Had Conf sent SIGHUP, the paused process would already have ended by it, and waitpid would
  // report SIGHUP, not SIGKILL.
  kill(other, SIGKILL);
  int other_status = 0;
  waitpid(other, &other_status, 0);
  EXPECT_EQ(WTERMSIG(other_status), SIGKILL);
  // Waits up to about a second for the child's rename to show in /proc; before that, Conf could
  // see the old name and send nothing.
  for (int tries = 0; tries < 1000; tries++) {
    char name[32] = "";
    FILE* f = fopen(("/proc/" + std::to_string(child) + "/comm").c_str(), "r");
    if (f && fgets(name, sizeof name, f)) {}
    if (f) fclose(f);
    if (strcmp(name, "snmpd\n") == 0) break;
    usleep(1000);
  }
  shared_segment->client_slots[SLOT_SNMP].pid = child;
  Conf();
  int status = 0;
  // SIGHUP's default action ends the paused child, so waitpid reports it as signalled by SIGHUP.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  // Pid 1 (init) and below are never signalled.
  shared_segment->client_slots[SLOT_SNMP].pid = 1;
  // These two calls only have to return: kill with pid 1 would reach init, and with -1 every
  // process the test may signal.
  Conf();
  shared_segment->client_slots[SLOT_SNMP].pid = -1;
  Conf();
}

}  // namespace
