// Rack controller and antenna firmware: the dialogue, the logs, the removal
// and the report; also the pieces all downloads share.
#include <gtest/gtest.h>

#include "common/shm.h"
#include "tests/busd/download_fixture.h"

namespace {

// Upload paths of the controller and antenna firmware and the logs each download writes; a
// finished or failed run is expected to remove the hex file and leave its log behind.
constexpr const char* C_HEX = "/home/nrv/upload/vam_c.hex";
constexpr const char* A_HEX = "/home/nrv/upload/vam_a.hex";
constexpr const char* C_LOG = "/home/nrv/download/vam_c.log";
constexpr const char* A_LOG = "/home/nrv/download/vam_a.log";

class VamDownloadTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    bus_work.bus_status[0].unit_type = UNIT_TYPE_VAM;
    vam_download[0].countdown = 0;
  }

  // A controller that accepts every T and every line; max_progress notes the report.
  Player Accepting() {
    return [this](int l, const std::string& got) -> std::string {
      if (l != 0 || got.empty()) return "";
      max_progress = std::max(max_progress, Progress());
      return Frame("t01");
    };
  }
  uint8_t max_progress = 0;
};

}  // namespace

TEST_F(VamDownloadTest, ControllerThenAntenna) {
  Put_File(C_HEX, "C1\nC2\r\nC3");  // the last line has no line feed: not sent
  // The leading empty line is still sent, as a bare CR LF, and counts as a line: the antenna log
  // reports 2 lines.
  Put_File(A_HEX, "\nA1\n");
  ASSERT_GT(Run(Accepting()), 0);
  // T01 opens the controller part, T02 the antenna part and T00 closes the run. Each file line
  // goes out as its own frame ending in CR LF; the CR read from "C2\r\n" is dropped and CR LF is
  // added back.
  std::vector<std::string> want = {"T01", "C1\r\n", "C2\r\n", "T02", "\r\n", "A1\r\n", "T00"};
  EXPECT_EQ(Frames(wire[0]), want);
  EXPECT_EQ(Read_File(C_LOG), Entries({"File 'vam_c.hex' found...\n", "Controller Update unit 1 started\n",
                                       "Controller Update unit 1 completed, 2 lines\n", "File vam_c.hex removed\n"}));
  // Restarted when the antenna file's turn came.
  EXPECT_EQ(Read_File(A_LOG), Entries({"File 'vam_a.hex' found\n", "Antenna Update unit 1 started\n",
                                       "Antenna Update unit 1 completed, 2 lines\n", "File vam_a.hex removed\n"}));
  EXPECT_FALSE(Exists(C_HEX));
  EXPECT_FALSE(Exists(A_HEX));
  // Progress() read 1 while lines were being answered and is back to 0 afterwards.
  EXPECT_EQ(max_progress, 1);
  EXPECT_EQ(Progress(), 0);
  // download_done holds 3 after both parts, 2 after the antenna part alone and 1 after the
  // controller part alone, as the tests below show.
  EXPECT_EQ(download_done[0], 3);
  // After the run the unit is left in UNIT_STATE_9 and its next request is "L".
  EXPECT_EQ(bus_work.bus_status[0].unit_state, UNIT_STATE_9);
  EXPECT_EQ(Unitbus[0].next_letter, 'L');
}

TEST_F(VamDownloadTest, AntennaOnly) {
  Put_File(A_HEX, "A1\n");
  ASSERT_GT(Run(Accepting()), 0);
  std::vector<std::string> want = {"T02", "A1\r\n", "T00"};
  EXPECT_EQ(Frames(wire[0]), want);
  EXPECT_FALSE(Exists(A_HEX));
  EXPECT_EQ(download_done[0], 2);
}

TEST_F(VamDownloadTest, LongLinesAreSplitAndFit) {
  // 99 characters plus CR LF go in one frame. 150 characters are split into 100 and 50, and only
  // the last piece carries CR LF.
  std::string l99(99, 'x'), l150(150, 'y');
  Put_File(C_HEX, l99 + "\n" + l150 + "\n");
  ASSERT_GT(Run(Accepting()), 0);
  std::vector<std::string> want = {"T01", l99 + "\r\n", std::string(100, 'y'), std::string(50, 'y') + "\r\n", "T00"};
  EXPECT_EQ(Frames(wire[0]), want);
}

