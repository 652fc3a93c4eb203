// The form's stamp: what makes a page stale, which fields a refused post
// names, and the record of live values that decides whether a post writes
// one (posted as printed: what stands now stays).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "web/common/cgi_form.h"
#include "web/common/cgi_program.h"
#include "web/common/form_stamp.h"
#include "tests/web/stamp_text.h"

namespace {

// Live fields of the test forms: names starting "pL".
bool Live(const char* name) { return strncmp(name, "pL", 2) == 0; }

// The form printed through the stamp as the pages print theirs: the HTML
// as it goes out (the stamp's field first).
std::string Print_Form(const std::string& body, uint32_t context = 0) {
  char* text = nullptr;
  size_t size = 0;
  FILE* saved = stdout;
  stdout = open_memstream(&text, &size);
  Stamp_Form_Open(Live, context);
  fputs(body.c_str(), stdout);
  Stamp_Form_Close();
  fclose(stdout);
  stdout = saved;
  std::string out(text, size);
  free(text);
  return out;
}

// A post of pairs (name, value) with the stamp, read as the request's form.
void Post(const std::string& stamp, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string query = stamp.empty() ? "" : "p999=" + Browser_Encoded(stamp);
  for (const auto& [name, value] : pairs) query += (query.empty() ? "" : "&") + name + "=" + Browser_Encoded(value);
  query += "&ok=OK";
  setenv("REQUEST_METHOD", "GET", 1);
  setenv("QUERY_STRING", query.c_str(), 1);
  Cgi_Form_New_Request();
  ASSERT_TRUE(Cgi_Read_Request());
}

// The verdict on each posted pair named name, as an applier's scan asks
// for it (its pair decoded), as numbers.
std::vector<int> Verdicts(const char* name) {
  std::vector<int> out;
  form_cursor = 0;
  while (Cgi_Next_Pair()) {
    if (Url_Decode(form_name) && Url_Decode(form_value) && strcmp(form_name, name) == 0)
      out.push_back(Stamp_Live_Verdict(form_name, form_value));
  }
  return out;
}

// The twenty settings of Form_Body as a browser posts them, one changed.
std::vector<std::pair<std::string, std::string>> Settings(const std::string& changed = "", const std::string& to = "") {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 20; i++) {
    const std::string name = "p" + std::to_string(100 + i);
    pairs.push_back({name, name == changed ? to : "5"});
  }
  return pairs;
}

// Twenty settings (one stamp character a name) and the live fields given.
std::string Form_Body(const std::string& live) {
  std::string body;
  for (int i = 0; i < 20; i++) body += "<input type=text name=\"p" + std::to_string(100 + i) + "\" value=\"5\">\n";
  return body + live;
}

class FormStamp : public ::testing::Test {
 protected:
  void SetUp() override {
    cgi_program = &CONFIG_PROGRAM;
    Stamp_New_Request();
  }
  void TearDown() override { unsetenv("QUERY_STRING"); }
};

TEST_F(FormStamp, LiveValuePostedAsPrintedLeavesWhatStands) {
  // Printed with the name "Rack-1" and two switches; the unit changed
  // both since (the page as it stands now prints its new values).
  const std::string printed = Stamp_Text_Of(Print_Form(Form_Body(
      "<input type=text name=\"pL20\" value=\"Rack-1\">\n"
      "<input type=radio name=\"pL50\" checked value=\"1\"><input type=radio name=\"pL50\" value=\"0\">\n"
      "<input type=radio name=\"pL51\" value=\"1\"><input type=radio name=\"pL51\" checked value=\"0\">\n")));
  Print_Form(Form_Body(
      "<input type=text name=\"pL20\" value=\"Rack-9\">\n"
      "<input type=radio name=\"pL50\" value=\"1\"><input type=radio name=\"pL50\" checked value=\"0\">\n"
      "<input type=radio name=\"pL51\" checked value=\"1\"><input type=radio name=\"pL51\" value=\"0\">\n"));
  Post(printed, {{"pL20", "Rack-1"}, {"pL50", "1"}, {"pL51", "1"}, {"p100", "6"}});
  // Settings stand as printed: the post is current, its live values judged one by one.
  EXPECT_EQ(Stamp_Judge(), STAMP_CURRENT);
  EXPECT_EQ(Verdicts("pL20"), std::vector<int>{LIVE_AS_PRINTED});
  EXPECT_EQ(Verdicts("pL50"), std::vector<int>{LIVE_AS_PRINTED});
  EXPECT_EQ(Verdicts("pL51"), std::vector<int>{LIVE_TYPED});
  EXPECT_EQ(Verdicts("p100"), std::vector<int>{LIVE_NO_RECORD});
  EXPECT_STREQ(Stamp_Live_Now("pL20"), "Rack-9");
  // Without a stamp (a script's post) each is judged against what stands.
  Post("", {{"pL20", "Rack-1"}});
  EXPECT_EQ(Verdicts("pL20"), std::vector<int>{LIVE_NO_RECORD});
}

