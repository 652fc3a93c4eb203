// Power main unit and wireless base firmware: the boot loader's pacing, the
// acknowledged commands, the logs, the removal and the report.
#include <gtest/gtest.h>

#include "common/shm.h"
#include "tests/busd/download_fixture.h"

namespace {

// The fixture's SetUp unlinks these same paths, so every test starts with neither the file nor its
// log.
constexpr const char* QEL_HEX = "/home/nrv/upload/qel_m.hex";
constexpr const char* QEL_LOG = "/home/nrv/download/qel_m_update.log";
constexpr const char* WL_SREC = "/home/nrv/upload/wl_base.srec";
constexpr const char* WL_LOG = "/home/nrv/upload/wl_update.log";

// A power main unit's boot loader: what it received raw, line by line, and
// its knobs.
struct BootLoader {
  // Each raw chunk taken as a line, in order; a framed request and the "@&$" probe are not
  // recorded.
  std::vector<std::string> lines;
  int xoff_after = 0;      // line after which it sends XOFF ...
  int xon_ticks = 0;       // ... and XON these ticks later
  int silent_after = 0;    // no answer to this line and after
  bool no_end = false;     // "~" in place of "@" for the end record
  // Tick on which the pending XON goes out; -1 when none is pending.
  int xon_due = -1;
  int tick = 0;
  // ms_counter when XON was sent; the pacing test checks that the next line came no earlier.
  uint32_t held_until_ms = 0;
  uint32_t next_line_ms = 0;

  // An XON that is due goes out first, even on a tick that brought nothing, so a held line is
  // released without unitbus writing.
  std::string Play(const std::string& got) {
    tick++;
    if (xon_due >= 0 && tick >= xon_due) {
      xon_due = -1;
      held_until_ms = ms_counter;
      return "\x11";
    }
    if (got.empty()) return "";
    // Only the frame STX "B" "42" ETX gets "^": "42" is the XOR checksum of the one-character body
    // "B" (0x42); any other frame goes unanswered.
    if (got[0] == '\x02') return got == "\x02" "B42\x03" ? "^" : "";
    if (got == "@&$") return "?";
    if (lines.size() == 1 && next_line_ms == 0) next_line_ms = ms_counter;
    lines.push_back(got);
    int n = static_cast<int>(lines.size());
    // Zero disables this; with 2, the first line is answered and the second and every later one
    // are not.
    if (silent_after && n >= silent_after) return "";
    if (got == ":00000001FF") return no_end ? "~" : "@";
    // With xoff_after 2 and xon_ticks 30, XOFF follows the second line and XON comes 30 ticks (600
    // ms of ms_counter) later.
    if (n == xoff_after) {
      xon_due = tick + xon_ticks;
      return "\x13";
    }
    return "~";
  }
};

class QelDownloadTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    bus_work.bus_status[0].unit_type = UNIT_TYPE_QEL_M;
    bus_work.bus_status[0].version = 0x22;
    qel_download[0].timer = 0;
  }
  // Everything unitbus wrote on line l so far, frames and raw lines alike.
  std::string Line(int l = 0) { return wire[l]; }
};

}  // namespace

