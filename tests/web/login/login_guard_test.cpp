// The count of failed logins per name and client address and per name, on a
// table of the test's own, with the clock given as the code takes it.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "web/login/login_guard.h"

namespace {

constexpr unsigned ADMIN = SESSION_ADMIN;
constexpr unsigned NRV = 1;
constexpr unsigned STRANGER = 0;

struct Outcome {
  bool checked;      // the password was looked at
  uint32_t wait;     // seconds the name stays locked for the address after the try
  bool name_locked;  // that wait is the name's own
  bool event;        // the try's lock-out wants its event
  uint32_t refused;  // told with the event
};

struct Client {
  uint8_t address[LOGIN_ADDRESS_ROOM];
  explicit Client(const char* text) { Login_Client_Address(text, address); }
};

const Client here("192.168.0.20");
const Client there("192.168.0.77");
const Client loopback("127.0.0.1");

// A table with a key of the test's own, so that which names share a place
// is the same at every run.
LoginGuard Keyed() {
  LoginGuard guard{};
  for (int i = 0; i < LOGIN_KEY_ROOM; i++) guard.key[i] = static_cast<uint8_t>(0x11 * (i + 1));
  return guard;
}

// The first of stem0, stem1, ... whose place is (same) or is not (!same)
// the place of other.
std::string Name_By_Place(const LoginGuard& guard, const char* stem, const char* other, bool same) {
  for (int i = 0;; i++) {
    std::string name = stem + std::to_string(i);
    if ((Login_Name_Place(guard, name.c_str()) == Login_Name_Place(guard, other)) == same) return name;
  }
}

// A client address no other call of the test uses.
Client Fresh(int n) { return Client(("198.51." + std::to_string(100 + n / 250) + "." + std::to_string(1 + n % 250)).c_str()); }

// One login try of name (slot as Login_Find_Slot gives it) from client at
// now, as nrvlogin makes it; right: the password matches.
Outcome Try(LoginGuard& guard, const char* name, unsigned slot, const Client& client, uint32_t now, bool right) {
  LoginVerdict v = Login_Guard_Begin(guard, name, slot, client.address, now);
  if (v.wait) return {false, v.wait, v.name_locked, false, 0};
  v = Login_Guard_End(guard, name, slot, client.address, right, now);
  return {true, v.wait, v.name_locked, v.event, v.refused};
}

// The count per name and address alone, from the name's own place and from
// the loopback: tries refused during a lock neither count nor lengthen it;
// the right password a little later sees the same lock, shorter by the time
// gone by. One event in ten minutes, the next telling the tries refused.
TEST(LoginGuard, LocksAfterFiveDoublesToTheCapAndRefusedTriesDoNotCount) {
  const struct {
    uint32_t now;
    bool right;
    bool checked;
    uint32_t wait;
    bool event;
    uint32_t refused;
  } steps[] = {
      {0, false, true, 0, false, 0},     {1, false, true, 0, false, 0},    {2, false, true, 0, false, 0},
      {3, false, true, 0, false, 0},
      {4, false, true, 60, true, 0},     // the fifth: locked for a minute; the name's first event
      {34, true, false, 30, false, 0},   // the right password, refused; the lock as it was
      {39, true, false, 25, false, 0},   {50, false, false, 14, false, 0}, {63, false, false, 1, false, 0},
      {64, false, true, 120, false, 0},  // the lock ran out: a failure locks again, doubled; no event yet
      {184, false, true, 240, false, 0}, {424, false, true, 480, false, 0},
      {904, false, true, 900, true, 4},  // 960 is past the cap; ten minutes on, with the four refused
      {1000, true, false, 804, false, 0},
      {1804, false, true, 900, true, 1},
      {2704, true, true, 0, false, 0},   // the right password clears the count
      {2705, false, true, 0, false, 0},  {2706, false, true, 0, false, 0}, {2707, false, true, 0, false, 0},
      {2708, false, true, 0, false, 0},
      {2709, false, true, 60, true, 0},  // five in a row again: a minute, as the first time
  };
  const struct {
    const char* name;
    unsigned slot;
    const Client& client;
  } who[] = {{"admin", ADMIN, here}, {"nrv", NRV, loopback}};
  for (const auto& w : who) {
    LoginGuard guard{};
    if (&w.client == &here) {
      ASSERT_TRUE(Try(guard, w.name, w.slot, here, 0, true).checked);  // its own place
    }
    for (const auto& s : steps) {
      SCOPED_TRACE(testing::Message() << w.name << " at " << s.now);
      Outcome got = Try(guard, w.name, w.slot, w.client, s.now, s.right);
      EXPECT_EQ(got.checked, s.checked);
      EXPECT_EQ(got.wait, s.wait);
      EXPECT_FALSE(got.name_locked);
      EXPECT_EQ(got.event, s.event);
      EXPECT_EQ(got.refused, s.refused);
    }
  }
}

// Failures from many addresses: after ten from places the name has not
// signed in from, every such place waits, 60 s doubling to the cap; its own
// two places and the loopback are judged by their own count and get in.
// An own IPv6 place is the whole address, not its /64.
TEST(LoginGuard, TenFailuresFromNewPlacesLockTheNameThereOnly) {
  const Client home("192.0.2.10");
  const Client home6("2001:db8:1:2::10");
  const Client home6_other("2001:db8:1:2:abcd::1");  // the same /64
  const Client next6("2001:db8:1:3::10");
  const struct {
    uint32_t now;
    Client client;
    bool right;
    bool checked;
    uint32_t wait;
    bool name_locked;
    bool event;
    uint32_t refused;
  } steps[] = {
      {0, home6, true, true, 0, false, false, 0},  {0, home, true, true, 0, false, false, 0},
      {10, Fresh(1), false, true, 0, false, false, 0}, {11, Fresh(2), false, true, 0, false, false, 0},
      {12, Fresh(3), false, true, 0, false, false, 0}, {13, Fresh(4), false, true, 0, false, false, 0},
      {14, Fresh(5), false, true, 0, false, false, 0}, {15, Fresh(6), false, true, 0, false, false, 0},
      {16, Fresh(7), false, true, 0, false, false, 0}, {17, Fresh(8), false, true, 0, false, false, 0},
      {18, Fresh(9), false, true, 0, false, false, 0},
      {19, Fresh(10), false, true, 60, true, true, 0},   // the tenth
      {20, Fresh(11), true, false, 59, true, false, 0},  // a new place waits, the right password too
      {21, home, true, true, 0, false, false, 0},        // its own place gets in at once
      {22, loopback, false, true, 0, false, false, 0},
      {23, home, false, true, 0, false, false, 0},       // and its failures add nothing to the name's
      {23, home6, false, true, 0, false, false, 0},
      {24, home6_other, false, false, 55, true, false, 0},  // a neighbour in its /64 is a new place
      {25, next6, false, false, 54, true, false, 0},
      {30, Fresh(1), false, false, 49, true, false, 0},
      {79, Fresh(12), false, true, 120, true, false, 0},  // the lock ran out: one check, doubled
      {80, Fresh(13), false, false, 119, true, false, 0},
      {199, Fresh(14), false, true, 240, true, false, 0},
      {439, Fresh(15), false, true, 480, true, false, 0},
      {619, home, true, true, 0, false, false, 0},
      {919, Fresh(16), false, true, 900, true, true, 5},  // ten minutes after the first event
      {1819, Fresh(17), false, true, 900, true, true, 0},
  };
  LoginGuard guard{};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "at " << s.now);
    Outcome got = Try(guard, "admin", ADMIN, s.client, s.now, s.right);
    EXPECT_EQ(got.checked, s.checked);
    EXPECT_EQ(got.wait, s.wait);
    EXPECT_EQ(got.name_locked, s.name_locked);
    EXPECT_EQ(got.event, s.event);
    EXPECT_EQ(got.refused, s.refused);
  }
}

