// Both CGI programs, one request after another in a private board, fed what
// an outsider can send: every page number, every unit field, user slots that
// hold no session, huge and non-digit fields, and posts whose length is
// negative, one past the limit, huge or no number. Each answer is the error
// page, the sign-out page or nothing, and the segment keeps every byte but
// the sign-out reason. With the administrator's session a post of such a
// length is taken as no form: a whole page, and nothing asked of the daemon;
// the page says that a form too long was not read.
// Built once per program (NRV_TABLE_STATUS picks nrvstatus).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/shm.h"
#include "common/text_numbers.h"
#include "tests/web/printed.h"
#include "web/common/cgi_pages.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#ifdef NRV_TABLE_STATUS
#include "web/status/status_dispatch.h"
#else
#include "web/config/config_request.h"
#include "web/config/config_state.h"
#endif

namespace {

#ifdef NRV_TABLE_STATUS
const int PAGE_DIGITS = 3;
const char* const POST_PAGE = "102";  // the overview with its clear button
int Serve(int argc, char** argv) { return Status_Serve(argc, argv); }
const CgiProgram& PROGRAM = STATUS_PROGRAM;
#else
const int PAGE_DIGITS = 2;
const char* const POST_PAGE = "67";  // the unit form's post
int Serve(int argc, char** argv) {
  page_printed = false;
  access_dirty = combinations_dirty = set_requests_dirty = 0;
  sessions_changed = false;
  return Config_Serve(argc, argv);
}
const CgiProgram& PROGRAM = CONFIG_PROGRAM;
#endif

constexpr char ADMIN[] = "174294967295";
const char* const NO_SESSION[] = {"00", "18", "99"};
const char* const LENGTHS[] = {"-1", "2047", "99999999999999999999", "abc"};

enum Answer { NOTHING, ERROR_PAGE, SIGN_OUT, WHOLE_PAGE, OTHER };

Answer Kind_Of(const std::string& page) {
  if (page.empty()) return NOTHING;
  if (page.rfind(CGI_HEADER, 0) != 0) return OTHER;
  const std::string body = page.substr(sizeof CGI_HEADER - 1);
  if (body.rfind("<html><head>\n<title>", 0) == 0 && body.find("<p>Error '") != std::string::npos) return ERROR_PAGE;
  if (body.rfind("<html><head><title>Wrong user</title>", 0) == 0) return SIGN_OUT;
  return body.find("</html>") != std::string::npos ? WHOLE_PAGE : OTHER;
}

struct Request {
  std::string query;       // the argument; "-" for none
  const char* length;      // CONTENT_LENGTH of a post, null for a GET
};

struct Served {
  int status;
  Answer answer;
  std::string page;
};

class CgiTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    cgi_program = &PROGRAM;
    SharedSegment& s = *shared_segment;
    for (int n = 0, at = 1; n < TEXT_COUNT; n++) {
      s.text_offsets[n] = static_cast<uint16_t>(at);
      at += snprintf(s.text_pool + at, 8, "#%d", n) + 1;
    }
    s.general_settings.web_mode = 1;
    s.admin_session.in_use = 1;
    s.admin_session.session_number = -1;
    before = std::make_unique<SharedSegment>(s);
    // A body longer than any limit, for the posts that would read one.
    body = tmpfile();
    std::string text(3000, 'p');
    fwrite(text.data(), 1, text.size(), body);
    setenv("HTTP_HOST", "hb2", 1);
    setenv("HTTP_ORIGIN", "http://hb2", 1);
  }
  void TearDown() override { fclose(body); }

  Served Run(const Request& r) {
    if (r.length) {
      setenv("REQUEST_METHOD", "POST", 1);
      setenv("CONTENT_LENGTH", r.length, 1);
    } else {
      setenv("REQUEST_METHOD", "GET", 1);
      unsetenv("CONTENT_LENGTH");
    }
    std::string name = "cgi";
    std::string query = r.query;
    char* argv[] = {name.data(), query.data(), nullptr};
    int argc = r.query == "-" ? 1 : 2;
    rewind(body);
    int saved = dup(0);
    dup2(fileno(body), 0);
    clearerr(stdin);
    int status = 0;
    std::string page = Printed([&] { status = Serve(argc, argv); });
    dup2(saved, 0);
    close(saved);
    return {status, Kind_Of(page), page};
  }

  // The segment as it was, but for the sign-out reason (set back here).
  void Expect_Unchanged(const std::string& what) {
    shared_segment->client_slots[SLOT_CGI].session_state = 0;
    const auto* now = reinterpret_cast<const uint8_t*>(shared_segment);
    const auto* was = reinterpret_cast<const uint8_t*>(before.get());
    for (size_t i = 0; i < sizeof(SharedSegment); i++) {
      if (now[i] != was[i]) {
        ADD_FAILURE() << what << ": segment byte " << i << " changed";
        memcpy(shared_segment, before.get(), sizeof *shared_segment);
        return;
      }
    }
  }

  std::unique_ptr<SharedSegment> before;
  FILE* body = nullptr;
};

