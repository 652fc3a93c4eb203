// The form's stamp: what makes a page stale, which fields a refused post
// names, and the record of live values that decides whether a post writes
// one (posted as printed: what stands now stays).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
// for it (its pair decoded, its place counted), as numbers.
std::vector<int> Verdicts(const char* name) {
  std::vector<int> out;
  form_cursor = 0;
  for (uint16_t at = 0; Cgi_Next_Pair(); at = form_cursor) {
    if (Url_Decode(form_name) && Url_Decode(form_value) && strcmp(form_name, name) == 0)
      out.push_back(Stamp_Live_Verdict(form_name, Cgi_Pair_Place(form_name, at), form_value));
  }
  return out;
}

// The pages' word on their fields, for the test forms: every "p" name is one.
unsigned Any_Field(const char* name, bool) { return name[0] == 'p' ? 1 : 0; }

// The fields a refused post names ("name=value", " moved" when it changed
// since), as the refusal's field_of leaves them: the button is none.
struct Typed {
  std::string name, value;
  bool moved;
};
std::vector<Typed> typed;
std::vector<std::string> Named() {
  typed.clear();
  Stamp_Each_Typed([](const char* name, const char* value, bool, bool moved) {
    if (Any_Field(name, true)) typed.push_back({name, value, moved});
  });
  std::vector<std::string> names;
  for (const Typed& t : typed) names.push_back(t.name + "=" + t.value + (t.moved ? " moved" : ""));
  return names;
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
  EXPECT_STREQ(Stamp_Live_Now("pL20", 0), "Rack-9");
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
  // Two rows print pL30 (1 and 2); the unit changed both since. Each
  // posted pL30 is held against the print of its own place, whatever the
  // other's holds, and whatever place the form reader stands at.
  const std::string rows =
      "<input type=text name=\"pL30\" value=\"1\">\n<input type=text name=\"pL30\" value=\"2\">\n";
  const std::string printed = Stamp_Text_Of(Print_Form(Form_Body(rows)));
  Print_Form(Form_Body("<input type=text name=\"pL30\" value=\"7\">\n<input type=text name=\"pL30\" value=\"8\">\n"));
  const struct {
    const char* first;
    const char* second;
    std::vector<int> verdicts;
  } cases[] = {
      {"1", "2", {LIVE_AS_PRINTED, LIVE_AS_PRINTED}},
      {"1", "3", {LIVE_AS_PRINTED, LIVE_TYPED}},
      {"1", "1", {LIVE_AS_PRINTED, LIVE_TYPED}},
      {"2", "2", {LIVE_TYPED, LIVE_AS_PRINTED}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "," + c.second);
    Post(printed, {{"pL30", c.first}, {"pL30", c.second}});
    EXPECT_EQ(Verdicts("pL30"), c.verdicts);
    // Asked with the reader anywhere, the answer stands by the place given.
    form_cursor = 0;
    EXPECT_EQ(Stamp_Live_Verdict("pL30", 1, c.second), c.verdicts[1]);
    form_cursor = form_length;
    EXPECT_EQ(Stamp_Live_Verdict("pL30", 0, c.first), c.verdicts[0]);
    EXPECT_STREQ(Stamp_Live_Now("pL30", 1), "8");
  }
}

// Thirty live values of ten characters each after ten settings: more than
// the stamp holds whole, so all but the first hold a 12-bit hash, the
// last one too, unless a refusal had it held whole. value: pL229's.
std::string Hashed_Page(const std::string& value) {
  std::string body;
  for (int i = 0; i < 10; i++) body += "<input type=text name=\"p" + std::to_string(100 + i) + "\" value=\"5\">\n";
  for (int i = 0; i < 30; i++) {
    const std::string v = i == 29 ? value : "Fan-" + std::to_string(100000 + i);
    body += "<input type=text name=\"pL" + std::to_string(200 + i) + "\" value=\"" + v + "\">\n";
  }
  return body;
}

