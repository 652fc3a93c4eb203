// Round trips of the unit page: each tab's form, read as a browser reads it
// (form_pairs.py, html5lib), is posted back through the request nrvget
// serves, on the board's segment. Posting a page unchanged must leave the
// segment as it was, beyond the change mark and the request's own traces;
// a changed field must land at its offset and show on the page printed
// after the post.
#include <sys/prctl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/client_slot.h"
#include "common/loaded_mark.h"
#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/text_numbers.h"
#include "tests/web/stamp_text.h"
#include "common/xml_text.h"
#include "tests/test_files.h"
#include "tests/web/config/monitor_records.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_request.h"
#include "web/config/access_pages.h"
#include "web/config/config_state.h"

namespace {

constexpr unsigned U = 1;  // the unit under test: the second bus unit
constexpr unsigned CENTRAL = 4;
constexpr int32_t SESSION = 1234567;

// One page's form as the browser posts it.
struct Form {
  std::string target;  // the query of the form's action
  std::string body;
};

// A unit kind with the tabs to post; tweak runs on the segment after the records load.
struct TripCase {
  const char* name;
  const char* kind;  // monitor golden records; nullptr for the central unit
  std::vector<unsigned> tabs;
  bool fahrenheit;
  bool info;
  std::function<void(SharedSegment&)> tweak;
};

// A change typed into one field of one tab, its bytes in the segment and the page after the post.
struct Edit {
  const char* name;
  unsigned tab;
  const char* field;
  const char* value;
  std::function<void(const SharedSegment&)> landed;
  const char* shown;  // the field's value on the page after the post (nullptr: not a text field)
};

// Folder of the request's files (post body, pages for the parser).
std::string work_dir;

void Fill_Texts(SharedSegment& s) {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    s.text_offsets[n] = static_cast<uint16_t>(at);
    // The line of refused fields names them where its text says, the order note the row's labels,
    // a condition or link its number.
    const char* format = n == TEXT_REFUSED_SOME                            ? "#%d %%s"
                         : n == TEXT_REFUSED_ORDER                         ? "#%d (%%s, %%s, %%s)"
                         : n == TEXT_FIELD_CONDITION || n == TEXT_FIELD_LINK ? "#%d %%d"
                                                                           : "#%d";
    at += static_cast<uint32_t>(snprintf(s.text_pool + at, 24, format, n)) + 1;
  }
}

// The user slot the requests carry (the administrator unless a case logs in another).
unsigned trip_user = SESSION_ADMIN;

std::string Query(unsigned page, unsigned unit, unsigned sub) {
  char q[32];
  snprintf(q, sizeof q, "%.2u%.2u%.2u%.2u%.10u", page, unit + 1, sub + 1, trip_user, static_cast<unsigned>(SESSION));
  return q;
}

// One request as nrvget serves it: a page by its query, or a post with its body on standard input.
std::string Serve(const std::string& query, const std::string* body = nullptr) {
  if (body) {
    const std::string path = work_dir + "/post.txt";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(body->data(), 1, body->size(), f);
    fclose(f);
    EXPECT_TRUE(freopen(path.c_str(), "rb", stdin));
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_LENGTH", std::to_string(body->size()).c_str(), 1);
    // Posted from the page the board served, as a browser says it.
    setenv("HTTP_HOST", "hb2", 1);
    setenv("HTTP_ORIGIN", "http://hb2", 1);
  } else {
    unsetenv("REQUEST_METHOD");
    unsetenv("CONTENT_LENGTH");
  }
  page_printed = false;
  sessions_changed = false;
  current_item = NO_ITEM;
  posted_switch_state = 0;
  std::string arg = query;
  char name[] = "nrvget.cgi";
  char* argv[] = {name, arg.data(), nullptr};
  int status = -1;
  std::string out = Printed([&] { status = Config_Serve(2, argv); });
  EXPECT_EQ(status, 0) << query;
  return out;
}

// The forms of the pages, read by the browser's parser in one run.
std::vector<Form> Read_Forms(const std::vector<std::string>& pages) {
  std::string command = std::string(NRV_DEBIAN_PYTHON) + " " + NRV_FORM_PAIRS;
  for (size_t i = 0; i < pages.size(); i++) {
    const std::string path = work_dir + "/page-" + std::to_string(i) + ".html";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(pages[i].data(), 1, pages[i].size(), f);
    fclose(f);
    command += " " + path;
  }
  std::vector<Form> forms;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return forms;
  char line[8192];
  while (fgets(line, sizeof line, p)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    size_t tab = text.find('\t');
    forms.push_back({text.substr(0, tab), tab == std::string::npos ? "" : text.substr(tab + 1)});
  }
  EXPECT_EQ(pclose(p), 0);
  return forms;
}

// Offsets where the segment differs from before, leaving out what any request
// may change: slot 3 (its pid, page state, in-place bytes), the session's last
// access, and the change marks.
std::vector<size_t> Changed_Offsets(const SharedSegment& before, const SharedSegment& after) {
  std::vector<uint8_t> skip(sizeof(SharedSegment), 0);
  auto mark = [&](const void* field, size_t n) {
    size_t at = static_cast<size_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&after));
    memset(skip.data() + at, 1, n);
  };
  mark(&after.client_slots[SLOT_CGI], sizeof(ClientSlot));
  mark(&after.admin_session.last_access, sizeof(int32_t));
  for (const Session& session : after.sessions) mark(&session.last_access, sizeof(int32_t));
  for (unsigned u = 0; u < UNIT_COUNT; u++) mark(&after.unit_config[u].changed, 1);
  mark(&after.general_settings.changed, 1);
  // An output tab posts its switch state and output settings again: the
  // request to switch to the state shown and to send the settings.
  const SetRequest& r = after.set_requests[U][SLOT_CGI];
  if (r.name_request == 1) mark(&r.name_request, 1);
  for (unsigned k = 0; k < sizeof r.output_request; k++) {
    if (r.output_request[k] == after.unit_status[U].output_value[k] + 1 && r.values[k] == before.set_requests[U][SLOT_CGI].values[k])
      mark(&r.output_request[k], 1);
  }
  const auto* a = reinterpret_cast<const uint8_t*>(&before);
  const auto* b = reinterpret_cast<const uint8_t*>(&after);
  std::vector<size_t> changed;
  for (size_t i = 0; i < sizeof(SharedSegment); i++)
    if (!skip[i] && a[i] != b[i]) changed.push_back(i);
  return changed;
}

