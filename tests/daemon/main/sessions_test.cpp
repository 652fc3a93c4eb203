// Session ageing in a private board: time-outs, the events of logins,
// replacements and logouts, and sessions moving with a clock step.
#include <ctime>

#include "request_fixture.h"

namespace {

class Sessions : public RequestBoard {
 protected:
  void SetUp() override {
    RequestBoard::SetUp();
    nrv_work.user_table.admin_timeout = 1800;
    for (int32_t& t : nrv_work.user_table.user_timeout) t = 1800;
    strcpy(nrv_work.user_table.user_name[2], "Technik");
    t0 = static_cast<int32_t>(time(nullptr));
  }

  static Session& Admin() { return shared_segment->admin_session; }
  static Session& User(int i) { return shared_segment->sessions[i - 1]; }

  static void Login(Session& s, int32_t number, const char* name, int32_t last_access) {
    s.in_use = 1;
    s.session_number = number;
    memset(s.user_name, 0, sizeof s.user_name);
    memcpy(s.user_name, name, strnlen(name, sizeof s.user_name));
    s.last_access = last_access;
  }
  static void Logout(Session& s) {
    s.in_use = 0;
    s.session_number = 0;
    s.last_access = 0;
  }
  static void Age() {
    Age_Admin_Session();
    Age_User_Sessions();
  }

  int32_t t0 = 0;
};

TEST_F(Sessions, AdministratorLoginReplacementAndLogoutAreEvents) {
  Login(Admin(), SESSION_ADMIN, "alice", t0);
  Age();
  Age();  // nothing new
  Login(Admin(), 18, "bob", t0);
  Age();
  Logout(Admin());
  Age();
  const std::vector<std::string> want = {"Administrator alice logged in", "Administrator alice replaced by bob",
                                         "Administrator bob logged out"};
  EXPECT_EQ(Events(), want);
}

TEST_F(Sessions, UserEventsNameTheUserFirst) {
  Login(User(3), 2, "carol", t0);
  Age();
  Login(User(3), 9, "dave", t0);
  Age();
  Logout(User(3));
  Age();
  const std::vector<std::string> want = {"User Technik: carol logged in", "User Technik: carol replaced by dave",
                                         "User Technik: dave logged out"};
  EXPECT_EQ(Events(), want);
}

TEST_F(Sessions, IdleSessionTimesOutUnderItsOwnTimeOut) {
  nrv_work.user_table.user_timeout[2] = 60;
  Login(Admin(), SESSION_ADMIN, "alice", t0);
  Login(User(3), 2, "erin", t0);
  Age();
  Admin().last_access = t0 - 100;  // within its 1800 s
  User(3).last_access = t0 - 100;  // past its 60 s
  Age();
  EXPECT_EQ(Admin().in_use, 1);
  EXPECT_EQ(User(3).in_use, 0);
  EXPECT_EQ(User(3).session_number, 0);
  EXPECT_EQ(User(3).last_access, 0);
  EXPECT_EQ(Slot(SLOT_CGI).session_state, SESSION_STATE_TIMED_OUT);
  Age();
  // The time-out ended the session: no logout follows it.
  const std::vector<std::string> want = {"Administrator alice logged in", "User Technik: erin logged in",
                                         "User Technik: session of erin timed out"};
  EXPECT_EQ(Events(), want);
}

// One run takes every user session at once and tells their events in user order.
TEST_F(Sessions, OneRunEndsAndTellsSeveralUsersInOrder) {
  strcpy(nrv_work.user_table.user_name[0], "Wache");
  strcpy(nrv_work.user_table.user_name[15], "Nacht");
  Login(User(1), 1, "fay", t0);
  Login(User(16), 16, "gus", t0);
  Age();
  User(1).last_access = t0 - 4000;
  User(16).last_access = t0 - 4000;
  Login(User(3), 3, "hal", t0);
  Age();
  EXPECT_EQ(User(1).in_use, 0);
  EXPECT_EQ(User(16).in_use, 0);
  EXPECT_EQ(User(3).in_use, 1);
  const std::vector<std::string> want = {"User Wache: fay logged in", "User Nacht: gus logged in",
                                         "User Wache: session of fay timed out", "User Technik: hal logged in",
                                         "User Nacht: session of gus timed out"};
  EXPECT_EQ(Events(), want);
}

TEST_F(Sessions, TimeOutOfZeroOrLessNeverExpires) {
  for (int32_t timeout : {0, -1}) {
    SCOPED_TRACE(timeout);
    nrv_work.user_table.admin_timeout = timeout;
    Login(Admin(), SESSION_ADMIN, "alice", t0 - 100000);
    Age();
    EXPECT_EQ(Admin().in_use, 1);
    EXPECT_EQ(Admin().last_access, t0 - 100000);
  }
}

TEST_F(Sessions, ClockStepForwardMovesTheSessions) {
  // The clock was just set an hour ahead: 100 s before the step is an hour and 100 s ago.
  Login(Admin(), SESSION_ADMIN, "alice", t0 - 3700);
  Login(User(1), 0, "nrv", t0 - 3700);
  clock_shift = 3600;
  Age();
  EXPECT_EQ(clock_shift, 0);
  EXPECT_EQ(Admin().in_use, 1);
  EXPECT_EQ(Admin().last_access, t0 - 100);
  EXPECT_EQ(User(1).last_access, t0 - 100);
  EXPECT_EQ(User(2).last_access, 0) << "no session stays no session";
}

TEST_F(Sessions, ClockStepBackExpiresNobody) {
  Login(Admin(), SESSION_ADMIN, "alice", t0 + 7200);  // last access lies ahead now
  Login(User(2), 1, "bob", t0 + 7200);
  Age();
  EXPECT_EQ(Admin().in_use, 1);
  EXPECT_EQ(User(2).in_use, 1);
}

// A page that refreshed a session between the step and the ageing wrote the
// new clock's time: only the sessions written before the step move. A time
// still ahead of the clock after that (a page that read the clock before a
// step back and wrote after the move) is taken as now.
TEST_F(Sessions, ClockStepMovesOnlyTheTimesWrittenBeforeIt) {
  for (int32_t step : {-28800, -3600, 3600, 28800}) {
    SCOPED_TRACE(step);
    Login(Admin(), SESSION_ADMIN, "alice", t0 - step - 600);  // before the step, idle 600 s
    Login(User(1), 0, "nrv", t0);                             // refreshed after it
    clock_shift = step;
    Age();
    EXPECT_EQ(Admin().last_access, t0 - 600);
    EXPECT_EQ(User(1).in_use, 1);
    EXPECT_EQ(User(1).last_access, t0);
    Login(User(2), 1, "bob", t0 - (step < 0 ? step : 0));  // read before a step back, written after the move
    Age();
    EXPECT_EQ(User(2).in_use, 1);
    EXPECT_GE(User(2).last_access, t0);
    EXPECT_LE(User(2).last_access, time(nullptr));
  }
}

TEST_F(Sessions, UserNameFillingItsRoomIsReadBounded) {
  Login(Admin(), SESSION_ADMIN, "ABCDEFGHIJKLMNO", t0);
  Admin().reserved_27 = 'X';
  Age();
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "Administrator ABCDEFGHIJKLMNO logged in");
}

}  // namespace
