// The count of failed logins per name and client address, on a table of the
// test's own, with the clock given as the code takes it.
#include <gtest/gtest.h>

#include <cstring>

#include "web/login/login_guard.h"

namespace {

struct Outcome {
  bool checked;   // the password was looked at
  uint32_t wait;  // seconds the name stays locked for the address after the try
  bool event;     // the try's lock-out wants its event
};

struct Client {
  uint8_t address[LOGIN_ADDRESS_ROOM];
  explicit Client(const char* text) { Login_Client_Address(text, address); }
};

const Client here("192.168.0.20");
const Client there("192.168.0.77");

// One login try of name from client at now, as nrvlogin makes it.
Outcome Try(LoginGuard& guard, const char* name, bool account, const Client& client, uint32_t now, bool right) {
  uint32_t wait = Login_Guard_Begin(Login_Guard_Entry(guard, name, client.address, account, now), now);
  if (wait) return {false, wait, false};
  LoginGuardEntry& entry = Login_Guard_Entry(guard, name, client.address, account, now);
  bool event = Login_Guard_End(guard, entry, right, now);
  return {true, Login_Guard_Wait(entry, now), event};
}

// Tries refused during a lock neither count nor lengthen it: the right
// password a little later sees the same lock, shorter by the time gone by.
TEST(LoginGuard, LocksAfterFiveDoublesToTheCapAndRefusedTriesDoNotCount) {
  const struct {
    uint32_t now;
    bool right;
    bool checked;
    uint32_t wait;
    bool account_event;
    bool stranger_event;  // one in 600 s for all names that are no account
  } steps[] = {
      {0, false, true, 0, false, false},      {1, false, true, 0, false, false},
      {2, false, true, 0, false, false},      {3, false, true, 0, false, false},
      {4, false, true, 60, true, true},       // the fifth: locked for a minute
      {34, true, false, 30, false, false},    // the right password, refused; the lock as it was
      {39, true, false, 25, false, false},
      {50, false, false, 14, false, false},
      {63, false, false, 1, false, false},
      {64, false, true, 120, true, false},    // the lock ran out: a failure locks again, doubled
      {184, false, true, 240, true, false},   {424, false, true, 480, true, false},
      {904, false, true, 900, true, true},    // 960 is past the cap; 600 s since the last stranger event
      {1000, true, false, 804, false, false},
      {1804, false, true, 900, true, true},
      {2704, true, true, 0, false, false},    // the right password clears everything
      {2705, false, true, 0, false, false},   {2706, false, true, 0, false, false},
      {2707, false, true, 0, false, false},   {2708, false, true, 0, false, false},
      {2709, false, true, 60, true, true},    // five in a row again: a minute, as the first time
  };
  for (bool account : {true, false}) {
    LoginGuard guard{};
    for (const auto& s : steps) {
      SCOPED_TRACE(testing::Message() << (account ? "account" : "stranger") << " at " << s.now);
      Outcome got = Try(guard, account ? "admin" : "nobody", account, here, s.now, s.right);
      EXPECT_EQ(got.checked, s.checked);
      EXPECT_EQ(got.wait, s.wait);
      EXPECT_EQ(got.event, account ? s.account_event : s.stranger_event);
    }
  }
}

// Failures from one address lock the name for that address only: the
// administrator elsewhere logs in, which leaves the other address locked.
TEST(LoginGuard, FailuresCountPerAddress) {
  LoginGuard guard{};
  for (uint32_t t = 0; t < 5; t++) Try(guard, "admin", true, here, t, false);
  Outcome elsewhere = Try(guard, "admin", true, there, 10, true);
  EXPECT_TRUE(elsewhere.checked);
  EXPECT_EQ(elsewhere.wait, 0u);
  Outcome locked = Try(guard, "admin", true, here, 11, true);
  EXPECT_FALSE(locked.checked);
  EXPECT_EQ(locked.wait, 53u);
  // Another address's failures add nothing to this one's count.
  for (uint32_t t = 20; t < 24; t++) EXPECT_EQ(Try(guard, "admin", true, there, t, false).wait, 0u);
  EXPECT_EQ(Try(guard, "admin", true, there, 24, false).wait, 60u);
  EXPECT_EQ(Try(guard, "admin", true, here, 25, true).wait, 39u);
  // An IPv4 address counts the same in its IPv6 form; an unknown one is its own.
  EXPECT_EQ(Try(guard, "admin", true, Client("::ffff:192.168.0.20"), 26, true).wait, 38u);
  EXPECT_TRUE(Try(guard, "admin", true, Client(nullptr), 27, true).checked);
  EXPECT_TRUE(Try(guard, "admin", true, Client("not an address"), 28, true).checked);
}

// Tries that run at once are counted before their check: of twenty, five are
// checked, the rest refused uncounted, and the one lock-out has one event.
TEST(LoginGuard, ParallelTriesGetFiveChecks) {
  LoginGuard guard{};
  auto entry = [&](uint32_t now) -> LoginGuardEntry& {
    return Login_Guard_Entry(guard, "admin", here.address, true, now);
  };
  int checked = 0;
  for (int i = 0; i < 20; i++) checked += Login_Guard_Begin(entry(100), 100) == 0;
  EXPECT_EQ(checked, 5);
  int events = 0;
  for (int i = 0; i < checked; i++) events += Login_Guard_End(guard, entry(101), false, 101);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(entry(101).failures, 5);
  EXPECT_EQ(Login_Guard_Wait(entry(101), 101), 60u);
  // A good check that started before the lock still clears it.
  LoginGuard other{};
  for (uint32_t t = 0; t < 4; t++) Try(other, "nrv", true, here, t, false);
  auto nrv = [&](uint32_t now) -> LoginGuardEntry& { return Login_Guard_Entry(other, "nrv", here.address, true, now); };
  ASSERT_EQ(Login_Guard_Begin(nrv(5), 5), 0u);
  EXPECT_GT(Login_Guard_Begin(nrv(5), 5), 0u);
  EXPECT_FALSE(Login_Guard_End(other, nrv(6), true, 6));
  EXPECT_EQ(Try(other, "nrv", true, here, 7, false).wait, 0u);
}

// The table is small: names that are no account give way to each other, so
// however many are tried an account's count stays, and a table full of locks
// still takes a new name and address.
TEST(LoginGuard, FullTableKeepsAccountsAndKeepsNobodyOut) {
  LoginGuard guard{};
  for (uint32_t t = 0; t < 4; t++) Try(guard, "admin", true, here, t, false);
  for (uint32_t t = 0; t < 5; t++) Try(guard, "nrv", true, there, t, false);
  // Forty names that are no account, each locked: one event in all.
  char name[8];
  int events = 0;
  for (int n = 0; n < 40; n++) {
    ASSERT_LT(snprintf(name, sizeof name, "s%d", n), static_cast<int>(sizeof name));
    for (int i = 0; i < 5; i++) events += Try(guard, name, false, here, 10 + n, false).event;
  }
  EXPECT_EQ(events, 1);
  EXPECT_EQ(Login_Guard_Entry(guard, "admin", here.address, true, 60).failures, 4);
  EXPECT_EQ(Try(guard, "nrv", true, there, 60, true).wait, 4u);
  // The latest strangers kept their locks.
  EXPECT_GT(Login_Guard_Wait(Login_Guard_Entry(guard, "s39", here.address, false, 60), 60), 0u);
  // Every entry locked: a new name and address is still checked, in the
  // place of the longest unused.
  for (LoginGuardEntry& e : guard.entry) {
    e.failures = 9;
    e.account = 1;
    e.locked_until = 1000;
  }
  for (LoginGuardEntry& e : guard.entry) e.last_try = &e == &guard.entry[7] ? 0 : 50;
  Outcome got = Try(guard, "admin", true, Client("10.0.0.1"), 70, true);
  EXPECT_TRUE(got.checked);
  EXPECT_EQ(got.wait, 0u);
  EXPECT_EQ(guard.entry[7].failures, 0);  // given up, then freed by the good login
  // Names are kept to their room: a longer one is the same as its first 21 characters.
  Try(guard, "abcdefghijklmnopqrstuvwxyz", false, here, 80, false);
  EXPECT_EQ(Login_Guard_Entry(guard, "abcdefghijklmnopqrstu", here.address, false, 80).failures, 1);
}

// Whatever the bytes hold, no lock outlasts the longest and the stranger
// events are not kept quiet for longer than their gap.
TEST(LoginGuard, StrayBytesLockNoLongerThanTheLongest) {
  LoginGuard guard{};
  for (uint32_t t = 0; t < 4; t++) Try(guard, "nobody", false, here, t, false);
  LoginGuardEntry& e = Login_Guard_Entry(guard, "nobody", here.address, false, 5);
  e.locked_until = 0xFFFFFFF0u;
  guard.stranger_events_quiet_until = 0xFFFFFFF0u;
  EXPECT_EQ(Try(guard, "nobody", false, here, 10, true).wait, LOGIN_LOCK_LONGEST);
  EXPECT_EQ(Try(guard, "nobody", false, here, 100, true).wait, LOGIN_LOCK_LONGEST - 90);
  Outcome after = Try(guard, "nobody", false, here, 10 + LOGIN_LOCK_LONGEST, false);
  EXPECT_TRUE(after.checked);
  EXPECT_TRUE(after.event);
}

}  // namespace