std::string Where(size_t offset) {
  const size_t config = offsetof(SharedSegment, unit_config), status = offsetof(SharedSegment, unit_status),
               requests = offsetof(SharedSegment, set_requests);
  char text[96];
  if (offset >= config && offset < config + sizeof(UnitConfig) * UNIT_COUNT) {
    snprintf(text, sizeof text, "UnitConfig[%zu]+%zu", (offset - config) / sizeof(UnitConfig),
             (offset - config) % sizeof(UnitConfig));
  } else if (offset >= status && offset < status + sizeof(UnitStatus) * UNIT_COUNT) {
    snprintf(text, sizeof text, "UnitStatus[%zu]+%zu", (offset - status) / sizeof(UnitStatus),
             (offset - status) % sizeof(UnitStatus));
  } else if (offset >= requests && offset < requests + sizeof shared_segment->set_requests) {
    snprintf(text, sizeof text, "SetRequest+%zu", offset - requests);
  } else {
    snprintf(text, sizeof text, "segment+%zu", offset);
  }
  return text;
}

// The value attribute of the first input named name on a page ("" when none).
std::string Field_Value(const std::string& page, const std::string& name) {
  size_t at = page.find("name=\"" + name + "\"");
  if (at == std::string::npos) return "";
  size_t end = page.find('>', at), v = page.find("value=\"", at);
  if (v == std::string::npos || v > end) return "";
  v += 7;
  return page.substr(v, page.find('"', v) - v);
}

// body with field's value replaced; empty when the form has no such field.
std::string Replace_Pair(const std::string& body, const std::string& field, const std::string& value) {
  const std::string key = field + "=";
  size_t at = body.rfind("&" + key);
  at = at == std::string::npos ? (body.rfind(key, 0) == 0 ? 0 : std::string::npos) : at + 1;
  if (at == std::string::npos) return "";
  size_t end = body.find('&', at);
  return body.substr(0, at) + key + value + (end == std::string::npos ? "" : body.substr(end));
}

// The refused fields' notes on a page (ids "refused-pNNN").
size_t Notes_On(const std::string& page) {
  size_t count = 0;
  for (size_t at = page.find("id=\"refused-p"); at != std::string::npos; at = page.find("id=\"refused-p", at + 1)) count++;
  return count;
}

// The line under the heading that tells of refused fields ("" when none).
std::string Refusal_Line(const std::string& page) {
  const size_t at = page.find("<p class=\"refused\" id=\"refused\">");
  return at == std::string::npos ? "" : page.substr(at, page.find("</p>", at) - at);
}

// A name of the record as the page shows it (UTF-8).
std::string Shown_Name(const char* name) {
  char shown[64];
  Xml_Text(shown, sizeof shown, name, strlen(name));
  return shown;
}

class ConfigRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts(*shared_segment);
    memset(&cgi_image, 0, sizeof cgi_image);
    cgi_program = &CONFIG_PROGRAM;
    shared_segment->admin_session.in_use = 1;
    shared_segment->admin_session.session_number = SESSION;
    shared_segment->general_settings.web_mode = 1;
    // nrvget takes a post only while nrv_main runs: the test stands in for it.
    prctl(PR_SET_NAME, "nrv_main");
    shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
    Put_Loaded_Mark(getpid());
    char dir[] = "/tmp/round-trip-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    work_dir = dir;
  }
  void TearDown() override { std::filesystem::remove_all(work_dir); }

  void Load(const TripCase& c) {
    SharedSegment& s = *shared_segment;
    memset(&s.unit_config[U], 0, sizeof(UnitConfig));
    memset(&s.unit_status[U], 0, sizeof(UnitStatus));
    memset(&s.set_requests[U], 0, sizeof s.set_requests[U]);
    if (c.kind) Load_Monitor_Records(c.kind, s, U);
    trip_user = SESSION_ADMIN;
    s.general_settings.temperature_unit = c.fahrenheit ? 1 : 0;
    s.client_slots[SLOT_CGI].page_state = c.info ? 1 : 0;
    if (c.tweak) c.tweak(s);
  }

  unsigned Unit(const TripCase& c) { return c.kind ? U : CENTRAL; }

  // Each tab's page and the form the browser reads from it.
  std::vector<Form> Forms(const TripCase& c) {
    std::vector<std::string> pages;
    for (unsigned tab : c.tabs) {
      pages.push_back(Serve(Query(47, Unit(c), tab)));
      page_state_ = shared_segment->client_slots[SLOT_CGI].page_state;
    }
    std::vector<Form> forms = Read_Forms(pages);
    EXPECT_EQ(forms.size(), c.tabs.size()) << c.name;
    return forms;
  }

  // One tab's form of a trip case (its records loaded afresh) as the browser
  // posts it with the entries typed (field, URL-encoded text); its body
  // empty, and the case failed, when a field is not on the page.
  Form Typed_Form(const TripCase& c, unsigned tab, const std::vector<std::pair<const char*, const char*>>& typed) {
    TripCase one = c;
    one.tabs = {tab};
    Load(one);
    std::vector<Form> forms = Forms(one);
    if (forms.size() != 1) return {};
    Form form = forms[0];
    for (const auto& [field, value] : typed) {
      form.body = Replace_Pair(form.body, field, value);
      if (form.body.empty()) {
        ADD_FAILURE() << field << " is not on the page: " << forms[0].body;
        return {};
      }
    }
    return form;
  }

  uint8_t page_state_ = 0;
};

