// net.cfg: the export of the defaults against its golden file, the item
// rules of the import, an upload taken only once it stood still, the
// password hashes from the password file, and hostile values in every item.
#include <arpa/inet.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "daemon/services/net_config_file.h"
#include "daemon/services/net_items.h"
#include "daemon/services/net_text.h"
#include "daemon/services/snmpd_conf.h"
#include "daemon/base/upload_sighting.h"
#include "tests/daemon/main/request_fixture.h"
#include "tests/test_files.h"

namespace {

constexpr char EXPORT[] = "/home/nrv/download/net.cfg";
constexpr char UPLOAD[] = "/home/nrv/upload/net.cfg";
// Both hashes are in $1$salt$hash form with a 22-character hash part. The salt is 8 characters for
// nrv and 2 for admin.
constexpr char NRV_HASH[] = "$1$abcdefgh$0123456789ABCDEFabcdef";
constexpr char ADMIN_HASH[] = "$1$xy$./0123456789ABCDEFabcd";


// The board's password file: seven system accounts, then the two users.
std::string Passwd(const std::string& nrv_hash, const std::string& admin_hash) {
  std::string text;
  const char* system[] = {"root", "daemon", "bin", "sys", "www", "ftp", "nobody"};
  // All seven system lines carry uid 0. A lookup that accepted them would therefore be caught.
  for (const char* name : system) text += std::string(name) + ":x:0:0::/:/bin/false\n";
  return text + "nrv:" + nrv_hash + ":500:500::/home/nrv:/bin/sh\n" + "admin:" + admin_hash +
         ":0:0::/root:/bin/sh\n";
}

class NetText : public RequestBoard {
 protected:
  void SetUp() override {
    RequestBoard::SetUp();
    // Any passwd file left by an earlier test is removed before a fresh one with both users is
    // written.
    unlink("/etc/passwd");
    Write_Text_File("/etc/passwd", Passwd(NRV_HASH, ADMIN_HASH));
    unlink(UPLOAD);
    // /tmp/p is the marker the hostile-value test looks for, so it must not exist before that test
    // runs.
    unlink("/tmp/p");
    testing::internal::CaptureStdout();
    Set_Net_Defaults();
    testing::internal::GetCapturedStdout();
    // The date and time text are fixed so that output stamped with them can be compared with fixed
    // expected text.
    memcpy(nrv_work.system_state.date_text, "13.12.2026", 10);
    memcpy(nrv_work.system_state.time_text, "01:02:03", 8);
  }
  static NetConfig& Net() { return nrv_work.net_config; }
};

TEST_F(NetText, ExportOfTheDefaultsMatchesTheGoldenFile) {
  Export_Net_Text();
  EXPECT_EQ(Read_File(EXPORT), Read_File(NRV_GOLDEN_DIR "/net.cfg.defaults"));
  struct stat st;
  ASSERT_EQ(stat(EXPORT, &st), 0);
  // The FTP account's group reads it, nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Get_System_Password_Hash returns 0 and copies the hash when it finds the user, and returns 255
// with an empty buffer when it does not.
TEST_F(NetText, PasswordHashesComeFromEntriesAfterTheSeventhAndTheLastMatchWins) {
  char hash[101];
  EXPECT_EQ(Get_System_Password_Hash("nrv", hash, sizeof hash), 0);
  EXPECT_STREQ(hash, NRV_HASH);
  // A system account of the first seven is never a match.
  EXPECT_EQ(Get_System_Password_Hash("root", hash, sizeof hash), 255);
  EXPECT_STREQ(hash, "");
  // The added line is a second nrv entry after the original one. The later entry's hash is the one
  // returned.
  Write_Text_File("/etc/passwd", Passwd(NRV_HASH, ADMIN_HASH) + "nrv:$1$z$later:1:1::/:/bin/sh\n");
  EXPECT_EQ(Get_System_Password_Hash("nrv", hash, sizeof hash), 0);
  EXPECT_STREQ(hash, "$1$z$later");
  // A user missing from the file, or no hash the import would take: an empty item.
  Write_Text_File("/etc/passwd", Passwd("x", ADMIN_HASH));
  Export_Net_Text();
  std::string text = Read_File(EXPORT);
  // Item 0604 carries nrv's hash and 0605 carries admin's. The "x" hash is not in $1$ form, so
  // 0604 is exported empty.
  EXPECT_NE(text.find("\n0604:\n"), std::string::npos);
  EXPECT_NE(text.find(std::string("\n0605:") + ADMIN_HASH + "\n"), std::string::npos);
}

// The rules of every kind of item, and the items' limits.
TEST_F(NetText, ApplyNetItemRuleTable) {
  struct Case {
    uint16_t item;
    const char* value;
    uint16_t result;
    size_t offset;  // where the field is
    const char* text;  // the field's text afterwards, or null for a number
    long number;
  } cases[] = {
      {101, "10.0.0.5", 0, offsetof(NetConfig, ip_address), "10.0.0.5", 0},
      {101, "10.0.0.256", 101, offsetof(NetConfig, ip_address), "192.168.0.190", 0},
      {101, "", 101, offsetof(NetConfig, ip_address), "192.168.0.190", 0},
      {1101, "", 0, offsetof(NetConfig, smtp_server), "", 0},
      {1101, "mail", 1101, offsetof(NetConfig, smtp_server), "", 0},
      {201, "A rack in room 3, \"north\"", 0, offsetof(NetConfig, unit_name), "A rack in room 3, \"north\"", 0},
      {201, "0123456789012345678901234567890123456789XYZ", 0, offsetof(NetConfig, unit_name),
       "0123456789012345678901234567890123456789", 0},
      {201, "tab\there", 201, offsetof(NetConfig, unit_name), "Name of the Unit", 0},
      {204, "secret", 0, offsetof(NetConfig, read_community), "secret", 0},
      {204, "two words", 204, offsetof(NetConfig, read_community), "pantle", 0},
      {204, "a#b", 204, offsetof(NetConfig, read_community), "pantle", 0},
      {210, "pass word#1", 0, offsetof(NetConfig, snmp_password), "pass word#1", 0},
      {210, "back\\slash", 210, offsetof(NetConfig, snmp_password), "vek_tumbal", 0},
      {1104, "123456789012345678901234", 0, offsetof(NetConfig, smtp_password), "123456789012345678901", 0},
      {804, "+49,30*1#2WPT", 0, offsetof(NetConfig, callback_number), "+49,30*1#2WPT", 0},
      {804, "0301 234", 804, offsetof(NetConfig, callback_number), "", 0},
      {903, "123456", 0, offsetof(NetConfig, msn), "123456", 0},
      {903, "12a", 903, offsetof(NetConfig, msn), "", 0},
      {706, "4.1.6", 0, offsetof(NetConfig, dst_start), "4.1.6", 0},
      {706, "13.1.0", 706, offsetof(NetConfig, dst_start), "3.5.0", 0},
      {707, "10.6.0", 707, offsetof(NetConfig, dst_end), "10.5.0", 0},
      {707, "10.5.7", 707, offsetof(NetConfig, dst_end), "10.5.0", 0},
      {104, "1", 0, offsetof(NetConfig, dhcp), nullptr, 1},
      {104, "2", 0, offsetof(NetConfig, dhcp), nullptr, 0},
      {603, "0", 0, offsetof(NetConfig, ftp_enabled), nullptr, 0},
      {105, "4", 0, offsetof(NetConfig, ethernet_mode), nullptr, 4},
      {105, "5", 105, offsetof(NetConfig, ethernet_mode), nullptr, 0},
      {702, "28", 0, offsetof(NetConfig, tz_index), nullptr, 28},
      {702, "29", 702, offsetof(NetConfig, tz_index), nullptr, 0},
      {703, "8760", 0, offsetof(NetConfig, ntp_interval), nullptr, 8760},
      {703, "8761", 703, offsetof(NetConfig, ntp_interval), nullptr, 0},
      {703, "x", 703, offsetof(NetConfig, ntp_interval), nullptr, 0},
      {208, "2", 0, offsetof(NetConfig, snmp_version), nullptr, 2},
      {501, "8080", 0, offsetof(NetConfig, http_port), nullptr, 8080},
      {501, "0", 501, offsetof(NetConfig, http_port), nullptr, 80},
      {502, "65536", 502, offsetof(NetConfig, https_port), nullptr, 443},
      {601, "255", 0, offsetof(NetConfig, terminal_timeout), nullptr, 255},
      {601, "256", 601, offsetof(NetConfig, terminal_timeout), nullptr, 0},
      {303, "192.168.1.20", 0, offsetof(NetConfig, trap_address[1]), nullptr, 0x1401A8C0},
      {303, "192.168.1", 303, offsetof(NetConfig, trap_address[1]), nullptr, 0},
      {412, "10.0.0.1", 0, offsetof(NetConfig, snmp_filter[11]), nullptr, 0x0100000A},
      {308, "1", 0, offsetof(NetConfig, trap_enabled[3]), nullptr, 1},
      {999, "1", 9999, 0, nullptr, 0},
      {100, "1", 9999, 0, nullptr, 0},
      {604, "", 0, 0, nullptr, 0},
      {605, "plain", 605, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " " + c.value);
    testing::internal::CaptureStdout();
    Set_Net_Defaults();
    uint16_t result = Apply_Net_Item(c.item, c.value);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    // A refusal prints a line naming "net.cfg item". An unknown item (9999) is not held to this.
    if (c.result != 0 && c.result != 9999) {
      EXPECT_NE(out.find("net.cfg item"), std::string::npos);
    }
    const uint8_t* field = reinterpret_cast<const uint8_t*>(&Net()) + c.offset;
    if (c.text) {
      EXPECT_STREQ(reinterpret_cast<const char*>(field), c.text);
    } else if (c.offset) {
      const NetItem* item = Find_Net_Item(c.item);
      ASSERT_NE(item, nullptr);
      // The field is read by the item's width: one byte, or a 4-byte word copied out with memcpy.
      // Any other width reads as 0.
      int64_t v = item->width == 1 ? *field : 0;
      if (item->width == 4) {
        uint32_t w;
        memcpy(&w, field, 4);
        v = w;
      }
      EXPECT_EQ(v, c.number);
    }
  }
}

size_t Words(const std::string& line) {
  std::istringstream in(line);
  size_t n = 0;
  std::string word;
  while (in >> word) n++;
  return n;
}

// Each line of snmpd.conf has the words its keyword takes; a quoted password
// holds no quote of its own.
void Expect_Plain_Lines(const std::string& conf) {
  std::istringstream in(conf);
  std::string line;
  while (std::getline(in, line)) {
    // The key is the text before the first space, or the whole line when it has none.
    std::string key = line.substr(0, line.find(' '));
    if (key == "com2sec") {
      EXPECT_EQ(Words(line), 4u) << line;
    }
    if (key == "rwuser") {
      EXPECT_EQ(Words(line), 2u) << line;
    }
    if (key == "createUser") {
      EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 2) << line;
    }
    const bool known = line.empty() || line[0] == '#' || key == "com2sec" || key == "group" || key == "view" ||
                       key == "access" || key == "createUser" || key == "rwuser" || key == "sysservices" ||
                       key == "trapsink" || key == "authtrapenable";
    // A line that is not empty, not a comment and not a known keyword means a value broke out into
    // a line of its own.
    EXPECT_TRUE(known) << line;
  }
}

// Every value a shell or a configuration line would take as more than one
// thing, in every text item: refused, or kept as one value on one line.
TEST_F(NetText, HostileValuesNeverAddALineOrReachAShell) {
  // The hostile values are command substitution, backticks, a command separator, a bare quote, an
  // embedded newline, and a newline followed by a whole com2sec line.
  const char* hostile[] = {"$(touch /tmp/p)", "`id`", ";", "\"", "a\nb", "x\ncom2sec evil default public"};
  for (int i = 0; i < net_item_count; i++) {
    const NetItem& item = net_items[i];
    // On the direct pass, the text of any item whose kind is at most ITEM_PLAIN is copied straight
    // into the record, skipping Apply_Net_Item's rules. The writers then get a value that no rule
    // checked.
    for (int direct = 0; direct < 2; direct++)
    for (const char* value : hostile) {
      SCOPED_TRACE(std::to_string(item.number) + " " + value + (direct ? " written by a page" : ""));
      testing::internal::CaptureStdout();
      Set_Net_Defaults();
      // Items 209 and 210 are tried with snmp_version 1 and every other item with 0.
      Net().snmp_version = item.number == 209 || item.number == 210 ? 1 : 0;
      if (direct && item.kind <= ITEM_PLAIN) {
        char* field = reinterpret_cast<char*>(&Net()) + item.offset;
        strncpy(field, value, item.width - 1);
      } else {
        Apply_Net_Item(item.number, value);
      }
      Write_Snmpd_Conf(0);
      Export_Net_Text();
      testing::internal::GetCapturedStdout();
      std::string conf = Read_File("/etc/snmp/snmpd.conf");
      EXPECT_EQ(conf.find("evil"), std::string::npos);
      Expect_Plain_Lines(conf);
      std::string text = Read_File(EXPORT);
      // The export of the defaults stays within 90 lines, so an embedded newline that added lines
      // would show up here.
      EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 90);
      EXPECT_EQ(text.find("\ncom2sec"), std::string::npos);
    }
  }
  // If /tmp/p does not exist, none of the substitutions reached a shell.
  EXPECT_EQ(access("/tmp/p", F_OK), -1);
}