// A host in the administrator's /64 fails five times: that /64 is locked
// for the name, the administrator's own address is not.
TEST(LoginGuard, NeighbourInTheSlash64DoesNotLockTheOwnAddress) {
  const Client home6("2001:db8:1:2::10");
  const Client neighbour("2001:db8:1:2:abcd::1");
  const Client other_neighbour("2001:db8:1:2:abcd::2");
  LoginGuard guard{};
  ASSERT_TRUE(Try(guard, "admin", ADMIN, home6, 0, true).checked);
  for (uint32_t t = 1; t <= 4; t++) EXPECT_EQ(Try(guard, "admin", ADMIN, neighbour, t, false).wait, 0u) << t;
  EXPECT_EQ(Try(guard, "admin", ADMIN, neighbour, 5, false).wait, 60u);
  EXPECT_EQ(Try(guard, "admin", ADMIN, other_neighbour, 6, true).wait, 59u);
  Outcome own = Try(guard, "admin", ADMIN, home6, 7, true);
  EXPECT_TRUE(own.checked);
  EXPECT_EQ(own.wait, 0u);
}

// Whether a name is an account shows in no answer. Try by try, a user and a
// name that is no account get the same answers; after ten made-up names
// fail, from one address or from ten, a new made-up name and the accounts
// are checked alike. Names whose keyed hash picks one place share its
// count, accounts and strangers alike, and each place has its own event.
TEST(LoginGuard, NamesThatAreNoAccountAnswerAsAccounts) {
  LoginGuard user = Keyed(), unknown = Keyed();
  for (int i = 0; i < 13; i++) {
    SCOPED_TRACE(i);
    Outcome a = Try(user, "nrv", NRV, Fresh(i), 100 + i, false);
    Outcome b = Try(unknown, "nobody", STRANGER, Fresh(i), 100 + i, false);
    EXPECT_EQ(a.checked, b.checked);
    EXPECT_EQ(a.wait, b.wait);
    EXPECT_EQ(a.name_locked, b.name_locked);
    EXPECT_EQ(a.event, b.event);
    EXPECT_EQ(a.checked, i < LOGIN_NAME_FAILURES_ALLOWED);
  }
  for (bool one_address : {true, false}) {
    SCOPED_TRACE(one_address ? "from one address" : "from ten");
    LoginGuard guard = Keyed();
    for (int i = 1; i <= 10; i++)
      Try(guard, ("ghost" + std::to_string(i)).c_str(), STRANGER, one_address ? here : Fresh(i), 10, false);
    const struct {
      const char* name;
      unsigned slot;
    } names[] = {{"nosuchname", STRANGER}, {"nrv", NRV}, {"admin", ADMIN}};
    for (const auto& n : names) {
      Outcome got = Try(guard, n.name, n.slot, Fresh(50), 11, false);
      EXPECT_TRUE(got.checked) << n.name;
      EXPECT_EQ(got.wait, 0u) << n.name;
    }
  }
  // Ten failures of strangers that share the administrator's place lock it
  // from new places; a name in another place is still checked.
  LoginGuard guard = Keyed();
  for (int i = 0; i < 10; i++)
    Try(guard, Name_By_Place(guard, ("g" + std::to_string(i) + "x").c_str(), "admin", true).c_str(), STRANGER,
        Fresh(i), 20, false);
  Outcome admin = Try(guard, "admin", ADMIN, Fresh(20), 21, false);
  EXPECT_FALSE(admin.checked);
  EXPECT_TRUE(admin.name_locked);
  EXPECT_TRUE(Try(guard, Name_By_Place(guard, "h", "admin", false).c_str(), STRANGER, Fresh(21), 21, false).checked);
  // Each place's lock-out has its own event.
  LoginGuard events_of = Keyed();
  ASSERT_NE(Login_Name_Place(events_of, "nrv"), Login_Name_Place(events_of, "ghost"));
  for (const char* name : {"nrv", "ghost"}) {
    for (int i = 0; i < 9; i++) Try(events_of, name, name[0] == 'n' ? NRV : STRANGER, Fresh(i), 30, false);
    EXPECT_TRUE(Try(events_of, name, name[0] == 'n' ? NRV : STRANGER, Fresh(9), 30, false).event) << name;
  }
  // The first try makes a key, and each table its own.
  LoginGuard a{}, b{};
  Try(a, "x", STRANGER, here, 1, false);
  Try(b, "x", STRANGER, here, 1, false);
  EXPECT_NE(memcmp(a.key, LoginGuard{}.key, LOGIN_KEY_ROOM), 0);
  EXPECT_NE(memcmp(a.key, b.key, LOGIN_KEY_ROOM), 0);
}