const TripCase trip_cases[] = {
    {"io", "io", {0, 1, 2, 3, 4}, false, false,
     [](SharedSegment& s) {
       s.unit_status[U].output_type[3] = 11;  // slot 3 has no input: its output shows
       s.unit_status[U].output_value[3] = 1;
     }},
    {"io-fahrenheit", "io", {0, 1}, true, false, nullptr},
    // Set points the unit holds in whole degrees Celsius, in Fahrenheit.
    {"liquid-cooling-fahrenheit", "liquid_cooling", {1}, true, false, nullptr},
    // A user who may change the unit but not operate it: the switch state goes as a hidden field.
    {"io-viewer", "io", {0, 3}, false, false,
     [](SharedSegment& s) {
       s.unit_status[U].output_type[3] = 9;
       trip_user = 2;
       s.sessions[1].in_use = 1;
       s.sessions[1].session_number = SESSION;
       s.user_table.unit_rights[1] = 0x0200;  // change, not operate, on unit 1
     }},
    // Names of characters that the page escapes and the form encodes come
    // back as they were (markup and quotes never reach a name: the text
    // filter drops them).
    {"io-escaped", "io", {0, 1, 3}, false, false,
     [](SharedSegment& s) {
       UnitConfig& c = s.unit_config[U];
       strcpy(c.message_text[0], "R&D +5% #2 a=b?c");
       strcpy(c.message_text[1], "&amp; &lt;x&gt;");
       strcpy(c.short_text_a[0], "&#60;");
       strcpy(c.short_text_b[0], "%41+");
       c.sensor_type[3] = 11;
       memcpy(c.unit_text[3], "&lt;", 4);
     }},
    {"io-info", "io", {0, 1, 2}, false, true, nullptr},
    // Tabs without message boxes (the doors, a fan, a cooling device's
    // outputs) on slots whose boxes unit detection set.
    {"access", "access", {0, 1, 2, 3, 4}, false, false, nullptr},
    {"climate", "climate", {0, 1, 2, 3}, false, false, nullptr},
    {"fan-control", "fan_control", {0, 1, 2}, true, false, nullptr},
    {"cooling", "cooling", {0, 1, 2, 3}, false, false, nullptr},
    {"liquid-cooling", "liquid_cooling", {0, 1, 2, 3, 4, 5}, false, false, nullptr},
    {"power-module", "power_module", {0, 1, 2}, false, false, nullptr},
    {"power-strip", "power_strip", {0, 1, 3}, false, false, nullptr},
    {"power-main", "main_unit", {0, 1, 3, 12}, false, false, nullptr},
    {"wireless", "wireless", {0, 1, 2, 3, 4, 5, 6}, false, false,
     [](SharedSegment& s) {
       s.unit_config[U].sensor_type[4] = 106;
       s.unit_config[U].sensor_type[5] = 108;
       s.unit_config[U].sensor_type[6] = 111;
     }},
    {"wireless-info", "wireless", {0, 1, 2, 3, 5, 6, 32}, true, true,
     [](SharedSegment& s) {
       s.unit_config[U].sensor_type[5] = 108;
       s.unit_config[U].sensor_type[6] = 111;
     }},
    {"central", nullptr, {0, 1, 5}, false, false, nullptr},
    // An access unit with a code reader on door 1 (for its access page).
    {"access-codes", "access", {}, false, false,
     [](SharedSegment& s) { s.unit_config[U].sensor_type[6] = SENSOR_TYPE_CODE_READER; }},
    // Values a fresh unit reports, outside what the page takes: the power
    // main unit's own channel limits (1.6 V and 0.0 V, 0.0 A) and a cooling
    // device's set points of 0.
    {"power-main-own", "main_unit", {0, 3}, false, false,
     [](SharedSegment& s) {
       int32_t* item = s.unit_status[U].output_value;
       item[0] = 16, item[1] = 0, item[6] = 0, item[7] = 0;
     }},
    {"cooling-own", "cooling", {3}, false, false,
     [](SharedSegment& s) { s.unit_status[U].output_value[0] = 0, s.unit_status[U].output_value[1] = 0; }},
    // A power main unit of type 23 takes up to 40 A.
    {"power-main-23", "main_unit", {3}, false, false, [](SharedSegment& s) { s.unit_config[U].unit_type = 23; }},
    // Sensor 1 a temperature with the limits 65, 55 and 5 degrees.
    {"io-limits", "io", {0}, false, false,
     [](SharedSegment& s) {
       UnitConfig& c = s.unit_config[U];
       c.high_limit[0] = 65 * 4, c.warning_limit[0] = 55 * 4, c.low_limit[0] = 5 * 4;
     }},
};

TEST_F(ConfigRoundTrip, UnchangedFormsChangeNothing) {
  for (const TripCase& c : trip_cases) {
    SCOPED_TRACE(c.name);
    Load(c);
    std::vector<Form> forms = Forms(c);
    for (size_t i = 0; i < forms.size() && i < c.tabs.size(); i++) {
      SCOPED_TRACE("tab " + std::to_string(c.tabs[i]) + ": " + forms[i].body);
      ASSERT_EQ(forms[i].target, Query(67, Unit(c), c.tabs[i]));
      // The button pressed is the last pair, which the applier leaves out.
      ASSERT_EQ(forms[i].body.substr(forms[i].body.rfind('&') + 1, 3), "ok=");
      auto before = std::make_unique<SharedSegment>(*shared_segment);
      const std::string after = Serve(forms[i].target, &forms[i].body);
      EXPECT_NE(after.find("<form action=/nrvget.cgi?" + forms[i].target.substr(0, 6)), std::string::npos) << after;
      // Nothing untouched is refused, not even a stored value outside the range.
      EXPECT_EQ(Notes_On(after), 0u) << after;
      for (size_t at : Changed_Offsets(*before, *shared_segment)) {
        ADD_FAILURE() << c.name << " tab " << c.tabs[i] << ": " << Where(at) << ": " << int(reinterpret_cast<const uint8_t*>(before.get())[at]) << " -> "
                      << int(reinterpret_cast<const uint8_t*>(shared_segment)[at]);
      }
    }
  }
}

const TripCase& Trip_Case(const char* name) {
  for (const TripCase& c : trip_cases)
    if (strcmp(c.name, name) == 0) return c;
  return trip_cases[0];
}

std::string Text(const char* field) { return std::string(field, strnlen(field, CONFIG_TEXT_SIZE)); }

// Changes typed into one tab (pairs "name=value", already URL-encoded), checked in the segment and on the page after.
struct EditCase {
  const char* trip;
  unsigned tab;
  std::vector<std::pair<const char*, const char*>> typed;
  std::function<void(const SharedSegment&)> landed;
};

