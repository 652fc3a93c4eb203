// The three exports of the alarm list and history: golden bytes of
// "alarm.history", "alarm.csv" and the RSS feed (which xmllint must take),
// newest first across the ring's wrap; the text exports and syslog in
// Latin-1; and random texts that must keep the feed well-formed UTF-8 and the
// CSV in its eleven fields.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include "board/board_sim_state.h"
#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/monitor/snmp_traps.h"
#include "daemon/records/event_log.h"
#include "daemon/records/log_files.h"
#include "tests/daemon/monitor/alarm_fixture.h"
#include "tests/daemon/monitor/trap_decode.h"

namespace {

// Equals the fixture's starting fixed_time, so offsets from it give the golden timestamps: T0 + 60
// is 01:47:40, T0 + 3600 is 02:46:40, and T0 + 86400 is 10.09.2001, 01:46:40.
constexpr uint32_t T0 = 1000000000;  // Sun, 09 Sep 2001 01:46:40 UTC

// Runs xmllint in parse-only mode and merges its errors into stdout so they reach the test log;
// system() returns 0 only when xmllint exits with 0, meaning the file parsed as well-formed XML.
int Xmllint(const char* path) {
  std::string command = std::string("xmllint --noout ") + path + " 2>&1";
  return system(command.c_str());
}

class AlarmExports : public AlarmFixture {
 protected:
  void SetUp() override {
    AlarmFixture::SetUp();
    Put_Text(1955, "Low");
  }
};

// Four changes across the ring's end: the exports list them newest first,
// the CSV only the units' and voltages', with its fields quoted as needed.
TEST_F(AlarmExports, HistoryTextAndCsvNewestFirstAcrossTheWrap) {
  // The quote and the comma make the CSV quote this field and double its inner quotes ("IO
  // ""2"",e"), while the history text export writes it unchanged.
  strcpy(nrv_work.unit_status[1].name, "IO \"2\",e");
  strcpy(nrv_work.unit_config[1].message_text[0], "Door, \"A\"");
  // Starting two slots before the end, the four changes fill slots 148, 149, 0 and 1, leaving the
  // index at 2 as asserted, so reading newest first must step back across the wrap.
  nrv_work.alarm_history.history_index = 148;
  fixed_time = T0;
  Report(0, 0, 8);
  fixed_time = T0 + 60;
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 1, 5);
  fixed_time = T0 + 3600;
  // This system entry appears in the text export, as "[Info] NRV-LX, Link down", but has no CSV
  // line.
  Update_Alarm_List(ALARM_SOURCE_SYSTEM, 0, 3);
  fixed_time = T0 + 86400;
  // Status 4 on unit 1 is written one day later and heads both exports; the CSV gives 4 as
  // StatusValue and OK as Severity.
  Report(1, 0, 4);
  ASSERT_EQ(History().history_index, 2);

  // Each line holds the date, the time, the bracketed status text, then the stored entry text; the
  // Temperature value 100 reads as 25°C.
  EXPECT_EQ(Read_File(ALARM_HISTORY_TEXT_PATH),
            "\r\n\t\tAlarm History:\r\n"
            "\t\t--------------\r\n\r\n"
            "Name      : Rack 7\r\n"
            "Location  : Hall B\r\n"
            "IP-Address: 192.168.0.10\r\n\r\n"
            "10.09.2001, 01:46:40 [OK] IO \"2\",e[02|01], Door, \"A\": OK  \r\n"
            "09.09.2001, 02:46:40 [Info] NRV-LX, Link down\r\n"
            "09.09.2001, 01:47:40 [Alarm] PSU A[05|02], Feed 2: Low (21 V) \r\n"
            "09.09.2001, 01:46:40 [Alarm] Climate-1[01|01], Temperature: High (25\xB0" "C) \r\n");
  // UnitNr and MsgIdx count from 1: unit 1, message 0 become 2 and 1, and voltage input 1 becomes
  // Feed 2 with MsgIdx 2 under unit number 5.
  EXPECT_EQ(Read_File(ALARM_CSV_PATH),
            "Date,Time,IP,Name,UnitName,UnitNr,MsgText,MsgIdx,StatusText,StatusValue,Severity\n"
            "10.09.2001,01:46:40,192.168.0.10,Rack 7,\"IO \"\"2\"\",e\",2,\"Door, \"\"A\"\"\",1,OK,4,OK\n"
            "09.09.2001,01:47:40,192.168.0.10,Rack 7,PSU A,5,Feed 2,2,Low,5,Alarm\n"
            "09.09.2001,01:46:40,192.168.0.10,Rack 7,Climate-1,1,Temperature,1,High,8,Alarm\n");
}

