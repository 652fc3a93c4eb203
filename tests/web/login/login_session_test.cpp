// Sessions the login program opens and closes, in a private board.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "common/shm.h"
#include "web/login/login_session.h"

namespace {

// Each test gets its own shared board, wiped before it runs, so no session from an earlier test
// remains.
class LoginSession : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
  }
};

TEST_F(LoginSession, OpenCloseAndReason) {
  uint32_t a = Login_New_Number();
  uint32_t b = Login_New_Number();
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  // Slot 17 opens the administrator session; the name field holds exactly 15 bytes, so
  // "administrator-long" is cut to "administrator-l" with no terminator.
  Login_Open_Session(17, 4000000000u, "administrator-long");
  const Session& admin = shared_segment->admin_session;
  EXPECT_EQ(admin.in_use, 1);
  EXPECT_EQ(static_cast<uint32_t>(admin.session_number), 4000000000u);
  EXPECT_NEAR(admin.last_access, time(nullptr), 5);
  EXPECT_EQ(std::string(admin.user_name, sizeof admin.user_name), "administrator-l");
  EXPECT_EQ(admin.reserved_27, 0);
  Login_Open_Session(16, 5, "u");
  Login_Open_Session(0, 5, "u");
  Login_Open_Session(18, 5, "u");
  // Slot 16 is stored at sessions[15], one below its number.
  EXPECT_EQ(shared_segment->sessions[15].in_use, 1);
  // Only the matching number of a live session closes it.
  EXPECT_FALSE(Login_Close_Session(17, 4000000001u));
  EXPECT_FALSE(Login_Close_Session(0, 0));
  EXPECT_TRUE(Login_Close_Session(17, 4000000000u));
  EXPECT_EQ(admin.in_use, 0);
  EXPECT_EQ(admin.session_number, 0);
  // Closing zeroes the session number, so a later close with number 0 still fails on the unused
  // session.
  EXPECT_FALSE(Login_Close_Session(17, 0));
  EXPECT_TRUE(Login_Close_Session(16, 5));
  // Taking the state returns the CGI slot's value and resets it to 0.
  shared_segment->client_slots[SLOT_CGI].session_state = 3;
  EXPECT_EQ(Login_Take_Session_State(), 3);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].session_state, 0);
}

}  // namespace