TEST_F(FormStamp, TypedLiveValueWhoseShortHashMatchesIsWritten) {
  // On a form of more than eighteen names each name has one stamp
  // character: some typed name shares it with the printed one. The record
  // of the live value is exact, so the typed one still counts as typed.
  auto page = [&](const std::string& name) {
    return Form_Body("<input type=text name=\"pL20\" value=\"" + name + "\">\n");
  };
  const std::string printed = Stamp_Text_Of(Print_Form(page("Rack-1")));
  std::string twin;
  for (int i = 1000; i < 10000 && twin.empty(); i++) {
    const std::string name = "Rk" + std::to_string(i);
    const std::string other = Stamp_Text_Of(Print_Form(page(name)));
    // The stamps differ only in the record of the value: the name's hash matches.
    if (other.compare(0, printed.size() - 6, printed, 0, printed.size() - 6) == 0)
      twin = name;
  }
  ASSERT_FALSE(twin.empty());
  Print_Form(page("Rack-1"));
  Post(printed, {{"pL20", twin}});
  EXPECT_EQ(Verdicts("pL20"), std::vector<int>{LIVE_TYPED});
}

TEST_F(FormStamp, RepeatedLiveNamesAreJudgedByTheirPlace) {
  const std::string rows =
      "<input type=text name=\"pL30\" value=\"1\">\n<input type=text name=\"pL30\" value=\"2\">\n";
  const std::string printed = Stamp_Text_Of(Print_Form(Form_Body(rows)));
  Print_Form(Form_Body("<input type=text name=\"pL30\" value=\"7\">\n<input type=text name=\"pL30\" value=\"8\">\n"));
  Post(printed, {{"pL30", "1"}, {"pL30", "3"}});
  EXPECT_EQ(Verdicts("pL30"), (std::vector<int>{LIVE_AS_PRINTED, LIVE_TYPED}));
}

TEST_F(FormStamp, HashedRecordRefusesWhatItCannotTell) {
  // Too many live values to hold whole: each gets a short hash. One posted
  // like the print while the value changed since cannot be told from a typed
  // one that hashes alike: it is refused by name (MOVED), never written.
  auto page = [](int first) {
    std::string live;
    for (int i = 0; i < 30; i++) {
      live += "<input type=text name=\"pL" + std::to_string(200 + i) + "\" value=\"" + std::to_string(first + i) + "\">\n";
    }
    return Form_Body(live);
  };
  const std::string printed = Stamp_Text_Of(Print_Form(page(100)));
  Print_Form(page(100));
  Post(printed, {{"pL200", "100"}, {"pL201", "555"}});
  EXPECT_EQ(Verdicts("pL200"), std::vector<int>{LIVE_NO_RECORD});  // unchanged: judged as ever
  EXPECT_EQ(Verdicts("pL201"), std::vector<int>{LIVE_TYPED});
  Print_Form(page(400));  // every value changed since the print
  Post(printed, {{"pL200", "100"}, {"pL201", "555"}});
  EXPECT_EQ(Verdicts("pL200"), std::vector<int>{LIVE_MOVED});
  EXPECT_EQ(Verdicts("pL201"), std::vector<int>{LIVE_TYPED});
  EXPECT_STREQ(Stamp_Live_Now("pL200"), "400");
}