const EditCase edit_cases[] = {
    {"climate", 0, {{"p022", "Inlet+rear"}, {"p023", "40"}},
     [](const SharedSegment& s) {
       EXPECT_EQ(Text(s.unit_config[U].message_text[0]), "Inlet rear");
       EXPECT_EQ(s.unit_config[U].high_limit[0], 40 * 4);
     }},
    {"io", 1, {{"p023", "80"}, {"p025", "15"}},
     [](const SharedSegment& s) {
       EXPECT_EQ(s.unit_config[U].high_limit[1], 80);
       EXPECT_EQ(s.unit_config[U].low_limit[1], 15);
     }},
    {"io-fahrenheit", 0, {{"p023", "140"}}, [](const SharedSegment& s) { EXPECT_EQ(s.unit_config[U].high_limit[0], 60 * 4); }},
    // A row whose limits all move down keeps its order as posted.
    {"io", 0, {{"p023", "30"}, {"p024", "20"}, {"p025", "5"}},
     [](const SharedSegment& s) {
       EXPECT_EQ(s.unit_config[U].high_limit[0], 30 * 4);
       EXPECT_EQ(s.unit_config[U].warning_limit[0], 20 * 4);
       EXPECT_EQ(s.unit_config[U].low_limit[0], 5 * 4);
     }},
    {"io", 3, {{"p032", "15"}},
     [](const SharedSegment& s) {
       EXPECT_EQ(s.unit_config[U].output_time[3], 15);
       EXPECT_EQ(s.set_requests[U][SLOT_CGI].name_request, 1);  // the new time goes to the unit
     }},
    {"power-strip", 0, {{"p022", "Feed+A"}}, [](const SharedSegment& s) { EXPECT_EQ(Text(s.unit_config[U].message_text[0]), "Feed A"); }},
    {"central", 0, {{"p045", "Mains+A"}},
     [](const SharedSegment& s) { EXPECT_EQ(Text(s.general_settings.voltage_input_name[0]), "Mains A"); }},
};

TEST_F(ConfigRoundTrip, ChangedFieldsLandAndShow) {
  for (const EditCase& e : edit_cases) {
    const TripCase& one = Trip_Case(e.trip);
    SCOPED_TRACE(std::string(e.trip) + " tab " + std::to_string(e.tab));
    const Form form = Typed_Form(one, e.tab, e.typed);
    ASSERT_FALSE(form.body.empty());
    const std::string after = Serve(form.target, &form.body);
    e.landed(*shared_segment);
    EXPECT_EQ(Unit(one) == U ? shared_segment->unit_config[U].changed : shared_segment->general_settings.changed, 1);
    for (const auto& [field, value] : e.typed) {
      std::string shown = value;
      for (char& ch : shown) ch = ch == '+' ? ' ' : ch;
      EXPECT_EQ(Field_Value(after, field), shown) << field;
    }
  }
}

// What a refused field shows on the page after the post: the typed text,
// decoded and HTML-escaped as the input's value.
std::string Shown_As_Typed(const char* encoded) {
  std::string decoded;
  for (const char* p = encoded; *p; ++p) {
    if (*p == '+') {
      decoded += ' ';
    } else if (*p == '%' && isxdigit(static_cast<unsigned char>(p[1])) && isxdigit(static_cast<unsigned char>(p[2])) &&
               strncmp(p, "%00", 3) != 0) {
      decoded += static_cast<char>(std::stoi(std::string(p + 1, 2), nullptr, 16));
      p += 2;
    } else {
      decoded += *p;
    }
  }
  std::string shown;
  for (char ch : decoded) {
    switch (ch) {
      case '<': shown += "&lt;"; break;
      case '>': shown += "&gt;"; break;
      case '&': shown += "&amp;"; break;
      case '"': shown += "&quot;"; break;
      default: shown += ch;
    }
  }
  return shown;
}

// Text typed into number fields, limits typed out of their order and a NUL
// in a value, through each unit kind's own form: every such field is
// refused with its note and shows what was typed, and the segment keeps
// what it held (the rest of the form goes back unchanged).
struct RefusalCase {
  const char* trip;
  unsigned tab;
  bool info;  // the information view, which the info button opens
  std::vector<std::pair<const char*, const char*>> typed;    // field, URL-encoded text
  std::vector<std::pair<const char*, const char*>> refused;  // field, its note's text
};

constexpr const char* OUT_OF_RANGE = "#2615";
constexpr const char* NOT_A_NUMBER = "#2616";
constexpr const char* OUT_OF_ORDER = "#2617 (#34, #36, #35)";  // high, warning and low limit, as labelled
constexpr const char* OUT_OF_SWITCHING_ORDER = "#2617 (#34, #37, #35)";  // a row with a switching point
constexpr const char* OUT_OF_ORDER_TWO = "#2670";  // upper and lower limit
constexpr const char* HOLDS_NUL = "#2671";