// Refusals, silence and lost lines: the entry that ends it, and no report.
TEST_F(VamDownloadTest, Failures) {
  // Each case scripts the controller's reply to the body of the first frame it received and names
  // the log entry that must end the log. repeats counts the "Repeat Download Mode" entries before
  // it, which is 10 when T never gets "t01".
  struct Case {
    const char* name;
    std::function<std::string(const std::string& body, int n)> answer;  // n: frames so far
    const char* last_entry;
    int repeats;  // "Repeat ..." entries before it
  } cases[] = {
      {"t02 to every T", [](const std::string&, int) { return Frame("t02"); },
       "Download Mode not avail. (answer 't02' from RFID-Ctrl.), unit 1\n", 10},
      {"silent", [](const std::string&, int) { return std::string(); },
       "Download Mode not avail. (no answer from RFID-Ctrl.), unit 1\n", 10},
      {"refused, then silent", [](const std::string&, int n) { return n < 5 ? Frame("t02") : ""; },
       "Download Mode not avail. (no answer from RFID-Ctrl.), unit 1\n", 10},
      {"second line lost", [](const std::string&, int n) { return n == 3 ? "" : Frame("t01"); },
       "Controller Update unit 1 failed at line 2\n", 0},
      {"line refused", [](const std::string& b, int) { return b[0] == 'T' ? Frame("t01") : Frame("t02"); },
       "Controller Update unit 1 failed at line 1\n", 0},
      {"foreign frame for a line", [](const std::string& b, int) { return b[0] == 'T' ? Frame("t01") : Frame("a11"); },
       "Controller Update unit 1 failed at line 1\n", 0},
      {"bad checksum for a line",
       [](const std::string& b, int) { return b[0] == 'T' ? Frame("t01") : "\x02t0100\x03"; },
       "Controller Update unit 1 failed at line 1\n", 0},
  };
  for (const Case& c : cases) {
    Reset();
    Put_File(C_HEX, "C1\nC2\nC3\n");
    int n = 0;
    ASSERT_GT(Run([&](int l, const std::string& got) -> std::string {
                if (l != 0 || got.empty()) return "";
                std::vector<std::string> f = Frames(got);
                return c.answer(f.empty() ? "" : f[0], ++n);
              }, 40000), 0) << c.name;
    std::string log = Read_File(C_LOG);
    std::string last = Entries({c.last_entry, "File vam_c.hex removed\n"});
    // Only the tail is compared. min keeps the start position from wrapping below zero when the
    // log is shorter than the expected entries.
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), last.size())), last) << c.name;
    EXPECT_EQ(log.find("completed"), std::string::npos) << c.name;
    size_t repeats = 0;
    // at++ steps past each match so the same entry is not counted twice.
    for (size_t at = 0; (at = log.find("Repeat Download Mode", at)) != std::string::npos; at++) repeats++;
    EXPECT_EQ(repeats, static_cast<size_t>(c.repeats)) << c.name;
    // Even a failed run removes the firmware file, leaves download_done at 0 and resets
    // Progress().
    EXPECT_FALSE(Exists(C_HEX)) << c.name;
    EXPECT_EQ(download_done[0], 0) << c.name;
    EXPECT_EQ(Progress(), 0) << c.name;
  }
}

TEST_F(VamDownloadTest, NoControllerOnTheBus) {
  // A unit of another type: one tick removes both files, writes no log and puts nothing on the
  // line.
  bus_work.bus_status[0].unit_type = UNIT_TYPE_WIRELESS_16;
  Put_File(C_HEX, "C1\n");
  Put_File(A_HEX, "A1\n");
  Tick();
  EXPECT_FALSE(Exists(C_HEX));
  EXPECT_FALSE(Exists(A_HEX));
  EXPECT_FALSE(Exists(C_LOG));
  EXPECT_EQ(wire[0] + Sent(), "");
}