TEST_F(QelDownloadTest, LinesPacedByTheBootLoader) {
  // The 200-character line is expected as two sends, 128 then 72 characters, and ":tail" after the
  // end record is never sent.
  std::string long_line(200, 'x');
  Put_File(QEL_HEX, ":10000000AA\r\n" + long_line + "\n:00000001FF\n:tail");
  BootLoader unit;
  unit.xoff_after = 2;
  unit.xon_ticks = 30;
  uint8_t max_progress = 0;
  uint32_t line3_ms = 0;
  ASSERT_GT(Run([&](int l, const std::string& got) -> std::string {
              if (l != 0) return "";
              max_progress = std::max(max_progress, Progress());
              // Catches the 72-character rest, which is the third line, sent after the XOFF that
              // followed the second.
              if (unit.lines.size() == 2 && got.size() == 72) line3_ms = ms_counter;
              return unit.Play(got);
            }), 0);
  std::vector<std::string> want = {":10000000AA", std::string(128, 'x'), std::string(72, 'x'), ":00000001FF"};
  EXPECT_EQ(unit.lines, want);
  EXPECT_GE(line3_ms, unit.held_until_ms);  // XOFF held the line until XON
  EXPECT_GT(unit.held_until_ms, 0u);
  EXPECT_EQ(Read_File(QEL_LOG), Entries({"File 'qel_m.hex' found...\n\r", "Download unit 1 started...\n\r",
                                         "Download unit 1 completed, 4 lines...\n\r",
                                         "File 'qel_m.hex' removed...\n\r"}));
  EXPECT_FALSE(Exists(QEL_HEX));
  // Progress shows 1 while the download runs and falls back to 0 once it ends.
  EXPECT_EQ(max_progress, 1);
  EXPECT_EQ(Progress(), 0);
  EXPECT_EQ(download_done[0], 1);
}

TEST_F(QelDownloadTest, Selection) {
  struct Case {
    uint8_t bus_type, bus_version, config_type, config_version, state;
  } cases[] = {
      {17, 21, 0, 0, 0},   {17, 22, 0, 0, 1},  {10, 0x30, 0, 0, 1}, {23, 22, 0, 0, 1},  {0, 0, 17, 22, 10},
      {0, 0, 17, 21, 0},   {0, 0, 10, 22, 10}, {0, 0, 23, 22, 10},  {10, 22, 17, 22, 10}, {8, 30, 8, 30, 0},
  };
  // Each case gets a fresh fixture and one tick. A zero state means nothing was started, and then
  // the file must already be gone.
  for (const Case& c : cases) {
    Reset();
    bus_work.bus_status[0].unit_type = c.bus_type;
    bus_work.bus_status[0].version = c.bus_version;
    bus_work.unit_config[0].unit_type = c.config_type;
    bus_work.unit_config[0].version = c.config_version;
    Put_File(QEL_HEX, ":00000001FF\n");
    Tick();
    EXPECT_EQ(qel_download[0].state, c.state) << int(c.bus_type) << " " << int(c.bus_version) << " "
                                               << int(c.config_type) << " " << int(c.config_version);
    EXPECT_EQ(Exists(QEL_HEX), c.state != 0);
  }
}

TEST_F(QelDownloadTest, EndingsWithoutTheUnitsConfirmation) {
  struct Case {
    const char* name;
    int silent_after;
    bool no_end;
    bool no_boot;
    const char* entry;
  } cases[] = {
      {"silent after a line", 2, false, false, "Download unit 1 timeout (Step 7)...\n\r"},
      {"no end", 0, true, false, "Download unit 1 timeout (Step 20)...\n\r"},
      {"no boot loader", 0, false, true, "Download Mode not avail., unit 1\n\r"},
  };
  // Each case ends without the unit's confirmation; every one must log its own cause, then the
  // removal, and must never log "completed" or mark the line done.
  for (const Case& c : cases) {
    Reset();
    Put_File(QEL_HEX, ":10000000AA\n:10001000BB\n:00000001FF\n");
    BootLoader unit;
    unit.silent_after = c.silent_after;
    unit.no_end = c.no_end;
    ASSERT_GT(Run([&](int l, const std::string& got) -> std::string {
                // Five bytes is the STX "B" "42" ETX boot request; dropping it plays a unit with
                // no boot loader.
                if (l != 0 || (c.no_boot && got.size() == 5)) return "";
                return unit.Play(got);
              }), 0) << c.name;
    std::string log = Read_File(QEL_LOG);
    EXPECT_NE(log.find(Entries({c.entry, "File 'qel_m.hex' removed...\n\r"})), std::string::npos) << c.name << log;
    EXPECT_EQ(log.find("completed"), std::string::npos) << c.name;
    EXPECT_FALSE(Exists(QEL_HEX)) << c.name;
    EXPECT_EQ(download_done[0], 0) << c.name;
    EXPECT_EQ(Progress(), 0) << c.name;
  }
}