const RefusalCase refusal_cases[] = {
    // I/O unit: a temperature, a humidity, an output, the information view.
    {"io", 0, false, {{"p023", "abc"}, {"p038", "abc"}}, {{"p023", NOT_A_NUMBER}, {"p038", NOT_A_NUMBER}}},
    {"io", 0, false, {{"p023", "12abc"}, {"p024", ""}, {"p025", "-"}},
     {{"p023", NOT_A_NUMBER}, {"p024", NOT_A_NUMBER}, {"p025", NOT_A_NUMBER}}},
    {"io", 0, false, {{"p023", "20"}, {"p025", "30"}}, {{"p023", OUT_OF_ORDER}, {"p025", OUT_OF_ORDER}}},
    {"io", 0, false, {{"p024", "70"}}, {{"p024", OUT_OF_ORDER}}},
    {"io", 1, false, {{"p023", "50"}, {"p038", "%3Cb%3E"}}, {{"p023", OUT_OF_ORDER}, {"p038", NOT_A_NUMBER}}},
    {"io", 3, false, {{"p032", "1+0"}}, {{"p032", NOT_A_NUMBER}}},
    {"io", 0, true, {{"p3004", "abc"}, {"p3005", "1x"}}, {{"p3004", NOT_A_NUMBER}, {"p3005", NOT_A_NUMBER}}},
    {"io-fahrenheit", 0, false, {{"p025", "150"}}, {{"p025", OUT_OF_ORDER}}},
    {"io", 0, false, {{"p022", "%00abc"}}, {{"p022", HOLDS_NUL}}},
    // Climate unit: temperature and humidity.
    {"climate", 0, false, {{"p024", "x"}}, {{"p024", NOT_A_NUMBER}}},
    {"climate", 1, false, {{"p023", "60"}, {"p025", "80"}}, {{"p023", OUT_OF_ORDER}, {"p025", OUT_OF_ORDER}}},
    // In Fahrenheit: the switching point is held within 68...104; a lower
    // limit of 100 lies above the switching point's 95.
    {"fan-control", 0, false, {{"p023", "abc"}, {"p024", "150"}}, {{"p023", NOT_A_NUMBER}, {"p024", OUT_OF_RANGE}}},
    {"fan-control", 0, false, {{"p025", "100"}}, {{"p025", OUT_OF_SWITCHING_ORDER}}},
    // Wireless unit: a temperature, a raw input, a cooling device's setting.
    {"wireless", 0, false, {{"p023", "abc"}, {"p025", "66"}}, {{"p023", NOT_A_NUMBER}, {"p025", OUT_OF_ORDER}}},
    {"wireless", 4, false, {{"p025", "abc"}}, {{"p025", NOT_A_NUMBER}}},
    {"wireless", 5, false, {{"p2302", "abc"}}, {{"p2302", NOT_A_NUMBER}}},
    // Cooling and liquid cooling: set points the unit holds.
    {"cooling", 3, false, {{"p112", "abc"}, {"p114", ""}}, {{"p112", NOT_A_NUMBER}, {"p114", NOT_A_NUMBER}}},
    {"liquid-cooling", 1, false, {{"p080", "abc"}, {"p081", "2.5.1"}}, {{"p080", NOT_A_NUMBER}, {"p081", NOT_A_NUMBER}}},
    // Power module: the current limits the unit holds, time and link.
    {"power-module", 0, false, {{"p100", "abc"}, {"p102", ""}, {"p107", "x"}},
     {{"p100", NOT_A_NUMBER}, {"p102", NOT_A_NUMBER}, {"p107", NOT_A_NUMBER}}},
    {"power-module", 0, false, {{"p100", "6"}, {"p101", "10"}}, {{"p100", OUT_OF_ORDER_TWO}, {"p101", OUT_OF_ORDER_TWO}}},
    // Power strip: a phase's limits in decimals, an outlet's time and link.
    {"power-strip", 0, false, {{"p164", "abc"}, {"p165", "1,2,3"}}, {{"p164", NOT_A_NUMBER}, {"p165", NOT_A_NUMBER}}},
    {"power-strip", 0, false, {{"p164", "5"}}, {{"p164", OUT_OF_ORDER}}},
    {"power-strip", 1, false, {{"p141", "abc"}, {"p201", ""}}, {{"p141", NOT_A_NUMBER}, {"p201", NOT_A_NUMBER}}},
    // Power main unit: voltage and current channels.
    {"power-main", 0, false, {{"p160", "abc"}}, {{"p160", NOT_A_NUMBER}}},
    {"power-main", 0, false, {{"p160", "230"}, {"p161", "240"}}, {{"p160", OUT_OF_ORDER_TWO}, {"p161", OUT_OF_ORDER_TWO}}},
    {"power-main", 3, false, {{"p162", "5"}, {"p163", "8"}}, {{"p162", OUT_OF_ORDER_TWO}, {"p163", OUT_OF_ORDER_TWO}}},
    // Central unit: a supply input's limits, hysteresis and offset.
    {"central", 0, false, {{"p046", "abc"}, {"p051", "abc"}, {"p052", "5V"}},
     {{"p046", NOT_A_NUMBER}, {"p051", NOT_A_NUMBER}, {"p052", NOT_A_NUMBER}}},
    {"central", 0, false, {{"p046", "100"}, {"p047", "200"}}, {{"p046", OUT_OF_ORDER_TWO}, {"p047", OUT_OF_ORDER_TWO}}},
    {"central", 0, false, {{"p045", "In%00"}}, {{"p045", HOLDS_NUL}}},
    // OK without a change: nothing is refused, not even a stored value the
    // range would refuse (the factory's hysteresis 0 of the central unit's
    // inputs, the power main unit's and the cooling unit's own values).
    {"io", 0, false, {}, {}},
    {"io", 3, false, {}, {}},
    {"io", 0, true, {}, {}},
    {"access", 0, false, {}, {}},
    {"climate", 2, false, {}, {}},
    {"fan-control", 0, false, {}, {}},
    {"cooling-own", 3, false, {}, {}},
    {"liquid-cooling", 1, false, {}, {}},
    {"power-module", 0, false, {}, {}},
    {"power-strip", 1, false, {}, {}},
    {"power-main-own", 0, false, {}, {}},
    {"power-main-own", 3, false, {}, {}},
    {"wireless", 5, false, {}, {}},
    {"central", 0, false, {}, {}},
    // A row whose limits break the order is refused whole: none of them is stored.
    {"io-limits", 0, false, {{"p023", "60"}, {"p024", "50"}, {"p025", "55"}},
     {{"p023", OUT_OF_ORDER}, {"p024", OUT_OF_ORDER}, {"p025", OUT_OF_ORDER}}},
    {"io-limits", 0, false, {{"p023", "60"}, {"p024", "70"}}, {{"p023", OUT_OF_ORDER}, {"p024", OUT_OF_ORDER}}},
    // An untouched limit is not judged; the one typed is judged against it.
    {"power-main-own", 0, false, {{"p161", "95"}}, {{"p161", OUT_OF_ORDER_TWO}}},
    // The upper current limit: 5 to 20 A, 5 to 40 A on type 23.
    {"power-main", 3, false, {{"p162", "30"}}, {{"p162", OUT_OF_RANGE}}},
    {"power-main-23", 3, false, {{"p162", "45"}}, {{"p162", OUT_OF_RANGE}}},
};