// A file of the export's form with one bad item and a good last item.
std::string Upload(const std::string& items) {
  // Upload builds the export's header, whose stamp is what the event quotes, then the given items,
  // then the eof marker.
  return ";Network Configurations, 12.12.2026 23:59:58\n;1.1\n;1.IP-Address\n" + items + ";--eof--\n";
}

TEST_F(NetText, UploadIsTakenOnTheSecondUnchangedSightingAndRemoved) {
  now = 100000;
  // The first run at now=100000 only records the time. The upload is written afterwards.
  Import_Net_Text();  // the first run only notes the time
  Write_Text_File(UPLOAD, Upload("0101:10.20.30.40\r\n0204:newcomm\n# 0205:ignored\n"));
  now += 3000;
  // This run 3000 later is the upload's first sighting. It is only noted, so the address is still
  // the default.
  Import_Net_Text();
  EXPECT_STREQ(Net().ip_address, "192.168.0.190");
  EXPECT_EQ(access(UPLOAD, F_OK), 0);
  // Within 3 s nothing is checked.
  now += 2999;
  Import_Net_Text();
  EXPECT_EQ(access(UPLOAD, F_OK), 0);
  // This step makes the gap 3000 since the last check. The size is unchanged, so this second
  // sighting takes the file and removes it.
  now += 1;
  testing::internal::CaptureStdout();
  Import_Net_Text();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(access(UPLOAD, F_OK), -1);
  EXPECT_STREQ(Net().ip_address, "10.20.30.40");
  EXPECT_STREQ(Net().read_community, "newcomm");
  // The "# 0205" line is a comment, so write_community keeps its default. The "\r\n" ending on
  // 0101 is accepted.
  EXPECT_STREQ(Net().write_community, "pantle");
  EXPECT_EQ(Net().changed, 1);
  EXPECT_EQ(Save_Net, 1);
  std::vector<std::string> events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "net.cfg of 12.12.2026 23:59:58 taken over");
}