// An account keeps its last two places: a renamed account starts with none
// (the name's count stays with the name), the third place pushes out the
// oldest, and a day without a failure forgets the count.
TEST(LoginGuard, AccountKeepsTwoAddressesAndTheCountForgets) {
  const Client a("192.0.2.1"), b("192.0.2.2"), c("192.0.2.3");
  LoginGuard guard = Keyed();
  ASSERT_NE(Login_Name_Place(guard, "nrv"), Login_Name_Place(guard, "eve"));
  for (const Client* client : {&a, &b, &c}) ASSERT_TRUE(Try(guard, "nrv", NRV, *client, 1, true).checked);
  for (int i = 0; i < 10; i++) Try(guard, "nrv", NRV, Fresh(i), 2, false);
  EXPECT_TRUE(Try(guard, "nrv", NRV, c, 3, true).checked);
  EXPECT_TRUE(Try(guard, "nrv", NRV, b, 3, true).checked);
  EXPECT_FALSE(Try(guard, "nrv", NRV, a, 3, true).checked);
  // User 1 renamed: the new name has none of the old one's count or places.
  EXPECT_TRUE(Try(guard, "eve", NRV, Fresh(20), 4, false).checked);
  EXPECT_TRUE(Try(guard, "nrv", STRANGER, Fresh(21), 4, false).name_locked);
  for (int i = 0; i < 9; i++) Try(guard, "eve", NRV, Fresh(30 + i), 5, false);
  EXPECT_TRUE(Try(guard, "eve", NRV, c, 6, true).name_locked);
  // A day after the last failure the name counts from nothing again.
  uint32_t later = 5 + LOGIN_NAME_FORGET;
  for (int i = 0; i < 9; i++) EXPECT_EQ(Try(guard, "eve", NRV, Fresh(40 + i), later, false).wait, 0u) << i;
  EXPECT_TRUE(Try(guard, "eve", NRV, Fresh(49), later, false).name_locked);
}