TEST_F(QelDownloadTest, FileGoneBeforeItOpens) {
  // The first tick finds the file, and it is deleted before a later tick opens it, so the log
  // holds "found" and then "open failure".
  Put_File(QEL_HEX, ":00000001FF\n");
  Tick();
  unlink(QEL_HEX);
  ASSERT_GT(Run([](int, const std::string&) { return std::string(); }), 0);
  EXPECT_EQ(Read_File(QEL_LOG), Entries({"File 'qel_m.hex' found...\n\r", "File open failure...\n\r"}));
  EXPECT_EQ(download_done[0], 0);
}

TEST_F(QelDownloadTest, TwoUnitsInParallel) {
  bus_work.bus_status[1].unit_type = UNIT_TYPE_QEL_23;
  bus_work.bus_status[1].version = 0x22;
  Put_File(QEL_HEX, ":10000000AA\n:00000001FF\n");
  BootLoader units[2];
  ASSERT_GT(Run([&](int l, const std::string& got) { return l < 2 ? units[l].Play(got) : std::string(); }), 0);
  EXPECT_EQ(units[0].lines, units[1].lines);
  EXPECT_EQ(units[0].lines.size(), 2u);
  std::string log = Read_File(QEL_LOG);
  EXPECT_NE(log.find("Download unit 2 completed, 2 lines"), std::string::npos);
  // find equal to rfind means "removed" appears once, so the shared file is removed a single time
  // after both units finish.
  EXPECT_EQ(log.find("removed"), log.rfind("removed"));
  EXPECT_EQ(download_done[0], 1);
  EXPECT_EQ(download_done[1], 1);
}

namespace {

// A wireless base: answers the download commands, records the data lines.
struct Base {
  // The text after "W" of every W command received, repeats included.
  std::vector<std::string> payloads;
  // Replaces Ack when set; n counts commands including this one.
  std::function<std::string(const std::string& payload, int n)> answer;  // n: commands so far
  // Lets a case send an acknowledgement one tick after the command it answers.
  std::string later;  // sent on the next tick
  std::string Play(const std::string& got) {
    if (!later.empty()) return std::exchange(later, "");
    if (got.empty()) return "";
    // Strips STX, the two checksum digits and ETX: an 8-byte frame of "WDLS" leaves "WDLS".
    std::string body = got.substr(1, got.size() - 4);
    if (body[0] != 'W') return "";
    std::string p = body.substr(1);
    payloads.push_back(p);
    if (answer) return answer(p, static_cast<int>(payloads.size()));
    return Ack(p);
  }
  // Lowercases the first three characters behind "w" and frames them with the XOR checksum, so
  // "DLS" becomes "wdls" and every data line "wdld".
  static std::string Ack(const std::string& p) {
    std::string a = p.substr(0, 3);
    for (char& c : a) c = static_cast<char>(tolower(c));
    std::string body = "w" + a;
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char hex[3];
    snprintf(hex, sizeof hex, "%.2X", sum);
    return "\x02" + body + hex + "\x03";
  }
};

class WlDownloadTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    bus_work.bus_status[0].unit_type = UNIT_TYPE_WIRELESS_16;
    wl_download[0].timer = 0;
  }
};

}  // namespace

TEST_F(WlDownloadTest, StartDataEnd) {
  // Forty-four and 128 characters give the lengths "2C" and "80" in the expected data commands;
  // "S9tail" is not sent as a data line.
  std::string s44 = "S1" + std::string(42, '0'), s128 = "S2" + std::string(126, 'F');
  Put_File(WL_SREC, s44 + "\r\n" + s128 + "\nS9tail");
  Base base;
  std::vector<uint8_t> progress;
  ASSERT_GT(Run([&](int l, const std::string& got) -> std::string {
              if (l != 0) return "";
              if (!got.empty()) progress.push_back(Progress());
              return base.Play(got);
            }), 0);
  std::vector<std::string> want = {"DLS", "DLD2C" + s44, "DLD80" + s128, "DLE"};
  EXPECT_EQ(base.payloads, want);
  // Progress is sampled as each command arrives: 1 for the start and both data lines, 0 by the
  // time the end command is sent.
  EXPECT_EQ(progress, (std::vector<uint8_t>{1, 1, 1, 0}));
  EXPECT_EQ(Read_File(WL_LOG),
            Entries({"File 'wl_base.srec' found...\n\r", "Download unit 1 started...\n\r",
                     "Download unit 1 completed...\n\r", "'2' data lines downloaded...\n\r",
                     "File 'wl_base.srec' removed...\n\r"}));
  EXPECT_FALSE(Exists(WL_SREC));
  EXPECT_EQ(download_done[0], 1);
  EXPECT_EQ(Progress(), 0);
}