// Two controllers: both get the file; the first to finish waits for the other.
TEST_F(VamDownloadTest, TwoLinesOneRemoval) {
  // Index 2 is reported as unit 3 in the log.
  bus_work.bus_status[2].unit_type = UNIT_TYPE_VAM;
  Put_File(C_HEX, "C1\n");
  int slow = 0;
  ASSERT_GT(Run([&](int l, const std::string& got) -> std::string {
              if (got.empty()) return "";
              // Line 3 loses its firmware line.
              if (l == 2 && got.find("C1") != std::string::npos && ++slow < 2) return "";
              return Frame("t01");
            }, 300000), 0);
  EXPECT_EQ(download_done[0], 1);
  EXPECT_EQ(download_done[2], 0);  // its line was lost
  std::string log = Read_File(C_LOG);
  EXPECT_NE(log.find("Controller Update unit 1 completed, 1 lines\n"), std::string::npos);
  EXPECT_NE(log.find("Controller Update unit 3 failed at line 1\n"), std::string::npos);
  // find equal to rfind means "removed" is written at most once, though two units downloaded the
  // file.
  EXPECT_EQ(log.find("removed"), log.rfind("removed"));
}

// Download_Read_Line returns the length of the next line in buf and 0 at the end. With crlf the
// line end is written as CR LF; without it, empty lines are skipped. A line longer than max comes
// back in pieces of max, 200 as 128 then 72. Tabs and bytes above 0x7F are dropped while 0x7F is
// kept.
TEST_F(DownloadTest, LineReader) {
  struct Case {
    const char* name;
    std::string file;
    int max;
    bool crlf;
    std::vector<std::string> lines;
  } cases[] = {
      {"line feed becomes CR LF", "ab\n\n", 100, true, {"ab\r\n", "\r\n"}},
      {"control and high bytes dropped", "a\tb\x80\x7F" "c\r\n", 100, true, {"ab\x7F" "c\r\n"}},
      {"last line without line feed", "ab\ncd", 100, true, {"ab\r\n"}},
      {"split after max", std::string(200, 'z') + "\n", 128, false, {std::string(128, 'z'), std::string(72, 'z')}},
      {"no line end kept, empty lines skipped", "S1\r\n\r\nS2\n", 128, false, {"S1", "S2"}},
  };
  for (const Case& c : cases) {
    Put_File("/tmp/lines", c.file);
    FILE* f = Download_Open("/tmp/lines");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> got;
    // 140 bytes hold more than the largest max used here, 128.
    char buf[140];
    for (int n; (n = Download_Read_Line(f, buf, c.max, c.crlf)) > 0;) got.emplace_back(buf, static_cast<size_t>(n));
    fclose(f);
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST_F(DownloadTest, LogCapAndLinks) {
  const char* log = "/home/nrv/download/vam_c.log";
  // The log is filled to 9990 bytes: the first entry still fits, but the second would pass the
  // size cap and is not written.
  Put_File(log, std::string(9990, '.'));
  Vam_Log_Write("one\n", VAM_FILE_CONTROLLER);
  Vam_Log_Write("two\n", VAM_FILE_CONTROLLER);
  EXPECT_EQ(Read_File(log), std::string(9990, '.') + Entries({"one\n"}));
  // A link planted at a log or firmware path is not followed.
  unlink(log);
  Put_File("/tmp/precious", "keep");
  ASSERT_EQ(symlink("/tmp/precious", log), 0);
  // Vam_Log_Init and Vam_Log_Write on a symbolic link leave its target unchanged, and
  // Vam_File_Exists reports a link at the firmware path as absent.
  Vam_Log_Init(VAM_FILE_CONTROLLER);
  Vam_Log_Write("x\n", VAM_FILE_CONTROLLER);
  EXPECT_EQ(Read_File("/tmp/precious"), "keep");
  ASSERT_EQ(symlink("/tmp/precious", "/home/nrv/upload/vam_c.hex"), 0);
  EXPECT_FALSE(Vam_File_Exists("/home/nrv/upload/vam_c.hex"));
  // Removes the planted link so later tests start without it.
  unlink(log);
}