// Tries that run at once are in flight before their check: of twenty from
// one address, five are checked; of twenty from twenty addresses, ten. The
// rest are refused uncounted, and each burst has one event.
TEST(LoginGuard, ParallelTriesGetFiveChecksPerAddressAndTenPerName) {
  for (bool many : {false, true}) {
    SCOPED_TRACE(many ? "many addresses" : "one address");
    LoginGuard guard{};
    auto client = [&](int i) { return many ? Fresh(i) : Client("192.168.0.20"); };
    int checked = 0;
    for (int i = 0; i < 20; i++) checked += Login_Guard_Begin(guard, "admin", ADMIN, client(i).address, 100).wait == 0;
    EXPECT_EQ(checked, many ? 10 : 5);
    int events = 0;
    for (int i = 0; i < checked; i++) events += Login_Guard_End(guard, "admin", ADMIN, client(i).address, false, 101).event;
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Login_Guard_Begin(guard, "admin", ADMIN, client(30).address, 101).wait, 60u);
  }
  // A good check that started before the lock still clears it.
  LoginGuard other{};
  for (uint32_t t = 0; t < 4; t++) Try(other, "nrv", NRV, here, t, false);
  ASSERT_EQ(Login_Guard_Begin(other, "nrv", NRV, here.address, 5).wait, 0u);
  EXPECT_GT(Login_Guard_Begin(other, "nrv", NRV, here.address, 5).wait, 0u);
  EXPECT_FALSE(Login_Guard_End(other, "nrv", NRV, here.address, true, 6).event);
  EXPECT_EQ(Try(other, "nrv", NRV, here, 7, false).wait, 0u);
}