TEST_F(ConfigRoundTrip, RefusedFieldsKeepTheStoredValueAndShowWhatWasTyped) {
  for (const RefusalCase& r : refusal_cases) {
    TripCase one = Trip_Case(r.trip);
    SCOPED_TRACE(std::string(r.trip) + " tab " + std::to_string(r.tab));
    one.tabs = {r.tab};
    Load(one);
    const std::string info = "info=x";
    std::vector<Form> forms = r.info ? Read_Forms({Serve(Query(67, Unit(one), r.tab), &info)}) : Forms(one);
    ASSERT_EQ(forms.size(), 1u);
    std::string body = forms[0].body;
    for (const auto& [field, value] : r.typed) {
      body = Replace_Pair(body, field, value);
      ASSERT_FALSE(body.empty()) << field << " is not on the page: " << forms[0].body;
    }
    auto before = std::make_unique<SharedSegment>(*shared_segment);
    const std::string after = Serve(forms[0].target, &body);
    for (size_t at : Changed_Offsets(*before, *shared_segment)) ADD_FAILURE() << body << ": " << Where(at);
    EXPECT_EQ(Notes_On(after), r.refused.size()) << body << "\n" << after;
    const std::string line = Refusal_Line(after);
    EXPECT_EQ(line.empty(), r.refused.empty()) << line;
    for (const auto& [field, note] : r.refused) {
      // The line names the field by its label (not by what was typed), with a link to its note.
      const std::string link = std::string("<a href=\"#refused-") + field + "\">";
      const size_t named = line.find(link);
      EXPECT_NE(named, std::string::npos) << field << ": " << line;
      if (named != std::string::npos) {
        EXPECT_NE(line.compare(named + link.size(), 6, "&quot;"), 0) << line;
      }
      EXPECT_NE(after.find(std::string("id=\"refused-") + field + "\">" + note), std::string::npos)
          << field << " " << note << "\n" << after;
      std::string typed;
      for (const auto& [f, v] : r.typed)
        if (strcmp(f, field) == 0) typed = v;
      EXPECT_EQ(Field_Value(after, field), Shown_As_Typed(typed.c_str())) << field;
    }
  }
}

// Two pages of the same form: the second posts a change, then the first
// posts another field typed. The first page printed the value the second
// changed, so its post is refused whole: the second's change stays, the
// typed field is not stored, the page says so under its heading and names
// the typed field alone, which shows the entry typed. Without its stamp (a
// script's post) the same body is judged field by field as ever.
struct StaleCase {
  const char* trip;
  unsigned page, tab;  // the page as its link asks for it
  std::pair<const char*, const char*> other, typed;  // field, URL-encoded value
  std::function<void(const SharedSegment&)> other_stays;
  std::function<bool(const SharedSegment&)> typed_stored;
};

const Combination& Combination_Row(const SharedSegment& s, const std::string& body) {
  const size_t at = body.find("p021=");
  return s.combinations[at == std::string::npos ? 0 : std::stoul(body.substr(at + 5))];
}
std::string Posted_Body;  // the first page's form, for the combination row it names

const StaleCase stale_cases[] = {
    // The climate unit's high limit changed on one page, the low limit typed on another.
    {"climate", 47, 0, {"p023", "45"}, {"p025", "2"},
     [](const SharedSegment& s) { EXPECT_EQ(s.unit_config[U].high_limit[0], 45 * 4); },
     [](const SharedSegment& s) { return s.unit_config[U].low_limit[0] == 2 * 4; }},
    {"io", 47, 1, {"p022", "Door+B"}, {"p038", "7"},
     [](const SharedSegment& s) { EXPECT_EQ(Text(s.unit_config[U].message_text[1]), "Door B"); },
     [](const SharedSegment& s) { return s.unit_config[U].delay[1] == 7; }},
    {"central", 47, 0, {"p045", "Mains+A"}, {"p046", "200"},
     [](const SharedSegment& s) { EXPECT_EQ(Text(s.general_settings.voltage_input_name[0]), "Mains A"); },
     [](const SharedSegment& s) { return s.general_settings.voltage_word_a[0] == 200; }},
    {"access-codes", 48, 0, {"p050", "1111"}, {"p051", "2222"},
     [](const SharedSegment& s) { EXPECT_STREQ(s.access_table.door[U][0].code_range[0], "1111"); },
     [](const SharedSegment& s) { return strcmp(s.access_table.door[U][0].code_range[1], "2222") == 0; }},
    {"io", 49, 0, {"L1", "01"}, {"L3", "01"},
     [](const SharedSegment& s) { EXPECT_EQ(Combination_Row(s, Posted_Body).operator_12, 1); },
     [](const SharedSegment& s) { return Combination_Row(s, Posted_Body).operator_pairs == 1; }},
    {"io", 51, 1, {"p2000", "alpha"}, {"p2021", "8080"},
     [](const SharedSegment& s) { EXPECT_STREQ(s.shutdown_servers[1][0].name, "alpha"); },
     [](const SharedSegment& s) { return s.shutdown_servers[1][1].port == 8080; }},
};