TEST_F(NetText, RefusedItemsAreNamedInTheEvent) {
  struct Case {
    std::string file;
    const char* event;
  } cases[] = {
      {Upload("0702:29\n0101:10.0.0.1\n"), "net.cfg taken over; item 702 refused"},
      {Upload("0101:10.0.0.1\n0999:1\n"), "net.cfg taken over; item 9999 refused"},
      // A short header gives no stamp: the event counts what was taken.
      {";Net\n0101:10.0.0.1\n", "net.cfg taken over, items taken: 1"},
      // Without a header its first line is an item like the others.
      {"0201:FirstLine\r\n0204:okC\r\n", "net.cfg taken over, items taken: 2"},
      {"0101:10.1.2.3\r\n", "net.cfg taken over, items taken: 1"},
      {"0702:29\n0101:10.0.0.1\n", "net.cfg taken over; item 702 refused"},
  };
  // Each run moves the clock 3000 ahead. Up to three runs are enough to reach a second unchanged
  // sighting and take the file.
  uint32_t at = 200000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Write_Text_File(UPLOAD, c.file);
    testing::internal::CaptureStdout();
    for (int k = 0; k < 3 && access(UPLOAD, F_OK) == 0; k++) {
      now = at += 3000;
      Import_Net_Text();
    }
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(access(UPLOAD, F_OK), -1);
    EXPECT_EQ(Events().back(), c.event);
  }
  // tz_index is 0 because 702:29 was refused in both cases that held it. The items after a refused
  // one were still taken.
  EXPECT_EQ(Net().tz_index, 0);
  EXPECT_STREQ(Net().unit_name, "FirstLine");
  EXPECT_STREQ(Net().read_community, "okC");
  EXPECT_STREQ(Net().ip_address, "10.0.0.1");
}