// The text exports and syslog in Latin-1 throughout: the UTF-8 language texts
// converted, the degree sign as it is, no UTF-8 sequence left in the files.
TEST_F(AlarmExports, TextExportsAndSyslogAreLatin1) {
  // Language texts are stored as UTF-8 pairs, which the text exports must write as single Latin-1
  // bytes (\xC3\xBC becomes \xFC).
  Put_Text(1918, "Hoch \xC3\xBC" "ber");
  // Text 2533 is the status label that status 8 shows in brackets, so the converted label appears
  // in both exports.
  Put_Text(2533, "St\xC3\xB6rung");
  Report(0, 0, 8);
  Add_Event("T\xC3\xBCr ge\xC3\xB6" "ffnet", 1);

  const std::string history = Read_File(ALARM_HISTORY_TEXT_PATH), csv = Read_File(ALARM_CSV_PATH),
                    events = Read_File(EVENT_LOG_TEXT_PATH);
  EXPECT_NE(history.find("\r\n09.09.2001, 01:46:40 [St\xF6rung] Climate-1[01|01], Temperature: Hoch \xFC"
                         "ber (25\xB0" "C) \r\n"),
            std::string::npos)
      << history;
  EXPECT_NE(csv.find("\n09.09.2001,01:46:40,192.168.0.10,Rack 7,Climate-1,1,Temperature,1,Hoch \xFC" "ber,8,"
                     "St\xF6rung\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(events.find("\n09.09.2001, 01:46:40 [Info] T\xFCr ge\xF6" "ffnet\r\n"), std::string::npos) << events;
  // Every UTF-8 pair used here begins with \xC3, so if that byte is absent from all three files,
  // none of them passed through unconverted.
  for (const std::string* file : {&history, &csv, &events}) EXPECT_EQ(file->find('\xC3'), std::string::npos) << *file;

  // Wait_For_Line returns an empty string when the line never reaches the simulated board's syslog
  // file.
  EXPECT_NE(Wait_For_Line(SIM_SYSLOG_PATH, "NRV_Log: Climate-1[01|01], Temperature: Hoch \xFC" "ber (25\xB0" "C) "), "");
  EXPECT_NE(Wait_For_Line(SIM_SYSLOG_PATH, "NRV_Event: T\xFCr ge\xF6" "ffnet"), "");
}

// A door opened by a code: the access message of the history, its exports,
// the saved history, syslog and the trap name the user number of the code's
// line, and no digit of a code that has none (the download folder is every
// FTP user's, syslog and the trap leave the board).
TEST_F(AlarmExports, ADoorOpenedByACodeShowsItsUserNeverTheCode) {
  // The static local runs Snmp_Init once per process, however many cases run; its result is not
  // checked.
  static const int snmp = Snmp_Init();
  (void)snmp;
  const struct {
    const char* line;  // the code list: 5807 opens door 1 of unit 3
    const char* shown;
    const char* trapped;
  } cases[] = {{"5807,001\n", " (code)", "-1"}, {"5807,001=77\n", " (77)", "77"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Both cases share this fixture object, so SetUp runs again here to clear nrv_work, the text
    // pool and the board syslog; for the first case this repeats the setup the framework already
    // ran.
    SetUp();
    Reset_Access_State();
    // Created before traps are enabled; an empty Fault() means it is ready to receive before
    // Send_Alarm_Trap runs.
    TrapListener listener;
    ASSERT_EQ(listener.Fault(), "");
    nrv_work.net_config.trap_enabled[0] = 1;
    nrv_work.net_config.trap_address[0] = inet_addr("127.0.0.1");
    Put_Text(1925, "Unlocked by code");
    nrv_work.unit_config[2].unit_type = UNIT_TYPE_ACCESS;
    nrv_work.unit_status[2].unit_state = UNIT_STATE_OK;
    strcpy(nrv_work.unit_status[2].name, "Access-3");
    Put_Message(2, 1, "Door 1", 15, 0);
    // Without "=user" the line carries no user number, and both the history text and the trap
    // binding must hide the code itself.
    Write_Text_File("/home/nrv/upload/access.nrv", c.line);
    // The reader value is the entered code; the test asserts dispatch_flag_a becomes 1 only after
    // Process_Access_Input has matched it against the list.
    nrv_work.unit_status[2].sensor_value[ACCESS_READER_DOOR_1] = 5807;
    Process_Access_Input(2, ACCESS_READER_DOOR_1);
    ASSERT_EQ(nrv_work.unit_status[2].dispatch_flag_a, 1);
    Report(2, 1, 15);
    Send_Alarm_Trap(3, 0, 2);
    // Writes the saved history to ALARM_HISTORY_PATH, which the loop below also checks for the
    // code's digits.
    Save_Alarm_History();

    const std::string entry = Newest().history.text;
    EXPECT_EQ(entry, std::string("Access-3[03|02], Door 1: Unlocked by code") + c.shown + " ");
    const std::string syslog = Wait_For_Line(SIM_SYSLOG_PATH, "Door 1: Unlocked by code");
    EXPECT_NE(syslog.find(c.shown), std::string::npos) << syslog;
    DecodedTrap trap;
    ASSERT_TRUE(listener.Receive(trap));
    ASSERT_EQ(trap.bindings.size(), 7u);
    // The seventh binding carries the user number as an integer, or -1 when the code line names no
    // user.
    EXPECT_EQ(trap.bindings[6], (DecodedBinding{"1.3.6.1.4.1.6083.4.2.5.5.2.1.5.7", 'i', c.trapped}));
    const std::string history = Read_File(ALARM_HISTORY_TEXT_PATH);
    EXPECT_NE(history.find(entry), std::string::npos) << history;
    std::string trapped;
    for (const DecodedBinding& b : trap.bindings) trapped += b.value + "\n";
    // No export, saved file, syslog line or trap value may contain the code's digits.
    for (const std::string& r : {history, Read_File(ALARM_CSV_PATH), Read_File(EVENT_LOG_TEXT_PATH),
                                 Read_File(RSS_FEED_PATH), Read_File(ALARM_HISTORY_PATH), syslog, trapped}) {
      EXPECT_EQ(r.find("5807"), std::string::npos) << r;
    }
  }
  // Removes the code list and saved history and resets access state, so later cases start without
  // them.
  remove("/home/nrv/upload/access.nrv");
  remove(ALARM_HISTORY_PATH);
  Reset_Access_State();
}

TEST_F(AlarmExports, RssFeedOfTheActiveAlarms) {
  // In the feed, &, < and > are escaped, and the Latin-1 \xC4 is re-encoded as the UTF-8 pair
  // \xC3\x84.
  strcpy(nrv_work.net_config.unit_name, "R&D <7>");
  strcpy(nrv_work.net_config.location, "Halle \xC4");  // Latin-1, as typed on the pages
  strcpy(nrv_work.unit_status[0].name, "Klima\xE4");
  strcpy(nrv_work.unit_config[0].message_text[0], "Temp \"in\"");
  // Language texts already in UTF-8 must pass into the feed unchanged, not be encoded a second
  // time.
  Put_Text(1918, "Hoch \xC3\xBC" "ber");  // the language files are UTF-8 already
  fixed_time = T0;
  Report(0, 0, 8);
  fixed_time = T0 + 60;
  Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 1, 5);
  fixed_time = T0 + 120;
  // The third item gets a title but no description line, as the expected feed shows.
  Update_Alarm_List(5, 0, UNIT_STATE_LOST);
  Report(0, 1, 4);  // an ok message is not listed
  fixed_time = T0 + 3600;
  // The channel pubDate and lastBuildDate take this build time (02:46:40), while each item keeps
  // the time it was listed.
  Write_Rss_Feed();

  const std::string author = "<author>R&amp;D &lt;7&gt;@Halle \xC3\x84</author></item>\n";
  // The description counts the listed items in two digits: "03" here for the three items.
  EXPECT_EQ(Read_File(RSS_FEED_PATH),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
            "<rss version=\"2.0\">\n"
            "<channel>\n"
            "<title>NRV HB - 192.168.0.10</title>\n"
            "<link>http://192.168.0.10</link>\n"
            "<description>R&amp;D &lt;7&gt;@Halle \xC3\x84, 03 Warnings/Alarms</description>\n"
            "<language>de-de</language>\n"
            "<copyright>Copyright 2001 the manufacturer</copyright>\n"
            "<pubDate>Sun, 09 Sep 2001 02:46:40 +0000</pubDate>\n"
            "<lastBuildDate>Sun, 09 Sep 2001 02:46:40 +0000</lastBuildDate>\n"
            "<ttl>1</ttl>\n"
            "<item>\n"
            "<title>Temp &quot;in&quot; : Hoch \xC3\xBC" "ber</title>\n"
            "<description>Sun, 09 Sep 2001 01:46:40 +0000, Klima\xC3\xA4[01]</description>\n"
            "<link>http://192.168.0.10</link>\n"
            "<pubDate>Sun, 09 Sep 2001 01:46:40 +0000</pubDate>\n" +
                author +
                "<item>\n"
                "<title>Voltage 5:2 : Low</title>\n"
                "<description>Sun, 09 Sep 2001 01:47:40 +0000, PSU A[05]</description>\n"
                "<link>http://192.168.0.10</link>\n"
                "<pubDate>Sun, 09 Sep 2001 01:47:40 +0000</pubDate>\n" +
                author +
                "<item>\n"
                "<title>IO-2[02], Lost </title>\n"
                "<link>http://192.168.0.10</link>\n"
                "<pubDate>Sun, 09 Sep 2001 01:48:40 +0000</pubDate>\n" +
                author + "</channel>\n</rss>\n");
  EXPECT_EQ(Xmllint(RSS_FEED_PATH), 0);
}

// Writes no feed explicitly: the status coming and going rewrites the file, and an empty list
// yields the "no active Alarm" placeholder item.
TEST_F(AlarmExports, RssFeedWithoutAlarmsHoldsOneItem) {
  Report(0, 0, 6);
  Report(0, 0, 4);
  ASSERT_EQ(List().alarm_count, 0);
  EXPECT_EQ(Read_File(RSS_FEED_PATH),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
            "<rss version=\"2.0\">\n"
            "<channel>\n"
            "<title>NRV HB - 192.168.0.10</title>\n"
            "<link>http://192.168.0.10</link>\n"
            "<description>Rack 7@Hall B, 00 Warnings/Alarms</description>\n"
            "<language>de-de</language>\n"
            "<copyright>Copyright 2001 the manufacturer</copyright>\n"
            "<pubDate>Sun, 09 Sep 2001 01:46:40 +0000</pubDate>\n"
            "<lastBuildDate>Sun, 09 Sep 2001 01:46:40 +0000</lastBuildDate>\n"
            "<ttl>1</ttl>\n"
            "<item>\n"
            "<title>no active Alarm</title>\n"
            "<description>Sun, 09 Sep 2001 01:46:40 +0000</description>\n"
            "<link>http://192.168.0.10</link>\n"
            "<pubDate>Sun, 09 Sep 2001 01:46:40 +0000</pubDate>\n"
            "<author>Rack 7@Hall B</author></item>\n"
            "</channel>\n"
            "</rss>\n");
  EXPECT_EQ(Xmllint(RSS_FEED_PATH), 0);
}

TEST_F(AlarmExports, AnEmptyHistoryExportsItsHeadersOnly) {
  // With nothing recorded, both the text and the CSV keep only their header lines.
  Write_Alarm_History_Text();
  EXPECT_EQ(Read_File(ALARM_HISTORY_TEXT_PATH),
            "\r\n\t\tAlarm History:\r\n\t\t--------------\r\n\r\n"
            "Name      : Rack 7\r\nLocation  : Hall B\r\nIP-Address: 192.168.0.10\r\n\r\n");
  EXPECT_EQ(Read_File(ALARM_CSV_PATH),
            "Date,Time,IP,Name,UnitName,UnitNr,MsgText,MsgIdx,StatusText,StatusValue,Severity\n");
}

// A text of random bytes (no NUL) that fills at most room - 1 bytes.
void Random_Text(std::mt19937& rng, char* out, size_t room, const char* alphabet = nullptr) {
  // len runs from 0 to room - 1, so the terminator written after it always fits; room must be
  // non-zero, as it is for every array passed here.
  size_t len = rng() % room;
  for (size_t i = 0; i < len; ++i) {
    if (alphabet) {
      out[i] = alphabet[rng() % strlen(alphabet)];
    } else {
      // Bytes 1 to 255, never NUL, so the string's length is exactly len.
      out[i] = static_cast<char>(1 + rng() % 255);
    }
  }
  out[len] = '\0';
}

// Any bytes in names, message names and language texts: the feed stays
// well-formed XML in UTF-8.
TEST_F(AlarmExports, RandomTextsKeepTheFeedWellFormed) {
  // A fixed seed makes every round and any failing round number reproducible.
  std::mt19937 rng(77);
  for (int round = 0; round < 40; ++round) {
    NetConfig& net = nrv_work.net_config;
    Random_Text(rng, net.unit_name, sizeof net.unit_name);
    Random_Text(rng, net.location, sizeof net.location);
    // The IP address also appears in the channel title and in every link.
    Random_Text(rng, net.ip_address, sizeof net.ip_address);
    Random_Text(rng, nrv_work.unit_status[0].name, sizeof nrv_work.unit_status[0].name);
    Random_Text(rng, nrv_work.unit_config[0].message_text[0], sizeof nrv_work.unit_config[0].message_text[0]);
    Random_Text(rng, nrv_work.general_settings.supply_name[0], sizeof nrv_work.general_settings.supply_name[0]);
    char text[60];
    Random_Text(rng, text, sizeof text);
    Put_Text(1915, text);
    Random_Text(rng, text, sizeof text);
    Put_Text(2505, text);
    // Emptying the list each round keeps the feed to the three items listed below.
    Clear_Active_Alarm_List();
    Report(0, 0, 5);
    Update_Alarm_List(ALARM_SOURCE_VOLTAGE, 2, 5);
    Update_Alarm_List(4, 0, UNIT_STATE_LOST);
    // Each update rewrites the feed, so this checks the file after the round's last update.
    ASSERT_EQ(Xmllint(RSS_FEED_PATH), 0) << "round " << round;
  }
}

// The CSV read back as RFC 4180 records: every record has its eleven fields
// and the names come back as they were, whatever commas, quotes and line
// ends they hold.
std::vector<std::vector<std::string>> Parse_Csv(const std::string& data) {
  // Starts with one record holding one empty field; each ',' adds a field and each unquoted '\n'
  // adds a record.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    std::vector<std::string>& record = records.back();
    if (quoted) {
      // Inside quotes, a doubled quote yields one literal quote, and a single quote closes the
      // quoted section.
      if (c == '"' && i + 1 < data.size() && data[i + 1] == '"') {
        record.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        record.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.emplace_back();
    } else if (c == '\n') {
      records.emplace_back(1);
    } else {
      record.back() += c;
    }
  }
  // A trailing newline leaves one empty record, which is dropped: "a,b\n" parses to one record,
  // ["a", "b"].
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

TEST_F(AlarmExports, RandomNamesKeepTheCsvInItsFields) {
  std::mt19937 rng(5);
  // The comma, quote, CR and LF are the characters that force CSV quoting; the semicolon and
  // apostrophe must pass through unquoted.
  const char* alphabet = "ab ,\"\r\n;'";
  for (int round = 0; round < 30; ++round) {
    char* name = nrv_work.unit_status[0].name;
    char* message = nrv_work.unit_config[0].message_text[0];
    Random_Text(rng, name, sizeof nrv_work.unit_status[0].name, alphabet);
    Random_Text(rng, message, sizeof nrv_work.unit_config[0].message_text[0], alphabet);
    Random_Text(rng, nrv_work.net_config.unit_name, sizeof nrv_work.net_config.unit_name, alphabet);
    // Alternating statuses 8 and 4 makes each round change the item's status, adding one history
    // line per round.
    Report(0, 0, round % 2 ? 4 : 8);
    auto records = Parse_Csv(Read_File(ALARM_CSV_PATH));
    // The header plus one line for each round so far: round 0 gives 2 records.
    ASSERT_EQ(records.size(), static_cast<size_t>(round + 2)) << "round " << round;
    for (const auto& r : records) ASSERT_EQ(r.size(), 11u) << "round " << round;
    // records[1] is the newest line, written with this round's names, so the fields must read back
    // unchanged.
    EXPECT_EQ(records[1][3], nrv_work.net_config.unit_name);
    EXPECT_EQ(records[1][4], name);
    EXPECT_EQ(records[1][6], message);
  }
}

}  // namespace