TEST_F(ConfigRoundTrip, StalePostsTakeNothingAndNameTheTypedField) {
  for (const StaleCase& c : stale_cases) {
    const TripCase& trip = Trip_Case(c.trip);
    SCOPED_TRACE(std::string(c.trip) + " page " + std::to_string(c.page) + " " + c.typed.first);
    TripCase one = trip;
    Load(one);
    const std::string query = Query(c.page, Unit(one), c.tab);
    std::vector<Form> forms = Read_Forms({Serve(query), Serve(query)});
    ASSERT_EQ(forms.size(), 2u);
    ASSERT_NE(forms[0].body.find("p999="), std::string::npos) << forms[0].body;
    Posted_Body = forms[0].body;
    const std::string other = Replace_Pair(forms[1].body, c.other.first, c.other.second);
    ASSERT_FALSE(other.empty()) << forms[1].body;
    const std::string answer = Serve(forms[1].target, &other);
    EXPECT_NE(answer.find("id=\"done\">#2685"), std::string::npos) << "the other page's post";
    // That post's answer carries the stamp of what it stored: posted back, it holds.
    std::vector<Form> answered = Read_Forms({answer});
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_NE(Serve(answered[0].target, &answered[0].body).find("id=\"done\">#2685"), std::string::npos)
        << answered[0].body;
    const std::string mine = Replace_Pair(forms[0].body, c.typed.first, c.typed.second);
    ASSERT_FALSE(mine.empty()) << forms[0].body;
    const std::string after = Serve(forms[0].target, &mine);
    c.other_stays(*shared_segment);
    EXPECT_FALSE(c.typed_stored(*shared_segment));
    EXPECT_NE(after.find("#2780"), std::string::npos) << after;
    EXPECT_EQ(after.find("id=\"done\""), std::string::npos) << after;
    // Named as not taken: the field typed, not the one the other page changed.
    const std::string line = Refusal_Line(after);
    const long typed = Form_Field_Number(c.typed.first);
    const unsigned field = typed >= 0 ? static_cast<unsigned>(typed) : Condition_Field_Number(c.typed.first);
    char link[40];
    snprintf(link, sizeof link, "<a href=\"#refused-p%.3u\">", field);
    EXPECT_NE(line.find(link), std::string::npos) << line;
    EXPECT_EQ(line.find("</a>"), line.rfind("</a>")) << "one field named: " << line;
    // A page as it stands now answers: posted again, its own stamp holds.
    std::vector<Form> again = Read_Forms({after});
    ASSERT_EQ(again.size(), 1u);
    Posted_Body = again[0].body;
    EXPECT_NE(Serve(again[0].target, &again[0].body).find("id=\"done\">#2685"), std::string::npos);
    c.other_stays(*shared_segment);
    // Texts and choices alike: the answer shows the entry typed, to be sent again.
    EXPECT_TRUE(c.typed_stored(*shared_segment)) << "the typed entry the answer kept, sent again";

    // The first page's body without its stamp, as a script posts it.
    Load(one);
    forms = Read_Forms({Serve(query)});
    ASSERT_EQ(forms.size(), 1u);
    Posted_Body = forms[0].body;
    std::string script = Replace_Pair(forms[0].body, c.typed.first, c.typed.second);
    const size_t stamp = script.find("p999=");
    script.erase(stamp, script.find('&', stamp) + 1 - stamp);
    Serve(forms[0].target, &script);
    EXPECT_TRUE(c.typed_stored(*shared_segment)) << script;
  }
}

// A post sent again (the browser's reload of its "Saved." answer) changes
// nothing and says that those settings already stand, each field read by
// its own rule: the comma and the whole part, the unit's whole degrees, the
// characters a text keeps. Once another page changed the first field, the
// same post again is refused as stale and names it.
struct ReloadCase {
  const char* trip;
  unsigned tab;
  std::vector<std::pair<const char*, const char*>> typed;  // field, URL-encoded text
  const char* other;  // the first field's value another page posts (URL-encoded)
  unsigned sent_item = 0;  // 1 + an item the post sends, which the unit takes before the post is sent again
};

const ReloadCase reload_cases[] = {
    {"io-limits", 0, {{"p023", "60"}, {"p024", "9%2C5"}}, "55"},
    {"io", 0, {{"p022", "T%C3%BCr+S%C3%BCd"}}, "Door"},
    // 62 F lands on the unit's 17 C, shown as 63.
    {"liquid-cooling-fahrenheit", 1, {{"p022", "Flow"}, {"p080", "62"}}, "Pump", 1},
};

TEST_F(ConfigRoundTrip, APostSentAgainStandsUntilAnotherChangesIt) {
  for (const ReloadCase& r : reload_cases) {
    const TripCase& one = Trip_Case(r.trip);
    SCOPED_TRACE(std::string(r.trip) + " " + r.typed[0].first);
    const Form form = Typed_Form(one, r.tab, r.typed);
    ASSERT_FALSE(form.body.empty());
    const std::string& body = form.body;
    const std::string saved = Serve(form.target, &body);
    EXPECT_EQ(saved.find("#2780"), std::string::npos) << saved;
    if (r.sent_item) {
      const unsigned k = r.sent_item - 1;
      shared_segment->unit_status[U].output_value[k] = shared_segment->set_requests[U][SLOT_CGI].values[k];
    }
    auto before = std::make_unique<SharedSegment>(*shared_segment);
    const std::string again = Serve(form.target, &body);
    EXPECT_NE(again.find("#2792"), std::string::npos) << again;
    EXPECT_EQ(again.find("#2780"), std::string::npos) << again;
    EXPECT_EQ(Notes_On(again), 0u) << again;
    for (size_t at : Changed_Offsets(*before, *shared_segment)) ADD_FAILURE() << "the post sent again: " << Where(at);
    // Another page changes the first field; the post sent again is stale.
    std::vector<Form> now = Read_Forms({Serve(Query(47, Unit(one), r.tab))});
    ASSERT_EQ(now.size(), 1u);
    const std::string other = Replace_Pair(now[0].body, r.typed[0].first, r.other);
    EXPECT_NE(Serve(now[0].target, &other).find("id=\"done\">#2685"), std::string::npos) << other;
    const std::string stale = Serve(form.target, &body);
    EXPECT_NE(stale.find("#2780"), std::string::npos) << stale;
    EXPECT_NE(Refusal_Line(stale).find(std::string("<a href=\"#refused-") + r.typed[0].first + "\">"), std::string::npos)
        << Refusal_Line(stale);
  }
}

// A unit whose name holds a letter past ASCII (its record in Latin-1, the
// page and the post in UTF-8): a post that typed another field takes it,
// with "Saved.", and leaves the name alone, with its stamp and without;
// the value the unit moves by itself meanwhile is not named either.
struct NameCase {
  const char* trip;
  unsigned tab;
  const char* name;  // in Latin-1
  std::pair<const char*, const char*> typed;
  unsigned moved_item;  // an item the unit changes between the print and the post (its field on the page)
  const char* moved_field;
};

const NameCase name_cases[] = {
    {"io", 0, "Caf\xe9-1", {"p022", "Inlet"}, 0, nullptr},
    {"liquid-cooling", 1, "Liq\xfc-1", {"p081", "9"}, 2, "p082"},
};