// A check whose end never comes (its page gave up at a busy lock) holds
// back the tries it could lock out until LOGIN_CHECK_LONGEST, then counts
// for nothing: a right password there is never a failure.
TEST(LoginGuard, CheckWithoutEndIsNotCounted) {
  for (const Client* client : {&here, &loopback}) {
    SCOPED_TRACE(client == &here ? "new place" : "loopback");
    LoginGuard guard{};
    for (int i = 0; i < 4; i++) Try(guard, "nrv", NRV, *client, 0, false);
    ASSERT_EQ(Login_Guard_Begin(guard, "nrv", NRV, client->address, 1).wait, 0u);  // never ends
    EXPECT_EQ(Try(guard, "nrv", NRV, *client, 2, true).wait, 60u);
    Outcome after = Try(guard, "nrv", NRV, *client, 1 + LOGIN_CHECK_LONGEST, false);
    EXPECT_TRUE(after.checked);
    EXPECT_EQ(after.wait, 60u);  // the fifth failure, not the sixth
  }
  LoginGuard guard{};
  ASSERT_EQ(Login_Guard_Begin(guard, "nrv", NRV, here.address, 0).wait, 0u);  // never ends
  for (int i = 0; i < 4; i++) EXPECT_EQ(Try(guard, "nrv", NRV, here, LOGIN_CHECK_LONGEST + i, false).wait, 0u) << i;
}

// The per address table is small: which entry gives way is the same for a
// name that is an account and one that is not; a locked entry stays before
// an unlocked one, and a table full of locks still takes a new name and
// address.
TEST(LoginGuard, FullTableTellsNothingAndKeepsNobodyOut) {
  const struct {
    const char* name;
    unsigned slot;
  } names[] = {{"admin", ADMIN}, {"nosuchname", STRANGER}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    LoginGuard guard = Keyed();
    for (uint32_t t = 0; t < 4; t++) Try(guard, n.name, n.slot, here, t, false);
    for (uint32_t t = 0; t < 5; t++) Try(guard, "eve", 2, there, t, false);
    char name[8];
    for (int s = 0; s < LOGIN_GUARD_ENTRIES; s++) {
      ASSERT_LT(snprintf(name, sizeof name, "s%d", s), static_cast<int>(sizeof name));
      Try(guard, name, STRANGER, loopback, 10 + s, false);
    }
    EXPECT_EQ(Login_Guard_Entry(guard, "eve", there.address, 40).count.failures, 5);
    Outcome got = Try(guard, n.name, n.slot, here, 40, false);
    EXPECT_TRUE(got.checked);
    EXPECT_EQ(got.wait, 0u);
    EXPECT_EQ(Login_Guard_Entry(guard, n.name, here.address, 40).count.failures, 1);
  }
  LoginGuard guard{};
  for (LoginGuardEntry& e : guard.entry) {
    e.count.failures = 9;
    e.count.locked_until = 1000;
  }
  for (LoginGuardEntry& e : guard.entry) e.last_try = &e == &guard.entry[7] ? 0 : 50;
  Outcome got = Try(guard, "admin", ADMIN, Client("10.0.0.1"), 70, true);
  EXPECT_TRUE(got.checked);
  EXPECT_EQ(got.wait, 0u);
  EXPECT_EQ(guard.entry[7].count.failures, 0);  // given up, then freed by the good login
  // Names are kept to their room: a longer one is the same as its first 21 characters.
  Try(guard, "abcdefghijklmnopqrstuvwxyz", STRANGER, loopback, 80, false);
  EXPECT_EQ(Login_Guard_Entry(guard, "abcdefghijklmnopqrstu", loopback.address, 80).count.failures, 1);
  EXPECT_EQ(Login_Name_Place(guard, "abcdefghijklmnopqrstuvwxyz"), Login_Name_Place(guard, "abcdefghijklmnopqrstu"));
}

