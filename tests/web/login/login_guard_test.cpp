// The count of failed logins per name, on a table of the test's own, with
// the clock given as the code takes it.
#include <gtest/gtest.h>

#include <cstring>

#include "web/login/login_guard.h"

namespace {

struct Outcome {
  bool checked;   // the password was looked at
  uint32_t wait;  // seconds the name stays locked after the try
  bool event;     // the try started a lock-out
};

// One login try of name at now, as nrvlogin makes it.
Outcome Try(LoginGuard& guard, unsigned slot, const char* name, uint32_t now, bool right) {
  uint32_t wait = Login_Guard_Begin(Login_Guard_Entry(guard, slot, name, now), now);
  if (wait) return {false, wait, false};
  LoginGuardEntry& entry = Login_Guard_Entry(guard, slot, name, now);
  bool event = Login_Guard_End(entry, right, now);
  return {true, Login_Guard_Wait(entry, now), event};
}

TEST(LoginGuard, LocksAfterFiveDoublesToTheCapAndClearsOnSuccess) {
  const struct {
    uint32_t now;
    bool right;
    Outcome want;
  } steps[] = {
      {0, false, {true, 0, false}},      {1, false, {true, 0, false}},    {2, false, {true, 0, false}},
      {3, false, {true, 0, false}},
      {4, false, {true, 60, true}},      // the fifth: locked for a minute, one event
      {10, true, {false, 120, false}},   // the right password is not looked at; the try doubles the lock
      {20, false, {false, 240, false}},  {30, false, {false, 480, false}},
      {40, false, {false, 900, false}},  // 960 is past the cap
      {50, false, {false, 900, false}},
      {950, true, {true, 0, false}},     // the lock ran out: the right password clears everything
      {951, false, {true, 0, false}},    {952, false, {true, 0, false}},  {953, false, {true, 0, false}},
      {954, false, {true, 0, false}},
      {955, false, {true, 60, true}},    // five in a row again: a minute, as the first time
      {1015, false, {true, 120, true}},  // out of the lock, one try: a failure locks again, doubled
      {1016, true, {false, 240, false}},
  };
  for (unsigned slot : {17u, 3u, 0u}) {
    LoginGuard guard{};
    for (const auto& s : steps) {
      SCOPED_TRACE(testing::Message() << "slot " << slot << " at " << s.now);
      Outcome got = Try(guard, slot, slot ? "admin" : "nobody", s.now, s.right);
      EXPECT_EQ(got.checked, s.want.checked);
      EXPECT_EQ(got.wait, s.want.wait);
      EXPECT_EQ(got.event, s.want.event);
    }
  }
}

// Tries that run at once are counted before their check: of twenty, five are
// checked, and the one lock-out has one event.
TEST(LoginGuard, ParallelTriesGetFiveChecks) {
  LoginGuard guard{};
  int checked = 0;
  for (int i = 0; i < 20; i++) checked += Login_Guard_Begin(Login_Guard_Entry(guard, 17, "admin", 100), 100) == 0;
  EXPECT_EQ(checked, 5);
  int events = 0;
  for (int i = 0; i < checked; i++) events += Login_Guard_End(Login_Guard_Entry(guard, 17, "admin", 101), false, 101);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(Login_Guard_Wait(Login_Guard_Entry(guard, 17, "admin", 101), 101), 900u);
  // A good check that started before the lock still clears it.
  LoginGuard other{};
  for (int i = 0; i < 4; i++) Try(other, 1, "nrv", 0, false);
  ASSERT_EQ(Login_Guard_Begin(Login_Guard_Entry(other, 1, "nrv", 5), 5), 0u);
  EXPECT_GT(Login_Guard_Begin(Login_Guard_Entry(other, 1, "nrv", 5), 5), 0u);
  EXPECT_FALSE(Login_Guard_End(Login_Guard_Entry(other, 1, "nrv", 6), true, 6));
  EXPECT_EQ(Try(other, 1, "nrv", 7, false).wait, 0u);
}

// A renamed account starts afresh; strangers share a small table in which
// the longest unused unlocked name gives way, and a locked one is kept.
TEST(LoginGuard, EntriesByAccountAndByName) {
  LoginGuard guard{};
  for (int i = 0; i < 5; i++) Try(guard, 2, "old", 0, false);
  EXPECT_GT(Login_Guard_Wait(Login_Guard_Entry(guard, 2, "old", 1), 1), 0u);
  EXPECT_EQ(Login_Guard_Wait(Login_Guard_Entry(guard, 2, "new", 1), 1), 0u);

  for (int i = 0; i < 5; i++) Try(guard, 0, "locked", 10, false);
  const int strangers = sizeof guard.stranger / sizeof guard.stranger[0];
  char name[8];
  for (int n = 0; n < 3 * strangers; n++) {
    ASSERT_LT(snprintf(name, sizeof name, "s%d", n), static_cast<int>(sizeof name));
    Try(guard, 0, name, 20 + n, false);
  }
  const uint32_t later = 20 + 3 * strangers;  // still inside the lock of "locked"
  EXPECT_GT(Login_Guard_Wait(Login_Guard_Entry(guard, 0, "locked", later), later), 0u);
  // The latest names kept their counts; the earliest gave way.
  snprintf(name, sizeof name, "s%d", 3 * strangers - 1);
  EXPECT_EQ(Login_Guard_Entry(guard, 0, name, later).failures, 1);
  EXPECT_EQ(Login_Guard_Entry(guard, 0, "s0", later).failures, 0);
  // Names are kept to their room: a longer one is the same as its first 21 characters.
  EXPECT_EQ(&Login_Guard_Entry(guard, 0, "abcdefghijklmnopqrstuvwxyz", later),
            &Login_Guard_Entry(guard, 0, "abcdefghijklmnopqrstu", later));
}

}  // namespace