TEST_F(ConfigRoundTrip, NamesPastAsciiPostedUntouchedAreNotTyped) {
  for (const NameCase& c : name_cases) {
    for (bool stamp : {true, false}) {
      TripCase one = Trip_Case(c.trip);
      SCOPED_TRACE(std::string(c.trip) + (stamp ? "" : ", a script's post"));
      one.tabs = {c.tab};
      Load(one);
      strcpy(shared_segment->unit_status[U].name, c.name);
      std::vector<Form> forms = Forms(one);
      ASSERT_EQ(forms.size(), 1u);
      ASSERT_NE(forms[0].body.find("p020=" + Browser_Encoded(Shown_Name(c.name))), std::string::npos) << forms[0].body;
      std::string body = Replace_Pair(forms[0].body, c.typed.first, c.typed.second);
      ASSERT_FALSE(body.empty()) << forms[0].body;
      if (!stamp) body.erase(body.find("p999="), body.find('&', body.find("p999=")) + 1 - body.find("p999="));
      int32_t& moved = shared_segment->unit_status[U].output_value[c.moved_item];
      // Without a stamp a post is judged against what stands: only a stamped one tells a value moved.
      if (c.moved_field && stamp) {
        ASSERT_NE(body.find(std::string("&") + c.moved_field + "="), std::string::npos) << body;
        moved ^= 0x10;
      }
      const int32_t moved_to = moved;
      const std::string after = Serve(forms[0].target, &body);
      EXPECT_NE(after.find("id=\"done\">#2685"), std::string::npos) << after;
      EXPECT_EQ(Notes_On(after), 0u) << after;
      EXPECT_STREQ(shared_segment->unit_status[U].name, c.name);
      EXPECT_EQ(shared_segment->set_requests[U][SLOT_CGI].name_request, 0);
      EXPECT_EQ(moved, moved_to) << c.moved_field;
    }
  }
}

// A box ticked in a group printed with none ticked (the I/O unit's
// schedule boxes) on a stale post: named, shown ticked on the answer, and
// taken when the answer is posted.
TEST_F(ConfigRoundTrip, ATickInAGroupPrintedEmptyIsKeptOnAStalePost) {
  TripCase one = Trip_Case("io");
  one.tabs = {0};
  Load(one);
  shared_segment->unit_config[U].schedule_mask[0] = 0;
  std::vector<Form> forms = Read_Forms({Serve(Query(47, U, 0)), Serve(Query(47, U, 0))});
  ASSERT_EQ(forms.size(), 2u);
  ASSERT_EQ(forms[0].body.find("p030="), std::string::npos) << forms[0].body;
  const std::string other = Replace_Pair(forms[1].body, "p023", "55");
  EXPECT_NE(Serve(forms[1].target, &other).find("id=\"done\">#2685"), std::string::npos);
  std::string mine = forms[0].body;
  mine.insert(mine.find("&p031="), "&p030=2");
  const std::string after = Serve(forms[0].target, &mine);
  EXPECT_NE(after.find("#2780"), std::string::npos) << after;
  EXPECT_NE(Refusal_Line(after).find("<a href=\"#refused-p030\">"), std::string::npos) << Refusal_Line(after);
  EXPECT_EQ(shared_segment->unit_config[U].schedule_mask[0], 0);
  std::vector<Form> answer = Read_Forms({after});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_NE(answer[0].body.find("p030=2"), std::string::npos) << answer[0].body;
  EXPECT_NE(Serve(answer[0].target, &answer[0].body).find("id=\"done\">#2685"), std::string::npos);
  EXPECT_EQ(shared_segment->unit_config[U].schedule_mask[0], 4);
}

// A condition or link of the logic page typed into a post refused whole (its
// page changed meanwhile): named by its label, beside its select, as the line
// at the top names it; never by the option's code in a list under the server
// table, which is no place of its.
TEST_F(ConfigRoundTrip, ARefusedConditionIsNamedBesideItsSelect) {
  const struct {
    const char* select;
    const char* typed;
    unsigned field;
    const char* label;
  } cases[] = {{"S1", "F1", CONDITION_FIELD_FIRST + 1, "#2782 1"}, {"L3", "01", LINK_FIELD_FIRST + 3, "#2783 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    TripCase one = Trip_Case("io");
    Load(one);
    const std::string query = Query(51, Unit(one), 1);
    std::vector<Form> forms = Read_Forms({Serve(query), Serve(query)});
    ASSERT_EQ(forms.size(), 2u);
    // Another page's change to the group (a name none of the cases left before).
    const std::string other = Replace_Pair(forms[1].body, "p2000", std::string("by") + c.select);
    ASSERT_FALSE(other.empty()) << forms[1].body;
    Serve(forms[1].target, &other);
    const std::string mine = Replace_Pair(forms[0].body, c.select, c.typed);
    ASSERT_FALSE(mine.empty()) << forms[0].body;
    const std::string after = Serve(forms[0].target, &mine);
    const std::string note = "id=\"refused-p" + std::to_string(c.field) + "\"";
    ASSERT_NE(Refusal_Line(after).find("<a href=\"#refused-p" + std::to_string(c.field) + "\">" + c.label + "</a>"),
              std::string::npos)
        << Refusal_Line(after);
    // Its caption ahead of the select, its note before the next select or the row's end.
    const size_t select = after.find(std::string("<select name=\"") + c.select + "\"");
    ASSERT_NE(select, std::string::npos);
    const std::string caption = std::string("<span class=\"refused\">") + c.label + ":</span>";
    EXPECT_NE(after.rfind(caption, select), std::string::npos) << after;
    EXPECT_EQ(after.rfind("<select", select - 1), after.rfind("<select", after.rfind(caption, select)))
        << "the caption right ahead of its select";
    const size_t at = after.find(note);
    ASSERT_NE(at, std::string::npos) << after;
    EXPECT_EQ(after.find(note, at + 1), std::string::npos) << "one note";
    EXPECT_LT(at, std::min(after.find("<select", select + 1), after.find("</tr>", select))) << after;
    EXPECT_EQ(after.find(std::string("&quot;") + c.typed + "&quot;"), std::string::npos) << after;
  }
}

}  // namespace