std::string Digits(unsigned value, int width) {
  char text[16];
  snprintf(text, sizeof text, "%0*u", width, value);
  return text;
}

TEST_F(CgiTable, OutsidersGetTheErrorPageOrNothing) {
  std::vector<Request> requests;
  unsigned pages = PAGE_DIGITS == 3 ? 1000 : 100;
  const std::string first = PAGE_DIGITS == 3 ? "100" : "47";
  for (unsigned page = 0; page < pages; page++)
    for (const char* slot : NO_SESSION) requests.push_back({Digits(page, PAGE_DIGITS) + "0101" + slot + "4294967295", nullptr});
  for (unsigned unit = 0; unit < 100; unit++)
    for (const char* slot : NO_SESSION) requests.push_back({first + Digits(unit, 2) + "01" + slot + "4294967295", nullptr});
  for (const char* slot : NO_SESSION) {
    requests.push_back({first + "9999" + slot + "9999999999", nullptr});
    for (const char* length : LENGTHS) requests.push_back({POST_PAGE + std::string("0101") + slot + "4294967295", length});
  }
  const std::string good = first + "0101" + ADMIN;
  for (const std::string& odd : {std::string(5000, '9'), std::string(), good.substr(1), good + "0", "-" + good.substr(1),
                                 "+" + good.substr(1), " " + good.substr(1), good.substr(0, 4) + "a" + good.substr(5),
                                 good.substr(0, good.size() - 1) + "x", std::string("-")})
    requests.push_back({odd, nullptr});
  for (const Request& r : requests) {
    const std::string what = r.query.substr(0, 40) + (r.length ? std::string(" CONTENT_LENGTH ") + r.length : "");
    Served s = Run(r);
    EXPECT_TRUE(s.answer == NOTHING || s.answer == ERROR_PAGE || s.answer == SIGN_OUT) << what << ": " << s.answer;
    EXPECT_EQ(s.status, s.answer == SIGN_OUT || (s.answer == ERROR_PAGE && r.query != "-") ? 0 : 1) << what;
    Expect_Unchanged(what);
  }
}

TEST_F(CgiTable, AnUnreadableLengthIsNoForm) {
  for (const char* length : LENGTHS) {
    SCOPED_TRACE(length);
    Served s = Run({POST_PAGE + std::string("0101") + ADMIN, length});
    EXPECT_EQ(s.status, 0);
    // A page follows (the status templates are not in the test's folder, so
    // its parts may be "file open" errors): anything but silence or a cut page.
    EXPECT_NE(s.answer, NOTHING);
    EXPECT_NE(s.answer, OTHER);
    // A form longer than the pages read is told, not taken as an empty one.
    const bool too_long = strspn(length, "0123456789") == strlen(length);
    EXPECT_EQ(s.page.find("#" + std::to_string(TEXT_FORM_TOO_LONG)) != std::string::npos, too_long) << s.page;
    // Any other length cannot be read by: the page says the form was not read.
    EXPECT_EQ(s.page.find("#" + std::to_string(TEXT_FORM_UNREADABLE)) != std::string::npos, !too_long) << s.page;
    EXPECT_EQ(s.page.find("#" + std::to_string(TEXT_POST_SAVED)), std::string::npos) << s.page;
    EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].client_command, 0);
    EXPECT_EQ(memcmp(shared_segment->unit_config, before->unit_config, sizeof before->unit_config), 0);
  }
}

}  // namespace