// Tries refused while a table entry is locked leave it as its last checked
// try left it: the lock ends when it would have, and a full table gives the
// entry up by that try's time, before the entries locked after it, so that
// trying now and then keeps no lock alive.
TEST(LoginGuard, RefusedTriesNeitherLengthenNorRenewALockedEntry) {
  LoginGuard guard = Keyed();
  for (uint32_t t = 0; t < LOGIN_FAILURES_ALLOWED; t++) Try(guard, "nosuchname", STRANGER, there, t, false);
  char name[8];
  for (int s = 0; s < LOGIN_GUARD_ENTRIES - 1; s++) {
    ASSERT_LT(snprintf(name, sizeof name, "s%d", s), static_cast<int>(sizeof name));
    for (int k = 0; k < LOGIN_FAILURES_ALLOWED; k++) Try(guard, name, STRANGER, loopback, 10 + s, false);
  }
  for (uint32_t t : {30u, 50u}) {
    Outcome refused = Try(guard, "nosuchname", STRANGER, there, t, false);
    EXPECT_FALSE(refused.checked) << t;
    EXPECT_EQ(refused.wait, 4 + LOGIN_LOCK_FIRST - t) << t;
  }
  // Every entry locked: a new name takes the one whose last checked try lies
  // furthest back, and the name there is judged anew.
  ASSERT_TRUE(Try(guard, "newname", STRANGER, loopback, 60, false).checked);
  Outcome after = Try(guard, "nosuchname", STRANGER, there, 61, false);
  EXPECT_TRUE(after.checked);
  EXPECT_EQ(after.wait, 0u);
}

// An attacker at one address guesses a name's password every second and,
// each time it is refused, makes the table's entries give way there: it
// locks a table's worth of other names, tries each again (refused), and
// tries the name once more. From the administrator's own address, from the
// loopback and from a new place alike, no more passwords are checked than
// the lock allows: five, then one per lock as it doubles, eight in ten
// minutes; a name that is no account gets as many. Meanwhile the
// administrator signs in at its own address, there once the lock ran out.
TEST(LoginGuard, OtherNamesTriedAtTheAddressEarnNoGuesses) {
  const Client home("192.0.2.10");
  const struct {
    const char* what;
    const char* name;
    unsigned slot;
    const Client& attacker;
  } rows[] = {
      {"own address", "admin", ADMIN, home},
      {"loopback", "admin", ADMIN, loopback},
      {"new place", "admin", ADMIN, there},
      {"new place, no account", "nosuchname", STRANGER, there},
  };
  constexpr uint32_t TEN_MINUTES = 600;
  const uint32_t checks_at[] = {0, 1, 2, 3, 4, 64, 184, 424};  // locks of 60, 120, 240, 480 s
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    LoginGuard guard = Keyed();
    ASSERT_TRUE(Try(guard, "admin", ADMIN, home, 0, true).checked);
    int made_up = 0;
    // Other names than the one guessed, none sharing its place, so that
    // only the table's giving way could lift its lock.
    auto other = [&] {
      for (;;) {
        std::string name = "m" + std::to_string(made_up++);
        if (Login_Name_Place(guard, name.c_str()) != Login_Name_Place(guard, r.name)) return name;
      }
    };
    std::vector<uint32_t> checked;
    for (uint32_t now = 0; now < TEN_MINUTES; now++) {
      Outcome got = Try(guard, r.name, r.slot, r.attacker, now, false);
      if (!got.checked) {
        std::vector<std::string> names;
        for (int i = 0; i < LOGIN_GUARD_ENTRIES; i++) {
          names.push_back(other());
          for (int k = 0; k < LOGIN_FAILURES_ALLOWED; k++)
            Try(guard, names.back().c_str(), STRANGER, r.attacker, now, false);
        }
        for (const std::string& name : names) Try(guard, name.c_str(), STRANGER, r.attacker, now, false);
        got = Try(guard, r.name, r.slot, r.attacker, now, false);
      }
      if (got.checked) checked.push_back(now);
    }
    EXPECT_EQ(checked, std::vector<uint32_t>(std::begin(checks_at), std::end(checks_at)));
    Outcome admin = Try(guard, "admin", ADMIN, home, TEN_MINUTES, true);
    if (&r.attacker == &home) {
      EXPECT_FALSE(admin.checked);
      EXPECT_EQ(admin.wait, 424 + 480 - TEN_MINUTES);
      admin = Try(guard, "admin", ADMIN, home, 424 + 480, true);
    }
    EXPECT_TRUE(admin.checked);
    EXPECT_EQ(admin.wait, 0u);
  }
}

