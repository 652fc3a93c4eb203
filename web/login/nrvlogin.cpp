// nrvlogin: the login program, started by the web server per request. GET
// shows the login form (the status and configuration pages' sign-out links
// land here; our own sign-out link first closes its session); POST checks
// name and password and opens the session.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/allowed_chars.h"
#include "common/shm.h"
#include "common/text_format.h"
#include "common/text_table.h"
#include "common/text_numbers.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_origin.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_post.h"
#include "web/common/cgi_query.h"
#include "web/login/login_check.h"
#include "web/login/login_guard.h"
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
constexpr size_t EVENT_TEXT_ROOM = sizeof(ClientSlot::event_text);
constexpr size_t ADDRESS_SHOWN = 45;  // the longest IPv6 address text
constexpr int EVENT_TRIES = 30;
constexpr useconds_t EVENT_RETRY_US = 100000;

void Show_Form(int argc, char** argv) {
  int message = 0;
  uint64_t f[5];
  if (argc == 2 && Cgi_Query_Fields(argv[1], QUERY_WIDTHS, 5, f) && f[0] == LOGIN_PAGE_SIGN_OUT) {
    if (Login_Close_Session(static_cast<unsigned>(f[3]), static_cast<uint32_t>(f[4])))
      message = TEXT_LOGIN_SIGNED_OUT;
  }
  uint8_t state = Login_Take_Session_State();
  if (!message && state == SESSION_STATE_TIMED_OUT) message = TEXT_LOGIN_TIMED_OUT;
  if (!message && state == SESSION_STATE_WRONG_USER) message = TEXT_LOGIN_WRONG_USER;
  Print_Login_Page(message ? Get_Text(message) : "");
}

// The event of a lock-out, with the name as tried and the client's address
// (allowed characters only), and the tries refused since the name's last
// one. nrv_main takes a waiting text within a few passes; a stopped daemon
// keeps the first one waiting.
void Report_Lock_Out(const char* name, const char* client, uint32_t refused) {
  char shown[NAME_ROOM + 1];
  Copy_Filtered_Text(shown, name, NAME_ROOM, false);
  char from[ADDRESS_SHOWN + 1];
  Copy_Filtered_Text(from, client ? client : "", ADDRESS_SHOWN, false);
  char text[EVENT_TEXT_ROOM];
  if (refused)
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_LOGIN_LOCKED_AGAIN), "ssi", shown, from,
                static_cast<int>(refused > INT32_MAX ? INT32_MAX : refused));
  else
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_LOGIN_LOCKED), "ss", shown, from);
  for (int tries = 0; tries < EVENT_TRIES && !Login_Post_Event(text); tries++) usleep(EVENT_RETRY_US);
}

// The page of a refused or failed login: the same for every name, and as
// late. checked: its password was looked at; lock: what the guard said of
// the lock on the name for this address. The two sentences stand on lines of
// their own.
void Print_Failure(bool checked, const LoginVerdict& lock) {
  char message[2 * EVENT_TEXT_ROOM] = "";
  if (checked) snprintf(message, sizeof message, "%s", Get_Text(TEXT_LOGIN_FAILED));
  if (lock.wait) {
    char locked[EVENT_TEXT_ROOM];
    Format_Text(locked, sizeof locked, Get_Text(lock.name_locked ? TEXT_LOGIN_NAME_LOCKED : TEXT_LOGIN_LOCKED), "i",
                static_cast<int>(lock.wait));
    size_t used = strlen(message);
    snprintf(message + used, sizeof message - used, "%s%s", used ? "<br>\n" : "", locked);
  }
  sleep(1);
  Print_Login_Page(message);
}

// A lock given up while a login is settled: nothing of it is kept (a check
// in flight is dropped unjudged), whatever its password.
void Report_Login_Busy() {
  Cgi_Drop_Page();
  Print_Error_Page(Get_Text(TEXT_LOCK_BUSY_LOGIN), EBUSY);
  exit(1);
}

void Check_Login() {
  shm_busy_report = Report_Login_Busy;
  char name[NAME_ROOM + 1] = {};
  char password[FORM_VALUE_ROOM + 1] = {};
  if (Cgi_Read_Request()) {
    // Every pair is read, the last one too: our form ends in a hidden field,
    // but a script's need not, and a right password must not fail for it.
    // A field given twice is the later one, whole.
    bool more = true;
    while (more) {
      more = Cgi_Next_Pair();
      Url_Decode(form_value);
      if (strcmp(form_name, "user") == 0) {
        memset(name, 0, sizeof name);
        memcpy(name, form_value, strnlen(form_value, NAME_ROOM));
      }
      if (strcmp(form_name, "pass") == 0) {
        explicit_bzero(password, sizeof password);
        memcpy(password, form_value, strnlen(form_value, FORM_VALUE_ROOM));
      }
    }
  }
  explicit_bzero(form_buffer, sizeof form_buffer);
  explicit_bzero(form_value, sizeof form_value);
  // Counted and checked under the lock: however many tries run at once,
  // no more passwords are looked at than the count allows.
  const char* client = getenv("REMOTE_ADDR");
  uint8_t address[LOGIN_ADDRESS_ROOM];
  Login_Client_Address(client, address);
  UserTable users;
  Sem_Lock(sem_set_id);
  memcpy(&users, &shared_segment->user_table, sizeof users);
  unsigned slot = Login_Find_Slot(users, name);
  LoginGuard& guard = Login_Guard();
  LoginVerdict lock = Login_Guard_Begin(guard, name, slot, address, Login_Guard_Clock());
  Sem_Unlock(sem_set_id);
  if (lock.wait) {
    explicit_bzero(password, sizeof password);
    Print_Failure(false, lock);
    return;
  }
  bool ok = Login_Password_Matches(users, slot, password);
  explicit_bzero(password, sizeof password);
  Sem_Lock(sem_set_id);
  lock = Login_Guard_End(guard, name, slot, address, ok, Login_Guard_Clock());
  Sem_Unlock(sem_set_id);
  if (lock.event) Report_Lock_Out(name, client, lock.refused);
  uint32_t number = ok ? Login_New_Number() : 0;
  if (number == 0) {
    Print_Failure(true, lock);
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
    // A login posted from another site's page could lock the name out.
    if (Cgi_Refuse_Foreign_Post()) return 0;
    // A form not read whole is no try: it is not counted.
    if (const int refusal = Cgi_Form_Refusal()) {
      Print_Login_Page(Get_Text(refusal));
    } else {
      Check_Login();
    }
  } else {
    Show_Form(argc, argv);
  }
  return 0;
}
