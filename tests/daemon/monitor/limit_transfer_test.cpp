// The power units' limits seen through to the unit: an edit stands until a
// report shows the unit holds it, goes out again after the back-off while
// the unit answers without it (silence refuses nothing), and is given up,
// told in the event log and noted for the pages after three such answers,
// or at once when the unit changed the limits itself.
#include "daemon/monitor/limit_transfer.h"

#include <string>
#include <vector>

#include "common/text_numbers.h"
#include "common/unit_type.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/records/event_log.h"
#include "tests/daemon/monitor/acquisition_fixture.h"

namespace {

// High limits in tenths: what the unit holds, the page's edit, a change of the unit's own.
constexpr int32_t BEFORE = 50;
constexpr int32_t EDIT = 80;
constexpr int32_t OWN = 65;

// How the unit answers a "B": with a limits report, or not, then silent
// and back, or answering the next poll (passed over); a strip's limits are
// then read back, a module tells nothing new.
enum Answer : uint8_t { ANSWERED, AFTER_SILENCE, PASSED_OVER };

struct Report {
  Answer answer;
  int32_t high;
};

class LimitTransfer : public AcquisitionTest {
 protected:
  void SetUp() override {
    AcquisitionTest::SetUp();
    memset(&nrv_work.event_log, 0, sizeof nrv_work.event_log);
    Put_Text(TEXT_EV_LIMITS_NOT_TAKEN, "Unit %d (%s), slot %d (%s): %s %s A not taken by the unit; it keeps %s A");
    Put_Text(34, "High limit");
    Put_Text(35, "Low limit");
    Put_Text(36, "Warning limit");
  }

  // A strip's outlet 2 (slot 1), or the current of a power module's
  // second module (slot 3, limit slot 1), holding BEFORE as configured.
  void Unit(bool strip_unit) {
    strip = strip_unit;
    if (strip) {
      Configure_Unit(0, UNIT_TYPE_QEL_8X, {SENSOR_TYPE_OUTLET, SENSOR_TYPE_OUTLET});
      j = 1;
    } else {
      Configure_Unit(0, UNIT_TYPE_QEL_8, {SENSOR_TYPE_CURRENT, 31, 32, SENSOR_TYPE_CURRENT, 31, 32});
      j = 3;
    }
    k = 1;
    strcpy(cfg().message_text[j], "Outlet 1.2");
    cfg().high_limit[j] = asked().limit3[k] = reports().limit3[k] = BEFORE;
    Fetch();
  }
  LimitSync& asked() { return seg().limit_requests[0]; }
  LimitSync& reports() { return seg().limit_reports[0]; }
  uint32_t Back_Off() const { return strip ? STRIP_BACKOFF_MS : MODULE_BACKOFF_MS; }

  void Fetch() {
    testing::internal::CaptureStdout();
    Process_Unit_Data(0);
    testing::internal::GetCapturedStdout();
  }
  void Block() {
    now += 1000;
    if (strip) Evaluate_Messages_Type18();
    else Evaluate_Messages_Type8();
  }
  // The unit answers the "B" that went out.
  void Answers(const Report& r) {
    if (strip || r.answer == ANSWERED) reports().limit3[k] = r.high;
    const uint8_t flags[] = {LIMITS_REPORTED, LIMITS_AFTER_SILENCE, LIMITS_B_PASSED_OVER};
    reports().changed[k] = flags[r.answer];
    Fetch();
  }
  // Blocks until the edit is asked for (at most limit blocks); unitbus then
  // takes it, and a fetch sees it gone. False when none came.
  bool Sent(int limit = 30) {
    for (int b = 0; b < limit && asked().changed[k] != 1; b++) Block();
    if (asked().changed[k] != 1) return false;
    asked().changed[k] = 0;
    Fetch();
    return true;
  }
  std::vector<std::string> Events() {
    std::vector<std::string> texts;
    for (const EventEntry& e : nrv_work.event_log.entries)
      if (e.time) texts.emplace_back(e.text, strnlen(e.text, sizeof e.text));
    return texts;
  }

