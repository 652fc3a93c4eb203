// The pages that touch the segment and the write-back, in a private board.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/client_slot.h"
#include "common/loaded_mark.h"
#include "common/shm.h"
#include "common/text_numbers.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_origin.h"
#include "web/common/cgi_post.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "tests/web/printed.h"

namespace {

class CgiSegment : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    cgi_program = &STATUS_PROGRAM;
  }
};

TEST_F(CgiSegment, FixedPagesByteExact) {
  EXPECT_EQ(Printed([] { Print_Error_Page("Seite", 300); }),
            std::string(CGI_HEADER) + "<html><head>\n<title>Sign</title>\n</head><body>\n<p>Error 'Seite' [44]\n"
            "</body></html>\n");
  const char* tail =
      "0101000000000000\"; }</script></head><body onLoad=\"javascript:signOut();return false;\"></body></html>";
  const std::string head =
      std::string(CGI_HEADER) + "<html><head><title>Wrong user</title><script language=\"JavaScript\">"
      "function signOut() {\t\ttop.window.location=\"nrvlogin.cgi?";
  EXPECT_EQ(Printed([] { Print_Wrong_User_Page(4, 11); }), head + "011" + tail);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].session_state, 4);
  // A reason already there (the daemon's time-out) is kept.
  shared_segment->client_slots[SLOT_CGI].session_state = 3;
  cgi_program = &CONFIG_PROGRAM;
  EXPECT_EQ(Printed([] { Print_Wrong_User_Page(4, 11); }), head + "11" + tail);
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].session_state, 3);
  EXPECT_EQ(Printed([] { Print_Error_Page("x", -1); }),
            std::string(CGI_HEADER) + "<html><head>\n<title>Error</title>\n</head><body>\n<p>Error 'x' [255]\n"
            "</body></html>\n");
}

// Every page, framed or not, tells the browser to keep no copy: Back after a
// sign-out must not show the last states as if they were live.
TEST_F(CgiSegment, NoPageIsKept) {
  for (bool framed : {false, true}) {
    const std::string page = Printed([framed] { Print_Cgi_Header(framed); });
    const std::string head = page.substr(0, page.find("\n\n") + 1);
    EXPECT_NE(head.find("\nCache-Control: no-store\n"), std::string::npos) << head;
  }
  const std::string error = Printed([] { Print_Error_Page("x", 1); });
  EXPECT_LT(error.find("Cache-Control: no-store\n"), error.find("\n\n"));
}

// Changes made by others between the snapshot and the write-back survive;
// only what this request changed goes back.
TEST_F(CgiSegment, WriteBackKeepsOthersChanges) {
  shared_segment->sessions[0] = {1, {}, 111, 10, "nrv", 0};
  shared_segment->sessions[1] = {1, {}, 222, 10, "b", 0};
  const RegionSet regions = Region_Bit(REGION_UNIT_CONFIG) | Region_Bit(REGION_SET_REQUESTS) |
                            Region_Bit(REGION_ADMIN_SESSION) | Region_Bit(REGION_SESSIONS) |
                            Region_Bit(REGION_USER_TABLE);
  Cgi_Read_Image(regions);
  request_user_slot = 1;
  request_session = 111;
  ASSERT_TRUE(Check_Session(100));
  // This request: a name in unit 0, a request byte of its own slot's set
  // request that the snapshot already held as 1, the users' changed mark.
  shared_segment->set_requests[2][SLOT_CGI].name_request = 1;  // also set before the snapshot below
  cgi_shadow.set_requests[2][SLOT_CGI].name_request = 1;
  cgi_image.set_requests[2][SLOT_CGI].name_request = 1;
  memcpy(cgi_image.unit_config[0].sensor_name[0], "mine", 5);
  // Meanwhile: the daemon changes unit 1, takes the earlier request of this
  // slot and sets another slot's request; user 2 logs in anew; user 1's
  // session is still the same.
  shared_segment->unit_config[1].changed = 1;
  shared_segment->set_requests[2][SLOT_CGI].name_request = 0;
  shared_segment->set_requests[2][SLOT_DAEMON].name_request = 1;
  shared_segment->sessions[1].session_number = 333;
  const CgiMark marks[] = {
      {Cgi_Offset(&cgi_image.set_requests[2][SLOT_CGI].name_request), 1},
      {Cgi_Offset(&cgi_image.user_table.changed), 1},
  };
  Cgi_Write_Back(regions, marks, 2);
  EXPECT_STREQ(shared_segment->unit_config[0].sensor_name[0], "mine");
  EXPECT_EQ(shared_segment->unit_config[1].changed, 1);
  EXPECT_EQ(shared_segment->set_requests[2][SLOT_CGI].name_request, 1);
  EXPECT_EQ(shared_segment->set_requests[2][SLOT_DAEMON].name_request, 1);
  EXPECT_EQ(shared_segment->user_table.changed, 1);
  EXPECT_EQ(shared_segment->sessions[1].session_number, 333);
  EXPECT_GT(shared_segment->sessions[0].last_access, 10);
  EXPECT_FALSE(sessions_changed);
}

