// nrvlogin: the login program, started by the web server per request. GET
// shows the login form (the status and configuration pages' sign-out links
// land here; our own sign-out link first closes its session); POST checks
// name and password and opens the session.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/shm.h"
#include "common/text_numbers.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_query.h"
#include "web/login/login_check.h"
#include "web/login/login_page.h"
#include "web/login/login_session.h"

namespace {

const CgiProgram LOGIN_PROGRAM = {
    128,
    "<title>Login</title>\n",
    "\t\ttop.window.location=\"nrvlogin.cgi?%.3u0101000000000000\";",
    false,
    false,
};

const ProgramVersion login_version = {"nrvlogin", "V2.70.00", 1331824779, SLOT_CGI, 0};

// Query pages: 11 the form, 12 sign out (the session given in the query).
constexpr unsigned LOGIN_PAGE_SIGN_OUT = 12;
const uint8_t QUERY_WIDTHS[] = {3, 2, 2, 2, 10};

constexpr size_t NAME_ROOM = sizeof(UserTable::admin_name);

void Show_Form(int argc, char** argv) {
  unsigned message = 0;
  uint64_t f[5];
  if (argc == 2 && Cgi_Query_Fields(argv[1], QUERY_WIDTHS, 5, f) && f[0] == LOGIN_PAGE_SIGN_OUT) {
    if (Login_Close_Session(static_cast<unsigned>(f[3]), static_cast<uint32_t>(f[4])))
      message = TEXT_LOGIN_SIGNED_OUT;
  }
  uint8_t state = Login_Take_Session_State();
  if (!message && state == SESSION_STATE_TIMED_OUT) message = TEXT_LOGIN_TIMED_OUT;
  if (!message && state == SESSION_STATE_WRONG_USER) message = TEXT_LOGIN_WRONG_USER;
  Print_Login_Page(message);
}

void Check_Login() {
  char name[NAME_ROOM + 1] = {};
  char password[FORM_VALUE_ROOM + 1] = {};
  if (Cgi_Read_Request()) {
    // The form ends in a hidden field, so the pairs that matter come before it.
    while (Cgi_Next_Pair()) {
      Url_Decode(form_value);
      if (strcmp(form_name, "user") == 0) memcpy(name, form_value, strnlen(form_value, NAME_ROOM));
      if (strcmp(form_name, "pass") == 0) memcpy(password, form_value, sizeof password);
    }
  }
  explicit_bzero(form_buffer, sizeof form_buffer);
  explicit_bzero(form_value, sizeof form_value);
  UserTable users;
  Sem_Lock(sem_set_id);
  memcpy(&users, &shared_segment->user_table, sizeof users);
  Sem_Unlock(sem_set_id);
  unsigned slot = Login_Find_Slot(users, name);
  bool ok = Login_Password_Matches(users, slot, password);
  explicit_bzero(password, sizeof password);
  uint32_t number = ok ? Login_New_Number() : 0;
  if (number == 0) {
    // The same answer, as late, for a wrong name and a wrong password.
    sleep(1);
    Print_Login_Page(TEXT_LOGIN_FAILED);
    return;
  }
  Login_Open_Session(slot, number, name);
  Print_Login_Redirect(slot, number);
}

}  // namespace

int main(int argc, char** argv) {
  Cgi_Attach(LOGIN_PROGRAM, login_version);
  const char* method = getenv("REQUEST_METHOD");
  if (method && strcmp(method, "POST") == 0) {
    Check_Login();
  } else {
    Show_Form(argc, argv);
  }
  return 0;
}