  bool strip = true;
  int j = 1, k = 1;
};

TEST_F(LimitTransfer, AnEditIsHeldOrToldAsNotTaken) {
  const Report answered_old{ANSWERED, BEFORE}, silent_old{AFTER_SILENCE, BEFORE}, passed_old{PASSED_OVER, BEFORE};
  struct Row {
    const char* what;
    bool strip;
    std::vector<Report> reports;  // one per send
    int32_t configured;           // afterwards
    bool given_up;
    bool again;                   // a further send follows
  } rows[] = {
      {"held by the answer", true, {{ANSWERED, EDIT}}, EDIT, false, false},
      {"taken without an answer, read back", true, {{AFTER_SILENCE, EDIT}}, EDIT, false, false},
      {"answered twice without it", true, {answered_old, answered_old}, EDIT, false, true},
      {"answered thrice without it", true, {answered_old, answered_old, answered_old}, BEFORE, true, false},
      {"silence is no refusal", true, {silent_old, silent_old, silent_old, silent_old, {ANSWERED, EDIT}}, EDIT, false,
       false},
      {"answers between silences", true, {answered_old, silent_old, answered_old, silent_old, answered_old}, BEFORE,
       true, false},
      {"its own change", true, {{ANSWERED, OWN}}, OWN, true, false},
      {"its own change during a silence", true, {{AFTER_SILENCE, OWN}}, OWN, true, false},
      {"module: held by the answer", false, {{ANSWERED, EDIT}}, EDIT, false, false},
      {"module: back after a silence", false, {{AFTER_SILENCE, 0}, {AFTER_SILENCE, 0}, {ANSWERED, EDIT}}, EDIT, false,
       false},
      {"module: answered thrice without it", false, {answered_old, answered_old, answered_old}, BEFORE, true, false},
      {"strip: passes the \"B\" over thrice", true, {passed_old, passed_old, passed_old}, BEFORE, true, false},
      {"module: passes the \"B\" over thrice", false, {{PASSED_OVER, 0}, {PASSED_OVER, 0}, {PASSED_OVER, 0}}, BEFORE,
       true, false},
      {"module: passes it over between silences", false,
       {{PASSED_OVER, 0}, {AFTER_SILENCE, 0}, {PASSED_OVER, 0}, {AFTER_SILENCE, 0}, {ANSWERED, EDIT}}, EDIT, false,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    Unit(row.strip);
    cfg().high_limit[j] = EDIT;  // the page's edit
    uint32_t sent_at = 0;
    for (size_t n = 0; n < row.reports.size(); n++) {
      ASSERT_TRUE(Sent()) << "send " << n + 1;
      if (n > 0) {
        EXPECT_GE(now - sent_at, Back_Off()) << "send " << n + 1;
      }
      sent_at = now;
      EXPECT_EQ(asked().limit3[k], EDIT);
      Answers(row.reports[n]);
    }
    EXPECT_EQ(Sent(static_cast<int>(Back_Off() / 1000) + 2), row.again);
    EXPECT_EQ(cfg().high_limit[j], row.configured);
    if (!row.again) {
      // What the unit holds is what is asked for: it never goes out again.
      EXPECT_EQ(asked().limit3[k], row.configured);
      EXPECT_EQ(asked().changed[k], 0);
    }
    EXPECT_EQ(asked().slot_byte[k], row.given_up ? LIMITS_NOT_TAKEN : 0);
    const std::vector<std::string> events = Events();
    if (row.given_up) {
      ASSERT_EQ(events.size(), 1u);
      char told[200];
      snprintf(told, sizeof told,
               "Unit 1 (Rack 7), slot %d (Outlet 1.2): High limit 8.0 A not taken by the unit; it keeps %d.%d A",
               j + 1, row.configured / 10, row.configured % 10);
      EXPECT_EQ(events[0], told);
      EXPECT_EQ(Save_Changed, 1);
    } else {
      EXPECT_TRUE(events.empty()) << events[0];
    }
  }
}

// A report that came before the edit's "B" holds what the edit replaces:
// not judged. An edit changed again before the unit took the first: a
// report of the first is not the unit's own change. The next edit takes the
// note of one given up away.
TEST_F(LimitTransfer, EarlierReportsAndEditsAreNotTheUnitsOwn) {
  Unit(true);
  cfg().high_limit[j] = EDIT;
  Block();
  Answers({ANSWERED, BEFORE});  // unitbus has not taken the flag yet
  EXPECT_EQ(cfg().high_limit[j], EDIT);
  ASSERT_TRUE(Sent());
  cfg().high_limit[j] = EDIT + 10;  // changed again on its way
  ASSERT_TRUE(Sent());
  Answers({ANSWERED, EDIT});
  Answers({ANSWERED, EDIT + 10});
  EXPECT_EQ(cfg().high_limit[j], EDIT + 10);
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(Sent());

  Answers({ANSWERED, OWN});  // changed at the unit: taken, nothing to tell
  EXPECT_EQ(cfg().high_limit[j], OWN);
  EXPECT_EQ(asked().limit3[k], OWN);
  EXPECT_EQ(asked().changed[k], 0);
  cfg().high_limit[j] = EDIT;
  ASSERT_TRUE(Sent());
  Answers({ANSWERED, OWN + 1});  // changed at the unit while the edit was on its way
  EXPECT_EQ(asked().slot_byte[k], LIMITS_NOT_TAKEN);
  EXPECT_EQ(Events().size(), 1u);
  cfg().high_limit[j] = EDIT;
  Block();
  EXPECT_EQ(asked().slot_byte[k], 0);
  EXPECT_EQ(asked().changed[k], 1);
}

// A unit gone takes its edits with it: the next unit on the line starts
// with none on their way and no note.
TEST_F(LimitTransfer, AResetUnitForgetsItsEdits) {
  Unit(true);
  cfg().high_limit[j] = EDIT;
  ASSERT_TRUE(Sent());
  Answers({ANSWERED, OWN});
  ASSERT_EQ(asked().slot_byte[k], LIMITS_NOT_TAKEN);
  cfg().high_limit[j] = EDIT;
  ASSERT_TRUE(Sent());
  Reset_Unit(0);
  EXPECT_EQ(asked().slot_byte[k], 0);
  Unit(true);
  Answers({ANSWERED, OWN});  // nothing on its way: the unit's own
  EXPECT_EQ(cfg().high_limit[j], OWN);
  EXPECT_EQ(Events().size(), 1u);
}

}  // namespace