TEST_F(NetText, AGrowingUploadIsNotTaken) {
  UploadSighting s{};
  Write_Text_File(UPLOAD, "0101:1");
  // The first sighting of a file only records it and returns 0.
  EXPECT_EQ(Check_Upload_Sighting(&s, UPLOAD), 0);
  Write_Text_File(UPLOAD, "0101:10.0.0.1\n");
  // The file grew since the last sighting, so it counts as a new first sighting.
  EXPECT_EQ(Check_Upload_Sighting(&s, UPLOAD), 0);
  // The size is unchanged since the previous call, so the file is reported ready.
  EXPECT_EQ(Check_Upload_Sighting(&s, UPLOAD), 1);
  unlink(UPLOAD);
  // A vanished file gives 0 and resets the count.
  EXPECT_EQ(Check_Upload_Sighting(&s, UPLOAD), 0);
  EXPECT_EQ(s.count, 0);
}

TEST_F(NetText, HashItemsReachThePasswordFileOnlyAsHashes) {
  EXPECT_EQ(Is_Md5_Crypt_Hash(NRV_HASH), 1);
  EXPECT_EQ(Is_Md5_Crypt_Hash(ADMIN_HASH), 1);
  // The refused forms are: empty; an empty salt; a 9-character salt; a 21-character hash; a
  // trailing colon; the $5$ prefix; and a trailing newline.
  const char* bad[] = {"", "$1$$0123456789ABCDEFabcdef", "$1$abcdefghi$0123456789ABCDEFabcdef",
                       "$1$abc$0123456789ABCDEFabcde", "$1$abc$0123456789ABCDEFabcdef:", "$5$abc$0123456789ABCDEFabcdef",
                       "$1$abc$0123456789ABCDEFabcdef\n"};
  for (const char* text : bad) EXPECT_EQ(Is_Md5_Crypt_Hash(text), 0) << text;
}

}  // namespace