// Whatever the bytes hold, no lock outlasts the longest and lock-out events
// are not kept quiet for longer than their gap.
TEST(LoginGuard, StrayBytesLockNoLongerThanTheLongest) {
  LoginGuard guard{};
  for (int i = 0; i < 9; i++) Try(guard, "nobody", STRANGER, Fresh(i), 1, false);
  LoginGuardEntry& e = Login_Guard_Entry(guard, "nobody", here.address, 5);
  e.count.failures = 1;
  e.count.locked_until = 0xFFFFFFF0u;
  for (LoginNamePlace& p : guard.place) {
    p.count.locked_until = 0xFFFFFFF0u;
    p.events_quiet_until = 0xFFFFFFF0u;
  }
  EXPECT_EQ(Try(guard, "nobody", STRANGER, here, 10, true).wait, LOGIN_LOCK_LONGEST);
  EXPECT_EQ(Try(guard, "nobody", STRANGER, here, 100, true).wait, LOGIN_LOCK_LONGEST - 90);
  EXPECT_EQ(Try(guard, "nobody", STRANGER, Fresh(20), 100, true).wait, LOGIN_LOCK_LONGEST - 90);
  Outcome after = Try(guard, "nobody", STRANGER, Fresh(21), 10 + LOGIN_LOCK_LONGEST, false);
  EXPECT_TRUE(after.checked);
  EXPECT_TRUE(after.event);
}

// The forms client addresses count in: which texts are one client, which
// two, whole and as the block a name not signed in from counts by.
TEST(LoginGuard, ClientAddresses) {
  const struct {
    const char* a;
    const char* b;
    bool same;
    bool same_block;
  } cases[] = {
      {"192.168.0.20", "::ffff:192.168.0.20", true, true},
      {"192.168.0.20", "192.168.0.21", false, false},
      {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:ffff", false, true},  // one /64
      {"2001:db8:1:2::1", "2001:db8:1:3::1", false, false},
      {"::1", "::2", false, false},                                           // the loopback stays whole
      {"fe80::1%eth0", "fe80::1%eth1", false, false},                         // no parse: by the text
      {"fe80::1%eth0", "fe80::2%eth0", false, false},
      {"fe80::1%eth0", "fe80::1%eth0", true, true},
      {"fe80::1%eth0", "fe80::1", false, false},
      {"not an address", "no address", false, false},
      {"ff02::1", "ff02::2", false, false},                                   // a group is no client: by the text
      {nullptr, "", true, true},
      {"", "not an address", false, false},
  };
  for (const auto& c : cases) {
    Client a(c.a), b(c.b);
    uint8_t block_a[LOGIN_ADDRESS_ROOM], block_b[LOGIN_ADDRESS_ROOM];
    Login_Address_Block(a.address, block_a);
    Login_Address_Block(b.address, block_b);
    EXPECT_EQ(memcmp(a.address, b.address, LOGIN_ADDRESS_ROOM) == 0, c.same)
        << (c.a ? c.a : "(none)") << " / " << c.b;
    EXPECT_EQ(memcmp(block_a, block_b, LOGIN_ADDRESS_ROOM) == 0, c.same_block)
        << (c.a ? c.a : "(none)") << " / " << c.b;
  }
  // Texts that do not parse lie where no parsed address does.
  for (const char* text : {"fe80::1%eth0", "ff02::1", "x"}) {
    Client c(text);
    EXPECT_EQ(c.address[0], 0xff) << text;
    EXPECT_EQ(c.address[1], 0x00) << text;
  }
}

}  // namespace