TEST_F(FormStamp, HashedRecordNeverWritesWhatItCannotTell) {
  // A value whose record is the printed one's: the stamps match from the
  // record on (after the head's 12 characters and the 40 names' one each).
  const std::string printed = Stamp_Text_Of(Print_Form(Hashed_Page("Set-000100")));
  const size_t record = 12 + 40;
  std::string twin;
  for (int i = 101; i < 200000 && twin.empty(); i++) {
    char v[16];
    snprintf(v, sizeof v, "Set-%06d", i);
    if (Stamp_Text_Of(Print_Form(Hashed_Page(v))).compare(record, std::string::npos, printed, record) == 0) twin = v;
  }
  ASSERT_FALSE(twin.empty());
  // posted as printed while the other stands, or typed as the other while
  // the print stands: the hash cannot tell, and what stands differs from
  // what is posted. Refused with what stands, never written; the answer
  // holds the field whole, so the entry typed again is taken.
  const struct {
    const char* what;
    std::string stands, posted;
  } cases[] = {
      {"changed since, posted as printed", twin, "Set-000100"},
      {"typed as a value that hashes alike", "Set-000100", twin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stamp_New_Request();
    Print_Form(Hashed_Page(c.stands));
    Post(printed, {{"pL229", c.posted}, {"pL228", "Fan-100028"}});
    EXPECT_EQ(Stamp_Judge(), STAMP_CURRENT);
    EXPECT_EQ(Verdicts("pL229"), std::vector<int>{LIVE_MOVED});
    EXPECT_EQ(Stamp_Live_Now("pL229", 0), c.stands);
    // Posted as what stands: nothing to write, judged as ever.
    Post(printed, {{"pL229", c.stands}});
    EXPECT_EQ(Verdicts("pL229"), std::vector<int>{LIVE_NO_RECORD});
    // The answer, printed as it stands, posted with the entry typed again.
    const std::string answer = Stamp_Text_Of(Print_Form(Hashed_Page(c.stands)));
    Post(answer, {{"pL229", c.posted}});
    EXPECT_EQ(Verdicts("pL229"), std::vector<int>{LIVE_TYPED});
    Post(answer, {{"pL229", c.stands}});
    EXPECT_EQ(Verdicts("pL229"), std::vector<int>{LIVE_AS_PRINTED});
  }
  // A hash unlike the print's: typed, whatever stands.
  Stamp_New_Request();
  Print_Form(Hashed_Page(twin));
  Post(printed, {{"pL229", "Set-777777"}});
  EXPECT_EQ(Verdicts("pL229"), std::vector<int>{LIVE_TYPED});
}

TEST_F(FormStamp, NamesPastAsciiAreHeldAsTheBrowserPostsThem) {
  // The page programs print a unit's name from the segment, which holds it
  // in Latin-1, as UTF-8; the browser posts that back. nrvget's stamp reads
  // its printed form, nrvstatus's takes the record's bytes: both hold the
  // name as posted, whole, with a value the unit moves by itself beside it.
  const std::string latin1 = "Caf\xe9-1", utf8 = "Caf\xc3\xa9-1";
  const struct {
    const char* program;
    std::function<std::string(const std::string& name, const std::string& flow)> print;
  } programs[] = {
      {"nrvget",
       [](const std::string& name, const std::string& flow) {
         return Stamp_Text_Of(Print_Form(Form_Body("<input type=text name=\"pL20\" value=\"" + name +
                                                   "\">\n<input type=text name=\"pL84\" value=\"" + flow + "\">\n")));
       }},
      {"nrvstatus",
       [&](const std::string&, const std::string& flow) {
         Stamp_Begin();
         for (int i = 0; i < 20; i++) Stamp_Add(("p" + std::to_string(100 + i)).c_str(), "K\xfchl", false);
         Stamp_Add("pL20", latin1.c_str(), true);
         Stamp_Add("pL84", flow.c_str(), true);
         char stamp[STAMP_ROOM + 1];
         Stamp_End(stamp);
         return std::string(stamp);
       }},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    Stamp_New_Request();
    const std::string printed = p.print(utf8, "40");
    // The record posts in no more characters than the reader keeps.
    EXPECT_LE(Browser_Encoded(printed).size(), STAMP_ROOM) << printed;
    for (unsigned char c : printed) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << printed;
    p.print(utf8, "55");  // the unit moved its level since
    Post(printed, {{"pL20", utf8}, {"pL84", "40"}});
    EXPECT_EQ(Verdicts("pL20"), std::vector<int>{LIVE_AS_PRINTED});
    EXPECT_EQ(Verdicts("pL84"), std::vector<int>{LIVE_AS_PRINTED});
    Post(printed, {{"pL20", "Cafe-1"}, {"pL84", "41"}});
    EXPECT_EQ(Verdicts("pL20"), std::vector<int>{LIVE_TYPED});
    EXPECT_EQ(Verdicts("pL84"), std::vector<int>{LIVE_TYPED});
    EXPECT_EQ(Stamp_Live_Now("pL20", 0), utf8);
  }
  // Stale (a text changed meanwhile), posted untouched: neither the texts
  // past ASCII nor the name are named as typed, nor the level that moved.
  Stamp_New_Request();
  auto stamp_of = [&](const char* text, const char* flow) {
    Stamp_Begin();
    Stamp_Add("p100", text, false);
    Stamp_Add("p101", "S\xfc" "d", false);
    Stamp_Add("pL20", latin1.c_str(), true);
    Stamp_Add("pL84", flow, true);
    char stamp[STAMP_ROOM + 1];
    Stamp_End(stamp);
    return std::string(stamp);
  };
  const std::string printed = stamp_of("K\xfchl", "40");
  stamp_of("Kalt", "55");
  Post(printed, {{"p100", "K\xc3\xbchl"}, {"p101", "S\xc3\xbc" "d"}, {"pL20", utf8}, {"pL84", "40"}});
  EXPECT_EQ(Stamp_Judge(), STAMP_STALE);
  EXPECT_EQ(Named(), std::vector<std::string>{});
  Post(printed, {{"p100", "K\xc3\xbchl"}, {"p101", "S\xc3\xbc" "d!"}, {"pL20", utf8}, {"pL84", "40"}});
  EXPECT_EQ(Named(), std::vector<std::string>{"p101=S\xc3\xbc" "d!"});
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
  EXPECT_EQ(Named(), (std::vector<std::string>{"p023=44 moved", "p026=1", "p029= moved", "p033=2"}));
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
  EXPECT_FALSE(Stamp_Typed_Differs_Now(Any_Field, nullptr));
  sent[0].second = "7";
  Post(printed, sent);
  EXPECT_TRUE(Stamp_Typed_Differs_Now(Any_Field, nullptr));
  // Read by the field's own rule, "6,0" is the 6 that stands; its page's
  // rule has the last word, a text as it is where it gives none.
  sent[0].second = "6,0";
  Post(printed, sent);
  EXPECT_TRUE(Stamp_Typed_Differs_Now(Any_Field, nullptr));
  EXPECT_FALSE(Stamp_Typed_Differs_Now(Any_Field, [](const char* name, const char* posted, const char* now) {
    return strcmp(name, "p100") == 0 && strcmp(posted, "6,0") == 0 && strcmp(now, "6") == 0;
  }));
  // A name the page prints no value of (a box none of its group ticked) is
  // a change; one that is no field of the page (a button) is none.
  sent[0].second = "6";
  sent.push_back({"p300", "1"});
  Post(printed, sent);
  EXPECT_TRUE(Stamp_Typed_Differs_Now(Any_Field, nullptr));
  sent.back() = {"x300", "1"};
  Post(printed, sent);
  EXPECT_FALSE(Stamp_Typed_Differs_Now(Any_Field, nullptr));
}

TEST_F(FormStamp, RefusedPostNamesEveryChangeWhateverItsPrintedState) {
  // Twenty-six names (one stamp character each, as the rack's detail form)
  // and a group of boxes printed with none ticked; another page changed
  // p125 meanwhile.
  auto page = [](const std::string& first, const std::string& last) {
    std::string body;
    for (int i = 0; i < 26; i++) {
      const std::string v = i == 0 ? first : i == 25 ? last : "5";
      body += "<input type=text name=\"p" + std::to_string(100 + i) + "\" value=\"" + v + "\">\n";
    }
    return body + "<input type=checkbox name=\"p030\" value=0>A <input type=checkbox name=\"p030\" value=1>B\n";
  };
  const size_t p100_at = 12;  // its name's character, after the stamp's head
  // An entry for p100 whose short hash is the printed 5's.
  const std::string printed = Stamp_Text_Of(Print_Form(page("5", "5")));
  std::string twin;
  for (int i = 6; i < 100000 && twin.empty(); i++) {
    const std::string other = Stamp_Text_Of(Print_Form(page(std::to_string(i), "5")));
    if (other[p100_at] == printed[p100_at]) twin = std::to_string(i);
  }
  ASSERT_FALSE(twin.empty());
  Print_Form(page("5", "6"));
  auto sent = [&](const std::string& first, bool ticked) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 26; i++) pairs.push_back({"p" + std::to_string(100 + i), i == 0 ? first : "5"});
    if (ticked) pairs.push_back({"p030", "1"});
    return pairs;
  };
  const struct {
    const char* what;
    std::string first;
    bool ticked;
    std::vector<std::string> named;
  } cases[] = {
      {"nothing typed", "5", false, {}},
      {"an entry whose short hash is the print's", twin, false, {"p100=" + twin}},
      {"a box ticked in a group printed with none", "5", true, {"p030=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Post(printed, sent(c.first, c.ticked));
    EXPECT_EQ(Stamp_Judge(), STAMP_STALE);
    EXPECT_EQ(Named(), c.named);
  }
  // The refused page keeps the tick: it shows the box ticked, its stamp the
  // print as it stands, so that posting it takes the tick.
  Post(printed, sent("5", true));
  Named();
  for (const Typed& t : typed) Stamp_Keep_Entry(t.name.c_str());
  const std::string again = Print_Form(page("5", "6"));
  EXPECT_NE(again.find("name=\"p030\" value=1 checked>B"), std::string::npos) << again;
  EXPECT_NE(again.find("name=\"p030\" value=0>A"), std::string::npos) << again;
  EXPECT_EQ(Stamp_Text_Of(again), Stamp_Text_Of(Print_Form(page("5", "6"))));
}

}  // namespace