TEST_F(FormStamp, ScaleSettingsAndShapeMakeAPageStale) {
  const std::string body = Form_Body("<input type=text name=\"pL20\" value=\"Rack-1\">\n");
  const std::string printed = Stamp_Text_Of(Print_Form(body));
  struct Case {
    const char* what;
    std::string now;
    uint32_t context;
    StampVerdict verdict;
  } cases[] = {
      {"the same page", body, 0, STAMP_CURRENT},
      {"a live value changed", Form_Body("<input type=text name=\"pL20\" value=\"Other\">\n"), 0, STAMP_CURRENT},
      {"printed in the other scale", body, 1, STAMP_STALE},
      {"a setting changed", body.substr(0, body.find("value=\"5\"")) + "value=\"6\"" +
                                body.substr(body.find("value=\"5\"") + 9), 0, STAMP_STALE},
      {"another field", body + "<input type=text name=\"p300\" value=\"\">\n", 0, STAMP_STALE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stamp_New_Request();
    Print_Form(c.now, c.context);
    Post(printed, {{"p100", "5"}});
    EXPECT_EQ(Stamp_Judge(), c.verdict);
  }
  // A stamp and no page made to hold it against: never taken field by field.
  Stamp_New_Request();
  Post(printed, {{"p100", "5"}});
  EXPECT_EQ(Stamp_Judge(), STAMP_UNJUDGED);
}

struct Typed {
  std::string name, value;
  bool moved;
};
std::vector<Typed> typed;

TEST_F(FormStamp, RefusedPostNamesWhatWasTypedAndKeepsItsChoices) {
  const std::string body =
      "<input type=hidden name=\"p021\" value=\"3\">\n"
      "<input type=text name=\"p022\" value=\"a&amp;b &lt;c&gt;\">\n"
      "<input type=text name=\"p023\" value=\"40\">\n"
      "<input type=radio name=\"p026\" checked value=\"0\"> Off <input type=radio name=\"p026\" value=\"1\"> On\n"
      "<input type=checkbox name=\"p029\" checked value=0>1 <input type=checkbox name=\"p029\" value=1>2\n"
      "<select name=\"p033\"><option selected value=\"0\"> First<option value=\"2\"> Third</select>\n";
  const std::string printed = Stamp_Text_Of(Print_Form(body));
  // Meanwhile p023 and the box changed: the page as it stands now.
  std::string now = body;
  now.replace(now.find("value=\"40\""), 10, "value=\"48\"");
  now.replace(now.find("value=1>2"), 9, "checked value=1>2");
  Print_Form(now);
  // The operator kept the text (posted as the browser reads it back), moved
  // the hidden item, typed 44, chose On, unticked box 1, chose Third.
  Post(printed,
       {{"p021", "9"}, {"p022", "a&b <c>"}, {"p023", "44"}, {"p026", "1"}, {"p033", "2"}});
  EXPECT_EQ(Stamp_Judge(), STAMP_STALE);
  typed.clear();
  Stamp_Each_Typed([](const char* name, const char* value, bool, bool moved) { typed.push_back({name, value, moved}); });
  std::vector<std::string> names;
  for (const Typed& t : typed) names.push_back(t.name + "=" + t.value + (t.moved ? " moved" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"p023=44 moved", "p026=1", "p029= moved", "p033=2"}));
  EXPECT_STREQ(Stamp_Now_Text("p029"), "1, 2");
  EXPECT_STREQ(Stamp_Now_Text("p033"), "First");
  // Printed again with the choices kept: they show as posted, while the
  // stamp still tells the stored ones, so that posting it takes them.
  for (const char* name : {"p026", "p029", "p033"}) Stamp_Keep_Entry(name);
  const std::string again = Print_Form(now);
  EXPECT_NE(again.find("name=\"p026\" value=\"1\" checked>"), std::string::npos) << again;
  EXPECT_NE(again.find("name=\"p026\" value=\"0\">"), std::string::npos) << again;
  EXPECT_NE(again.find("name=\"p029\" value=0>1"), std::string::npos) << again;
  EXPECT_NE(again.find("name=\"p029\" value=1>2"), std::string::npos) << again;
  EXPECT_NE(again.find("<option value=\"2\" selected>"), std::string::npos) << again;
  EXPECT_EQ(Stamp_Text_Of(again), Stamp_Text_Of(Print_Form(now)));
}

TEST_F(FormStamp, PostSentAgainWhoseFieldsStandIsNoChange) {
  const std::string body = Form_Body("<input type=text name=\"pL20\" value=\"Rack-1\">\n");
  const std::string printed = Stamp_Text_Of(Print_Form(body));
  std::string saved = body;
  saved.replace(saved.find("value=\"5\""), 9, "value=\"6\"");
  // The post that stored p100=6, sent again: stale, but all it typed stands.
  Print_Form(saved);
  auto sent = Settings("p100", "6");
  sent.push_back({"pL20", "Rack-1"});
  Post(printed, sent);
  EXPECT_EQ(Stamp_Judge(), STAMP_STALE);
  EXPECT_FALSE(Stamp_Typed_Differs_Now());
  sent[0].second = "7";
  Post(printed, sent);
  EXPECT_TRUE(Stamp_Typed_Differs_Now());
}

}  // namespace