// An item holding a NUL or a character it may not hold is refused as it
// stands, never cut or filtered; every refused item is named (more than five:
// their count and the first five); a file without an item is not taken.
TEST_F(NetText, DamagedItemsAreRefusedAndNamed) {
  // The explicit length of 13 keeps the embedded NUL and "lic\n" in the string; constructing it
  // from the literal alone would stop at the NUL.
  const std::string nul("0204:pub\0lic\n", 13);
  struct Case {
    std::string file;
    const char* event;
    bool taken;  // the record marked for a save
  } cases[] = {
      {Upload(nul + "0101:10.0.0.1\n"), "net.cfg taken over; item 204 refused", true},
      {Upload("0201:K\xfchlraum\n0202:Caf\xc3\xa9\n0101:10.0.0.1\n"), "net.cfg taken over; items refused: 201, 202",
       true},
      {Upload("0203:bell\a\n0104:1x\n0101:10.0.0.1\n"), "net.cfg taken over; items refused: 203, 104", true},
      {Upload(nul + "0205:a\x01\n0206:\x7f\n0209:\xff\n0210:b\tc\n0805:d\x1b\n0101:10.0.0.1\n"),
       "net.cfg taken over; 6 items refused, the first five: 204, 205, 206, 209, 210", true},
      {"", "net.cfg not taken: it holds no item", false},
      {";Network Configurations, 12.12.2026 23:59:58\n;1.1\n# 0101:10.0.0.9\n;--eof--\n",
       "net.cfg not taken: it holds no item", false},
  };
  uint32_t at = 300000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // The record and both flags are reset, so only this case's import can set them.
    Set_Net_Defaults();
    Net().changed = 0;
    Save_Net = 0;
    Write_Text_File(UPLOAD, c.file);
    testing::internal::CaptureStdout();
    for (int k = 0; k < 3 && access(UPLOAD, F_OK) == 0; k++) {
      now = at += 3000;
      Import_Net_Text();
    }
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(access(UPLOAD, F_OK), -1);
    EXPECT_EQ(Events().back(), c.event);
    EXPECT_EQ(Net().changed, c.taken ? 1 : 0);
    EXPECT_EQ(Save_Net, c.taken ? 1 : 0);
    // Nothing refused reached the record, not even in part.
    EXPECT_STREQ(Net().read_community, "pantle");
    EXPECT_STREQ(Net().write_community, "pantle");
    EXPECT_STREQ(Net().trap_community, "pantle");
    EXPECT_STREQ(Net().unit_name, "Name of the Unit");
    EXPECT_STREQ(Net().contact, "Contact Person");
    EXPECT_STREQ(Net().location, "Location of the Unit");
    EXPECT_EQ(Net().dhcp, 0);
    // The address changes only when the file was taken, since 0101 is the one good item each taken
    // file carries.
    EXPECT_STREQ(Net().ip_address, c.taken ? "10.0.0.1" : "192.168.0.190");
  }
}