// Lost and late acknowledgements: the same text again, counted once.
TEST_F(WlDownloadTest, ResendsAndLateAnswers) {
  struct Case {
    const char* name;
    std::function<std::string(Base&, const std::string&, int)> answer;
    std::vector<std::string> payloads;
  } cases[] = {
      {"first data line's answer lost",
       [](Base&, const std::string& p, int n) { return n == 2 ? "" : Base::Ack(p); },
       {"DLS", "DLD02S1", "DLD02S1", "DLD02S2", "DLE"}},
      {"late start answer during the first data line",
       [](Base& b, const std::string& p, int n) -> std::string {
         // The start command is sent again. At the first data line, the start acknowledgement
         // arrives, and that line's own acknowledgement comes one tick later. The line is still
         // sent once only.
         if (n == 1) return "";  // the start command's answer comes late
         if (n == 3) {
           b.later = Base::Ack(p);
           return Base::Ack("DLS");
         }
         return Base::Ack(p);
       },
       {"DLS", "DLS", "DLD02S1", "DLD02S2", "DLE"}},
      {"each line answered on its tenth send only: the budget refills",
       [](Base& b, const std::string& p, int) {
         // The count includes the current send because Play records it before answering, so sends
         // 1 to 9 go unanswered and the tenth is acknowledged.
         int same = 0;
         for (const std::string& q : b.payloads) same += q == p;
         return p.rfind("DLD", 0) == 0 && same < 10 ? "" : Base::Ack(p);
       },
       {}},
  };
  for (const Case& c : cases) {
    Reset();
    Put_File(WL_SREC, "S1\nS2\n");
    Base base;
    base.answer = [&](const std::string& p, int n) { return c.answer(base, p, n); };
    ASSERT_GT(Run([&](int l, const std::string& got) { return l == 0 ? base.Play(got) : std::string(); }), 0)
        << c.name;
    // The refilling case checks no payload list, only the count and the completion.
    if (!c.payloads.empty()) {
      EXPECT_EQ(base.payloads, c.payloads) << c.name;
    }
    EXPECT_NE(Read_File(WL_LOG).find("'2' data lines downloaded"), std::string::npos) << c.name;
    EXPECT_EQ(download_done[0], 1) << c.name;
  }
}

TEST_F(WlDownloadTest, DataLineNeverAnswered) {
  Put_File(WL_SREC, "S1\nS2\n");
  Base base;
  base.answer = [](const std::string& p, int) { return p == "DLS" ? Base::Ack(p) : ""; };
  ASSERT_GT(Run([&](int l, const std::string& got) { return l == 0 ? base.Play(got) : std::string(); }), 0);
  // One start command, then the first data line sent 11 times before the timeout; none is counted.
  EXPECT_EQ(base.payloads.size(), 12u);  // start, then the first line 11 times
  std::string log = Read_File(WL_LOG);
  EXPECT_NE(log.find(Entries({"Download unit 1 timeout...\n\r", "'0' data lines downloaded...\n\r"})),
            std::string::npos);
  EXPECT_EQ(log.find("completed"), std::string::npos);
  EXPECT_FALSE(Exists(WL_SREC));
  EXPECT_EQ(download_done[0], 0);
  EXPECT_EQ(Progress(), 0);
}
