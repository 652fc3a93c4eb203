// NET.CFG: defaults from the factory file, the four older layouts and what
// each conversion fills in, the status words of a bad file, and the saved
// file's bytes and mode.
#include <sys/stat.h>
#include <unistd.h>

#include "daemon/services/net_config_file.h"
#include "daemon/services/net_services.h"
#include "tests/daemon/main/request_fixture.h"
#include "tests/test_files.h"

namespace {

constexpr char NET_FILE[] = "/home/hb2/NET.CFG";
using Bytes = std::vector<uint8_t>;

// Put_File writes the bytes exactly as given and adds no header. A failed ASSERT_NE inside this
// void helper returns only from the helper, so the calling test goes on.
void Put_File(const Bytes& bytes) {
  FILE* f = fopen(NET_FILE, "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Image builds 16 header bytes from four native-order words (date, format, magic, size), then the
// first `size` bytes of `body`. The size word is always NET_CONFIG_SIZE, whatever `size` is. A
// short body therefore gives a file that holds less than its header claims, as the 1199-byte case
// below does.
Bytes Image(uint32_t date, uint32_t format, const void* body, size_t size, uint32_t magic = NET_CONFIG_MAGIC) {
  const uint32_t header[4] = {date, format, magic, NET_CONFIG_SIZE};
  Bytes out(16 + size);
  memcpy(out.data(), header, 16);
  memcpy(out.data() + 16, body, size);
  return out;
}

// A record as an operator left it: a field in each old layout's part differs
// from its default.
NetConfig Operator_Record() {
  // Set_Net_Defaults prints while it works. The capture swallows that output, and each
  // CaptureStdout must be ended by GetCapturedStdout before the next one starts.
  testing::internal::CaptureStdout();
  Set_Net_Defaults();
  testing::internal::GetCapturedStdout();
  NetConfig net = nrv_work.net_config;
  // The global record is zeroed so the loader under test starts blank and does not find the
  // defaults this helper just set.
  memset(&nrv_work.net_config, 0, sizeof net);
  strcpy(net.ip_address, "10.9.8.7");
  net.trap_enabled[0] = 1;
  net.snmp_filter[0] = 0x0100000A;
  net.http_port = 8080;
  net.ntp_interval = 48;
  strcpy(net.snmp_password, "old_v3_pw");
  net.mail_unit_messages = 1;
  net.syslog_facility = 3;
  return net;
}

class NetConfigFile : public RequestBoard {
 protected:
  void SetUp() override {
    RequestBoard::SetUp();
    // A case puts a folder where the DHCP flag file stands.
    static const std::vector<KeptFile> flag_file = Keep_Files({DHCP_FLAG_PATH, DHCP_LOG_PATH});
    // Putting the files back removes the folder the DHCP case leaves at DHCP_FLAG_PATH before the
    // next test runs.
    Put_Back_Files(flag_file);
    Reset();
  }
  // Reset removes the file, so a case sees it missing unless it writes one. It also zeroes the
  // record, so every checked value has to come from the load. Generation 3 is the one that accepts
  // the 20070403 layout; generation 2 refuses it in the table below.
  static void Reset() {
    unlink(NET_FILE);
    memset(&nrv_work.net_config, 0, sizeof nrv_work.net_config);
    nrv_work.system_state.hw_generation = 3;
  }

  // Load returns everything the loader printed, where each status line ends in "\n\r". An empty
  // string means a current file loaded with nothing to report.
  static std::string Load() {
    testing::internal::CaptureStdout();
    Load_Net_Config();
    return testing::internal::GetCapturedStdout();
  }
  static const NetConfig& Net() { return nrv_work.net_config; }
};

// Expect_Defaults checks a sample of the factory record. Every case that must end in defaults runs
// it, whether the file was missing or unreadable.
void Expect_Defaults(const NetConfig& n) {
  EXPECT_EQ(n.defaults_mark, 1);
  EXPECT_EQ(n.ftp_enabled, 1);
  EXPECT_EQ(n.telnet_enabled, 1);
  EXPECT_STREQ(n.read_community, "pantle");
  EXPECT_STREQ(n.write_community, "pantle");
  EXPECT_STREQ(n.trap_community, "pantle");
  EXPECT_STREQ(n.unit_name, "Name of the Unit");
  EXPECT_STREQ(n.web_password, "tuk");
  EXPECT_STREQ(n.ip_address, "192.168.0.190");
  EXPECT_STREQ(n.netmask, "255.255.255.0");
  EXPECT_STREQ(n.gateway, "0.0.0.0");
  EXPECT_STREQ(n.nrv_password, "tuk");
  EXPECT_STREQ(n.admin_password, "pelvo");
  EXPECT_EQ(n.http_port, 80);
  EXPECT_EQ(n.https_port, 443);
  EXPECT_EQ(n.tz_index, 13);
  EXPECT_EQ(n.ntp_interval, 24);
  EXPECT_STREQ(n.dst_end, "10.5.0");
  EXPECT_STREQ(n.dial_out_local, "10.0.0.10");
  EXPECT_STREQ(n.snmp_password, "vek_tumbal");
  EXPECT_STREQ(n.smtp_password, "");
}

TEST_F(NetConfigFile, MissingFileGivesDefaultsAndA1216ByteFileOnlyTheOwnerReads) {
  // These slots are preset to values the loader must change: tz_request is raised to 1 and slot
  // 7's net_reload is cleared to 0.
  shared_segment->client_slots[SLOT_DAEMON].tz_request = 0;
  shared_segment->client_slots[7].net_reload = 9;
  EXPECT_EQ(Load(), "'NET.CFG' Missing\n\r");
  Expect_Defaults(Net());
  EXPECT_EQ(shared_segment->client_slots[SLOT_DAEMON].tz_request, 1);
  EXPECT_EQ(shared_segment->client_slots[7].net_reload, 0);
  Bytes file = Read_Bytes(NET_FILE);
  ASSERT_EQ(file.size(), 1216u);
  const uint8_t header[16] = {0x11, 0x02, 0x08, 0x20, 5, 0, 0, 0, 0x77, 0x88, 0x34, 0x12, 0xB0, 0x04, 0, 0};
  EXPECT_EQ(memcmp(file.data(), header, 16), 0);
  // The saved file is 16 header bytes followed by the 1200 record bytes, byte for byte as in
  // memory: 16 + 1200 = 1216.
  EXPECT_EQ(memcmp(file.data() + 16, &Net(), 1200), 0);
  struct stat st;
  ASSERT_EQ(stat(NET_FILE, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The export follows every save.
  EXPECT_EQ(access("/home/nrv/download/net.cfg", F_OK), 0);
}

TEST_F(NetConfigFile, CurrentFileLoadsUntouchedWithoutASave) {
  NetConfig net = Operator_Record();
  strcpy(net.ip_address, "10.1.2.3");
  net.tz_index = 5;
  net.ethernet_mode = 2;
  // Format 5 with NET_CONFIG_DATE is the current layout, so no conversion step runs and no status
  // line is printed.
  Put_File(Image(NET_CONFIG_DATE, 5, &net, sizeof net));
  struct stat before;
  stat(NET_FILE, &before);
  EXPECT_EQ(Load(), "");
  EXPECT_STREQ(Net().ip_address, "10.1.2.3");
  EXPECT_EQ(Net().tz_index, 5);
  // Texts are ended inside their rooms; a range index out of its range is 0.
  EXPECT_EQ(Net().unit_name[40], 0);
  EXPECT_EQ(Net().read_community[20], 0);
  EXPECT_EQ(Net().snmp_version, 0);
  struct stat after;
  stat(NET_FILE, &after);
  // The test takes an unchanged inode as its sign that no save rewrote the file.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// The generator of the old layouts: the first body bytes of an operator's
// record, the date code of the layout; the conversion keeps those bytes and
// gives every later field its step default.
TEST_F(NetConfigFile, OldLayoutsKeepTheirBytesAndGetTheStepDefaults) {
  // Each case holds the header date code, how many body bytes of the operator's record are
  // written, and the exact lines the loader prints. The printed update steps show the chain: the
  // 504-byte layout runs steps 1 to 4, the 808-byte layout steps 2 to 4, the 852-byte layout steps
  // 3 to 4, and the 1164-byte layout step 4 only.
  struct Case {
    uint32_t date;
    size_t body;
    const char* lines;
  } cases[] = {
      {0x20041029, 504,
       "NET.CFG Date_Code:20041029\n\rUpdate NET.CFG\n\rNetdata_Update(1)\n\rNetdata_Update(2)\n\r"
       "Netdata_Update(3)\n\rNetdata_Update(4)\n\r'NET.CFG' Updated\n\r"},
      {0x20051122, 808,
       "NET.CFG Date_Code:20051122\n\rUpdate NET.CFG (2)\n\rNetdata_Update(2)\n\rNetdata_Update(3)\n\r"
       "Netdata_Update(4)\n\r'NET.CFG' Updated\n\r"},
      {0x20070222, 852,
       "NET.CFG Date_Code:20070222\n\rUpdate NET.CFG (2)\n\rNetdata_Update(3)\n\rNetdata_Update(4)\n\r"
       "'NET.CFG' Updated\n\r"},
      {0x20070403, 1164, "NET.CFG Date_Code:20070403\n\rUpdate NET.CFG (3)\n\rNetdata_Update(4)\n\r'NET.CFG' Updated\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Reset();
    NetConfig old = Operator_Record();
    strcpy(old.ip_address, "10.9.8.7");
    // Every old layout is written with format 3 in its header, and only the first c.body bytes of
    // the record go into the file.
    Put_File(Image(c.date, 3, &old, c.body));
    EXPECT_EQ(Load(), c.lines);
    EXPECT_EQ(memcmp(&Net(), &old, c.body), 0);
    // ntp_interval lies past byte 504 but inside 808. Only the 504-byte layout loses the
    // operator's 48, and it gets the step default of 24.
    EXPECT_EQ(Net().ntp_interval, c.body == 504 ? 24 : 48);
    EXPECT_STREQ(Net().dst_start, "3.5.0");
    EXPECT_EQ(Net().https_port, 443);
    // snmp_password first appears in the 852-byte layout, so layouts of 808 bytes or fewer get
    // "vek_tumbal". mail_unit_messages below follows the same pattern with 852 as the limit.
    EXPECT_STREQ(Net().snmp_password, c.body <= 808 ? "vek_tumbal" : "old_v3_pw");
    EXPECT_EQ(Net().mail_unit_messages, c.body <= 852 ? 0 : 1);
    // syslog_facility is 0 in every case: even the 1164-byte layout ends before it, so the
    // operator's 3 is never read.
    EXPECT_EQ(Net().syslog_facility, 0);
    // Rewritten in the current layout.
    Bytes file = Read_Bytes(NET_FILE);
    ASSERT_EQ(file.size(), 1216u);
    // Byte 0 and the format word at byte 4 match the header of the current file written in the
    // missing-file case.
    EXPECT_EQ(file[0], 0x11);
    EXPECT_EQ(file[4], 5);
    EXPECT_EQ(memcmp(file.data() + 16, &Net(), 1200), 0);
  }
}

TEST_F(NetConfigFile, FilesThatCannotBeReadEndInDefaults) {
  NetConfig old = Operator_Record();
  struct Case {
    Bytes image;
    uint8_t generation;
    const char* lines;
  } cases[] = {
      {Bytes(8, 0x11), 3, "'NET.CFG' read failed\n\r"},
      {Image(NET_CONFIG_DATE, 5, &old, 1199), 3, "'NET.CFG' read failed\n\r"},
      {Image(NET_CONFIG_DATE, 5, &old, 1200, 0x12348878), 3, "'NET.CFG' Invalid\n\r"},
      {Image(0x20070403, 3, &old, 1164), 2, "NET.CFG Date_Code:20070403\n\r'NET.CFG' Incompatible\n\r"},
      {Image(0x20060101, 3, &old, 1164), 3, "NET.CFG Date_Code:20060101\n\r'NET.CFG' Incompatible\n\r"},
      {Image(NET_CONFIG_DATE, 4, &old, 1200), 3, "NET.CFG Date_Code:20080211\n\r'NET.CFG' Incompatible\n\r"},
      {Image(0x20051122, 3, &old, 700), 3,
       "NET.CFG Date_Code:20051122\n\rNET.CFG size:700 in file:808\n\r'NET.CFG' read failed\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Reset();
    nrv_work.system_state.hw_generation = c.generation;
    Put_File(c.image);
    EXPECT_EQ(Load(), c.lines);
    Expect_Defaults(Net());
    // Every failure ends in a defaults record saved as a full current-layout file.
    EXPECT_EQ(Read_Bytes(NET_FILE).size(), 1216u);
  }
}

TEST_F(NetConfigFile, MissingFactoryFileLeavesSecretsAndCommunitiesEmpty) {
  ASSERT_EQ(rename("/home/hb2/factory.defaults", "/home/hb2/factory.away"), 0);
  testing::internal::CaptureStdout();
  Set_Net_Defaults();
  std::string out = testing::internal::GetCapturedStdout();
  // The file is renamed back before any check, so later tests still find their factory values.
  rename("/home/hb2/factory.away", "/home/hb2/factory.defaults");
  EXPECT_NE(out.find("Factory default 'net_community' unset"), std::string::npos);
  EXPECT_STREQ(Net().read_community, "");
  EXPECT_STREQ(Net().write_community, "");
  EXPECT_STREQ(Net().web_password, "");
  EXPECT_STREQ(Net().admin_password, "");
  EXPECT_STREQ(Net().snmp_password, "");
  // unit_name keeps its default because it does not come from the factory file.
  EXPECT_STREQ(Net().unit_name, "Name of the Unit");
}

}  // namespace

namespace {

// The DHCP step: a flag file that matches the record brings the interface up
// from the record; one that is unreadable or cannot be brought to match
// restarts nothing.
TEST_F(NetConfigFile, DhcpFlagThatCannotBeWrittenRestartsNothing) {
  testing::internal::CaptureStdout();
  Set_Net_Defaults();
  testing::internal::GetCapturedStdout();
  // The events count is taken after the defaults are set, so only Reconcile_Dhcp's effect is
  // measured.
  const size_t events_before = Events().size();
  nrv_work.net_config.dhcp = 0;
  testing::internal::CaptureStdout();
  // With dhcp 0 and the flag file restored in SetUp, Reconcile_Dhcp prints nothing.
  Reconcile_Dhcp();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // A folder where the flag file should be can be neither read nor written.
  ASSERT_EQ(unlink(DHCP_FLAG_PATH), 0);
  ASSERT_EQ(mkdir(DHCP_FLAG_PATH, 0755), 0);
  nrv_work.net_config.dhcp = 1;
  testing::internal::CaptureStdout();
  Reconcile_Dhcp();
  std::string out = testing::internal::GetCapturedStdout();
  // The output must start with "DHCP flag file ", which names the failure.
  EXPECT_EQ(out.rfind("DHCP flag file ", 0), 0u) << out;
  EXPECT_EQ(Events().size(), events_before);
  // No event is logged and no reboot appears among the recorded calls.
  EXPECT_EQ(Read_File("/board/log/calls").find("reboot"), std::string::npos);
}

}  // namespace