// A program queued for the lock while a page writes back (as a holder that
// then stops would be) gets it at the page's first unlock: by then the page's
// change is in the segment with its change mark and the session's time, so
// the change is either written and marked for saving, or not written.
TEST_F(CgiSegment, WriteBackIsOneHoldOfTheLock) {
  shared_segment->sessions[0] = {1, {}, 111, 10, "nrv", 0};
  const RegionSet regions = Region_Bit(REGION_UNIT_CONFIG) | Region_Bit(REGION_SESSIONS);
  Cgi_Read_Image(regions);
  request_user_slot = 1;
  request_session = 111;
  ASSERT_TRUE(Check_Session(100));
  memcpy(cgi_image.unit_config[0].sensor_name[0], "mine", 5);
  cgi_image.unit_config[0].changed = 1;
  const CgiMark marks[] = {{Cgi_Offset(&cgi_image.unit_config[0].changed), 1}};
  ASSERT_EQ(Sem_Lock(sem_set_id), 0);
  auto queued = [](unsigned short n) {
    for (int i = 0; i < 3000 && semctl(sem_set_id, 0, GETNCNT) < n; i++) usleep(1000);
    return semctl(sem_set_id, 0, GETNCNT) == n;
  };
  const pid_t page = fork();
  if (page == 0) {
    Cgi_Write_Back(regions, marks, 1);
    _exit(0);
  }
  ASSERT_TRUE(queued(1));
  // 0: the whole change, 1: a part of it. None of it: the page was not first
  // in the queue (a machine so busy that its wait began anew): look again.
  const pid_t next = fork();
  if (next == 0) {
    for (int tries = 0; tries < 3000; tries++) {
      if (Sem_Lock(sem_set_id) != 0) _exit(3);
      const bool name = strcmp(shared_segment->unit_config[0].sensor_name[0], "mine") == 0;
      const bool mark = shared_segment->unit_config[0].changed == 1;
      const bool time = shared_segment->sessions[0].last_access != 10;
      Sem_Unlock(sem_set_id);
      if (name || mark || time) _exit(name && mark && time ? 0 : 1);
      usleep(10000);
    }
    _exit(2);
  }
  ASSERT_TRUE(queued(2));
  ASSERT_EQ(Sem_Unlock(sem_set_id), 0);
  int status = 0;
  ASSERT_EQ(waitpid(next, &status, 0), next);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the change without its mark or the session's time";
  ASSERT_EQ(waitpid(page, &status, 0), page);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A post is told as saved only when the nrv_main that took it still runs
// after the write-back: one started in between loaded the files over it.
TEST_F(CgiSegment, PostSavedOnlyUnderTheNrvMainThatTookIt) {
  char own[16] = {};
  prctl(PR_GET_NAME, own);
  prctl(PR_SET_NAME, "nrv_main");
  shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
  Put_Loaded_Mark(getpid());
  ASSERT_TRUE(Cgi_Monitoring_Runs());
  EXPECT_TRUE(Cgi_Monitoring_Ran_Throughout());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t next = fork();
  if (next == 0) {
    prctl(PR_SET_NAME, "nrv_main");
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  shared_segment->client_slots[SLOT_DAEMON].pid = next;
  Put_Loaded_Mark(next);
  EXPECT_FALSE(Cgi_Monitoring_Ran_Throughout()) << "another nrv_main loaded the files since the check";
  ASSERT_TRUE(Cgi_Monitoring_Runs());
  EXPECT_TRUE(Cgi_Monitoring_Ran_Throughout());
  Clear_Loaded_Mark();
  EXPECT_FALSE(Cgi_Monitoring_Ran_Throughout()) << "it began to stop";
  kill(next, SIGKILL);
  waitpid(next, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  prctl(PR_SET_NAME, own);
}

// The course of a post, as both page programs run it: a refused one writes
// nothing back; a taken one whose write-back failed, or whose nrv_main began
// to stop meanwhile, is answered with the page that says so; a request that
// writes nothing of a form still gives back its session's time.
int write_backs;
bool write_back_works;
bool stop_during_write_back;
bool Try_Write_Back(unsigned) {
  write_backs++;
  if (stop_during_write_back) Clear_Loaded_Mark();
  return write_back_works;
}

TEST_F(CgiSegment, PostCourseWritesBackOnlyWhatWasTakenAndTellsWhatDidNotStay) {
  struct Case {
    const char* what;
    bool form_read;    // false: a POST without a length
    bool monitoring;   // nrv_main runs with its mark
    bool writes;       // the request acts on the form
    bool works, stops;  // the write-back's outcome
    int refusal, written_back, replaced;
  } cases[] = {
      {"taken", true, true, true, true, false, 0, 1, 0},
      {"form not read", false, true, true, true, false, TEXT_FORM_UNREADABLE, 0, 0},
      {"no nrv_main", true, false, true, true, false, TEXT_POST_NOT_SAVED, 0, 0},
      {"write-back failed", true, true, true, false, false, 0, 1, TEXT_POST_NOT_WRITTEN},
      {"nrv_main stopped meanwhile", true, true, true, true, true, 0, 1, TEXT_POST_MAY_BE_LOST},
      {"page without a post", true, false, false, false, false, 0, 1, 0},
      {"page with an unread body", false, true, false, true, false, TEXT_FORM_UNREADABLE, 0, 0},
  };
  char own[16] = {};
  prctl(PR_GET_NAME, own);
  prctl(PR_SET_NAME, "nrv_main");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
    if (c.monitoring) {
      Put_Loaded_Mark(getpid());
    } else {
      Clear_Loaded_Mark();
    }
    if (c.form_read) {
      setenv("REQUEST_METHOD", "GET", 1);
      setenv("QUERY_STRING", "a=1", 1);
    } else {
      setenv("REQUEST_METHOD", "POST", 1);
      unsetenv("CONTENT_LENGTH");
    }
    write_backs = 0;
    write_back_works = c.works;
    stop_during_write_back = c.stops;
    Cgi_Post_New_Request();
    EXPECT_EQ(Cgi_Take_Post(c.writes), c.refusal);
    EXPECT_EQ(Cgi_Finish_Post(true, Try_Write_Back, 0), c.replaced);
    EXPECT_EQ(write_backs, c.written_back);
  }
  Clear_Loaded_Mark();
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
  prctl(PR_SET_NAME, own);
}

TEST_F(CgiSegment, SessionTimeOnlyForTheSameLiveSession) {
  struct Case {
    uint8_t in_use;
    int32_t number;
    bool renewed;
  } cases[] = {{1, 111, true}, {0, 0, false}, {1, 999, false}};
  for (const Case& c : cases) {
    shared_segment->admin_session = {1, {}, 111, 10, "admin", 0};
    const RegionSet regions = Region_Bit(REGION_ADMIN_SESSION) | Region_Bit(REGION_SESSIONS);
    Cgi_Read_Image(regions);
    request_user_slot = 17;
    request_session = 111;
    ASSERT_TRUE(Check_Session(100));
    // The daemon ages the session out or the user logs in again meanwhile.
    shared_segment->admin_session.in_use = c.in_use;
    shared_segment->admin_session.session_number = c.number;
    if (!c.in_use) shared_segment->admin_session.last_access = 0;
    Cgi_Write_Back(regions, nullptr, 0);
    EXPECT_EQ(shared_segment->admin_session.last_access != 10 && shared_segment->admin_session.last_access != 0,
              c.renewed);
    EXPECT_EQ(shared_segment->admin_session.in_use, c.in_use);
    EXPECT_EQ(shared_segment->admin_session.session_number, c.number);
  }
}

// A page program waits for a held lock outside the semaphore's queue, so the
// kernel never hands the lock to it while it is not running; it still gets
// the lock once it is free.
TEST_F(CgiSegment, LockWaitsOutsideTheQueue) {
  ASSERT_EQ(Sem_Lock(sem_set_id), 0);
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  if (pid == 0) {
    const ProgramVersion version = {"nrvstatus", "V2.70.00", 0, SLOT_CGI, 0};
    Cgi_Attach(STATUS_PROGRAM, version);
    const bool locked = Sem_Lock(sem_set_id) == 0 && Sem_Unlock(sem_set_id) == 0;
    _exit(write(done[1], "x", 1) == 1 && locked ? 0 : 1);
  }
  close(done[1]);
  // It is waiting once its slot shows it; give it time to queue, were it to.
  for (int i = 0; i < 1500 && shared_segment->client_slots[SLOT_CGI].pid != pid; i++) usleep(10000);
  ASSERT_EQ(shared_segment->client_slots[SLOT_CGI].pid, pid);
  usleep(100000);
  EXPECT_EQ(semctl(sem_set_id, 0, GETNCNT), 0);
  ASSERT_EQ(Sem_Unlock(sem_set_id), 0);
  char c;
  EXPECT_EQ(read(done[0], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(done[0]);
}

// Origin first, Referer only without one; a GET is never refused. A page of
// its own Host is refused only when that Host is not the device's, and told
// so. The board's host name is hb2.
TEST_F(CgiSegment, PostsWithoutOurOriginAreForeign) {
  constexpr int OWN = 0, FOREIGN = TEXT_POST_FOREIGN, NOT_OWN = TEXT_POST_NOT_OWN_HOST;
  const struct {
    const char* method;
    const char* host;
    const char* origin;
    const char* referer;
    int refusal;
  } cases[] = {
      {"POST", "hb2", "http://hb2", nullptr, OWN},
      {"POST", "hb2", nullptr, "http://hb2/nrvget.cgi?47010117", OWN},
      {"POST", "hb2", "", "http://hb2/", OWN},  // an empty Origin counts as none
      {"POST", "hb2", "http://evil.example", "http://hb2/", FOREIGN},
      {"POST", "hb2", nullptr, "http://evil.example/", FOREIGN},
      {"POST", "hb2", nullptr, nullptr, FOREIGN},
      {"POST", nullptr, "http://hb2", nullptr, FOREIGN},
      {"GET", "hb2", "http://evil.example", nullptr, OWN},
      // A name that resolves to the device: its own origin, but not the device's Host.
      {"POST", "evil.example:8080", "http://evil.example:8080", nullptr, NOT_OWN},
      {"POST", "evil.example:8080", "http://hb2:8080", nullptr, FOREIGN},
      {"POST", "127.0.0.1:8080", "http://127.0.0.1:8080", nullptr, OWN},
      {nullptr, nullptr, nullptr, nullptr, OWN},
  };
  auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  for (const auto& c : cases) {
    set("REQUEST_METHOD", c.method);
    set("HTTP_HOST", c.host);
    set("HTTP_ORIGIN", c.origin);
    set("HTTP_REFERER", c.referer);
    unsetenv("REQUEST_SCHEME");
    unsetenv("HTTPS");
    EXPECT_EQ(Cgi_Post_Refusal(), c.refusal) << (c.origin ? c.origin : "-") << " " << (c.referer ? c.referer : "-");
  }
  setenv("REQUEST_METHOD", "POST", 1);
  setenv("HTTP_HOST", "hb2", 1);
  setenv("HTTP_ORIGIN", "https://hb2", 1);
  EXPECT_EQ(Cgi_Post_Refusal(), FOREIGN);
  setenv("REQUEST_SCHEME", "https", 1);
  EXPECT_EQ(Cgi_Post_Refusal(), OWN);
  unsetenv("REQUEST_SCHEME");
  setenv("HTTPS", "on", 1);
  EXPECT_EQ(Cgi_Post_Refusal(), OWN);
  unsetenv("HTTPS");
  // The configured address of the network record, with any port.
  NetConfig& net = shared_segment->net_config;
  snprintf(net.ip_address, sizeof net.ip_address, "%s", "192.168.0.190");
  net.http_port = 8080;
  const struct {
    const char* host;
    int refusal;
  } own[] = {{"192.168.0.190:8080", OWN}, {"hb2:8080", OWN}, {"192.168.0.190", OWN}, {"hb2:81", OWN},
             {"192.168.0.191:8080", NOT_OWN}, {"localhost:8081", OWN}, {"[::1]", OWN}};
  for (const auto& c : own) {
    setenv("HTTP_HOST", c.host, 1);
    setenv("HTTP_ORIGIN", (std::string("http://") + c.host).c_str(), 1);
    EXPECT_EQ(Cgi_Post_Refusal(), c.refusal) << c.host;
  }
  unsetenv("REQUEST_METHOD");
}

}  // namespace
