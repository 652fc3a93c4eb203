// The access, combination and logic forms: what their appliers store, what
// they ignore, and which row and result each output's page edits.
#include <string>

#include "common/ip_address.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/form_refusals.h"
#include "tests/web/config/config_tables_fixture.h"

namespace {

class ConfigTables : public ConfigTablesFixture {};

const AccessDoorCodes& Door(unsigned u, unsigned d) { return cgi_image.access_table.door[u][d]; }

TEST_F(ConfigTables, AccessCodesAndReaderFlags) {
  strcpy(cgi_image.access_table.door[1][0].code_range[0], "old");
  cgi_image.access_table.door[1][0].mode[2] = 3;
  cgi_image.access_table.door[1][0].mode[5] = 1;
  // A code before p021 is ignored; p021 clears the door's flags; both boxes
  // of a code give 3; codes of 10 and 11 characters are ignored.
  Form("p050=early&p021=0&p050=123456789&p051=1234567890&p052=12345678901&p061=0&p061=1&p062=8&p063=-1&ok=1");
  std::string out = Printed([] { Apply_Access_Post(1); });
  EXPECT_EQ(out, "");
  EXPECT_STREQ(Door(1, 0).code_range[0], "123456789");
  EXPECT_EQ(Door(1, 0).code_range[0][9], 0);
  EXPECT_STREQ(Door(1, 0).code_range[1], "");
  EXPECT_STREQ(Door(1, 0).code_range[2], "");
  const uint8_t flags[8] = {0, 3, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(Door(1, 0).mode, flags, 8), 0);
  EXPECT_EQ(access_dirty, 1);
  EXPECT_EQ(door_select, 0);

  // The last pair is the button and is not applied; door 2 by p021=1.
  Form("p021=3&p057=2&p067=7");
  Printed([] { Apply_Access_Post(1); });
  EXPECT_STREQ(Door(1, 1).code_range[7], "2");
  EXPECT_EQ(Door(1, 1).mode[7], 0);
}

// A code not taken as typed is named by its field in the line at the top,
// never by what was typed (a code is a secret); a code in the button's
// place is named as not taken.
TEST_F(ConfigTables, AccessRefusalsNameTheField) {
  cgi_image.unit_config[1].sensor_type[6] = 20;  // door 1's reader
  strcpy(shared_segment->text_pool + shared_segment->text_offsets[TEXT_REFUSED_SOME], "%s");
  Clear_Refusals();
  Form("p021=0&p050=12%C3%A44%3C5&p052=4711");
  Printed([] { Apply_Access_Post(1); });
  EXPECT_STREQ(Door(1, 0).code_range[0], "1245");
  EXPECT_STREQ(Door(1, 0).code_range[2], "");
  const std::string page = Printed([] { Print_Access_Page(1, 0); });
  const size_t top = page.find("id=\"refused\"");
  ASSERT_NE(top, std::string::npos) << page;
  const std::string line = page.substr(top, page.find("</p>", top) - top);
  for (const char* code : {"p050\">%s 1</a>", "p052\">%s 3</a>"}) {
    char link[64];
    snprintf(link, sizeof link, code, Get_Text(602));
    EXPECT_NE(line.find(std::string("<a href=\"#refused-") + link), std::string::npos) << line;
  }
  EXPECT_EQ(line.find("4711"), std::string::npos) << line;
  EXPECT_EQ(line.find("1245"), std::string::npos) << line;
  EXPECT_NE(page.find(std::string("id=\"refused-p052\">") + Get_Text(TEXT_REFUSED_LAST)), std::string::npos);
  Clear_Refusals();
}

// A code the form names no door for is not taken and is named, and so is a
// door field that names none: it never falls back to a door nobody posted.
TEST_F(ConfigTables, CodesWithoutTheirDoorAreNamed) {
  const struct {
    const char* door;  // p021 ahead of the code; null: none
    int door_note;     // its note; 0: taken
    int door_taken;    // the door that holds the code; -1: none
  } cases[] = {
      {nullptr, 0, -1},
      {"", TEXT_REFUSED_NUMBER, -1},
      {"abc", TEXT_REFUSED_NUMBER, -1},
      {"0x1", TEXT_REFUSED_NUMBER, -1},
      {"-1", TEXT_REFUSED_RANGE, -1},
      {"1.5", TEXT_REFUSED_RANGE, -1},
      {"99999999999", TEXT_REFUSED_RANGE, -1},
      {"%2B1", 0, 1},  // "+1": a number as every field reads one
      {"0", 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string form = (c.door ? std::string("p021=") + c.door + "&" : std::string()) + "p056=4498-4498&ok=OK";
    Form(form);
    Printed([] { Apply_Access_Post(1); });
    for (unsigned d = 0; d < 2; d++) {
      EXPECT_STREQ(Door(1, d).code_range[6], static_cast<int>(d) == c.door_taken ? "4498-4498" : "") << form;
    }
    EXPECT_EQ(access_dirty, c.door_taken >= 0 ? 1 : 0) << form;
    EXPECT_EQ(Refusal_Count(), (c.door_note ? 1u : 0u) + (c.door_taken < 0 ? 1u : 0u)) << form;
    const std::string notes = Printed([] {
      Put_Refusal_Note(21);
      Put_Refusal_Note(56);
    });
    if (c.door_note) {
      EXPECT_NE(notes.find("p021\">t" + std::to_string(c.door_note)), std::string::npos) << notes;
    }
    if (c.door_taken < 0) {
      EXPECT_NE(notes.find("p056\">t" + std::to_string(TEXT_REFUSED_NO_ITEM)), std::string::npos) << notes;
    }
  }
}

// The same for a combination's selects without a row of the unit, and for
// every field of a logic group past the four.
TEST_F(ConfigTables, SelectsWithoutTheirRowAreNamed) {
  for (const char* form : {"S1=29&M1=04&ok=1", "p021=41&S1=29&ok=1", "p021=x&S1=29&ok=1"}) {
    SetUp();
    Form(form);
    Printed([] { Apply_Combination_Post(0); });
    EXPECT_EQ(combinations_dirty, 0) << form;
    EXPECT_NE(Refused_Text(CONDITION_FIELD_FIRST + 1), nullptr) << form;
  }
  SetUp();
  Form("S1=29&p2000=x&ok=1");
  Printed([] { Apply_Logic_Post(0, 4); });
  EXPECT_EQ(combinations_dirty, 0);
  EXPECT_STREQ(Refused_Text(2000), "x");
  EXPECT_STREQ(Refused_Text(CONDITION_FIELD_FIRST + 1), "29");
}

TEST_F(ConfigTables, ReaderOnlyOnDoorTwoEditsDoorBlockOne) {
  cgi_image.unit_config[2].sensor_type[7] = 20;
  strcpy(cgi_image.access_table.door[2][1].code_range[4], "4711");
  std::string page = Printed([] { Print_Access_Page(2, 0); });
  EXPECT_EQ(Count(page, "nrvget.cgi?48030"), 1u);  // one door tab
  EXPECT_NE(page.find("<td class=\"active_big_blue\"><a href=\"nrvget.cgi?480302170001234567\""), std::string::npos);
  EXPECT_NE(page.find("name=\"p021\" value=\"1\""), std::string::npos);
  EXPECT_NE(page.find("value=\"4711\""), std::string::npos);
  EXPECT_NE(page.find("<form action=/nrvget.cgi?480702170001234567 method=post>"), std::string::npos);
}

TEST_F(ConfigTables, ConditionSelectors) {
  const struct {
    const char* pairs;
    uint8_t unit, number, state;
  } cases[] = {
      {"S1=29", 1, 1, 9},   {"S1=F2", 10, 2, 9},  {"S1=00", 0, 0, 9},  {"S1=F5", 9, 9, 9},  {"S1=C8", 9, 9, 9},
      {"S1=28", 9, 9, 9},   {"S1=FF", 9, 9, 9},   {"S1=C7", 4, 39, 9}, {"S1=2", 9, 9, 9},   {"S1=2G", 9, 9, 9},
      {"M1=03", 9, 9, 9},   {"M1=04", 9, 9, 4},   {"M1=16", 9, 9, 22}, {"M1=17", 9, 9, 9},
      {"I1=01", 9, 9, 0x89}, {"I1=01&M1=06", 9, 9, 0x86}, {"I1=00", 9, 9, 9},
  };
  for (const auto& c : cases) {
    Combination& row = cgi_image.combinations[41];
    row.condition1 = {9, 9, 9};
    combinations_dirty = 0;
    Form(std::string("p021=41&") + c.pairs + "&ok=1");
    Printed([] { Apply_Combination_Post(1); });
    EXPECT_EQ(row.condition1.unit, c.unit) << c.pairs;
    EXPECT_EQ(row.condition1.number, c.number) << c.pairs;
    EXPECT_EQ(row.condition1.state, c.state) << c.pairs;
    EXPECT_EQ(combinations_dirty, 1) << c.pairs;
  }
}

TEST_F(ConfigTables, OperatorsResultsAndForeignRows) {
  // A relay on the first three outputs: their pages offer two results on row 0.
  for (unsigned k = 0; k < 3; k++) cgi_image.unit_status[0].output_type[k] = 7;
  Combination& row = cgi_image.combinations[0];
  Form("p021=0&L1=01&L2=02&L3=01&RE=02&S4=F1&ok=1");
  Printed([] { Apply_Combination_Post(0); });
  EXPECT_EQ(row.operator_12, 1);
  EXPECT_EQ(row.operator_34, 0);
  EXPECT_EQ(row.operator_pairs, 1);
  EXPECT_EQ(row.output_action, 0);
  EXPECT_EQ(row.condition4.unit, 10);
  Form("p021=0&RE=01&ok=1");
  Printed([] { Apply_Combination_Post(0); });
  EXPECT_EQ(row.output_action, 1);
  // Row 1 belongs to the three-way outputs (sub-index above 2).
  Form("p021=1&RE=02&ok=1");
  Printed([] { Apply_Combination_Post(0); });
  EXPECT_EQ(cgi_image.combinations[1].output_action, 2);
  Form("p021=1&RE=03&ok=1");
  Printed([] { Apply_Combination_Post(0); });
  EXPECT_EQ(cgi_image.combinations[1].output_action, 2);

  // Rows of another unit, and fields before any row, are not touched.
  const SharedSegment* image = &cgi_image;
  std::string before(reinterpret_cast<const char*>(image->combinations), sizeof image->combinations);
  for (const char* form : {"S1=29&p021=41&x=1", "p021=40&S1=29&x=1", "p021=296&S1=29&x=1", "p021=-1&S1=29&x=1"}) {
    Form(form);
    combinations_dirty = 0;
    Printed([] { Apply_Combination_Post(0); });
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->combinations), sizeof image->combinations), before)
        << form;
    EXPECT_EQ(combinations_dirty, 0) << form;
  }
}

TEST_F(ConfigTables, RowOfEachOutputCase) {
  const struct {
    uint8_t unit_type, output_type, module;
    unsigned sub;
    unsigned row, shown, back;
  } cases[] = {
      {7, 0, 0, 5, 3, 1, 5},     {4, 7, 0, 0, 0, 2, 2},    {4, 8, 0, 4, 0, 2, 2},    {2, 9, 0, 6, 6, 6, 6},
      {8, 18, 2, 1, 6, 6, 6},    {18, 18, 2, 13, 23, 23, 23}, {10, 18, 1, 4, 14, 14, 3}, {4, 1, 0, 3, 1, 1, 2},
      {4, 1, 0, 2, 0, 0, 0},     {4, 0, 0, 254, 1, 1, 2},
  };
  for (const auto& c : cases) {
    memset(&cgi_image.unit_status[1], 0, sizeof(UnitStatus));
    cgi_image.unit_config[1].unit_type = c.unit_type;
    if (c.sub < 40) cgi_image.unit_status[1].output_type[c.sub] = c.output_type;
    segment_->set_requests[1][3].module_select = c.module;
    page_printed = false;
    unsigned sub = c.sub;
    std::string page = Printed([sub] { Print_Combination_Page(1, sub); });
    char want[80];
    snprintf(want, sizeof want, "name=\"p021\" value=\"%u\"", 40 + c.row);
    EXPECT_NE(page.find(want), std::string::npos) << int(c.unit_type) << "/" << int(c.output_type) << " " << sub;
    snprintf(want, sizeof want, "t1087 2/%u: ", c.shown + 1);
    EXPECT_NE(page.find(want), std::string::npos) << int(c.unit_type) << "/" << int(c.output_type) << " " << sub;
    snprintf(want, sizeof want, "href=\"nrvget.cgi?4702%.2u170001234567\"", c.back + 1);
    EXPECT_NE(page.find(want), std::string::npos) << int(c.unit_type) << "/" << int(c.output_type) << " " << sub;
  }
}

TEST_F(ConfigTables, ServersOfALogicGroup) {
  ShutdownServer& s = cgi_image.shutdown_servers[2][3];
  s.port = 6003, s.delay = 10, s.enabled = 1;
  strcpy(s.address, "10.0.0.9");
  const struct {
    const char* value;
    bool taken;
  } addresses[] = {{"0.0.0.0", true},    {"255.255.255.255", true}, {"256.1.1.1", false},
                   {"1.2.3.4.5", false}, {"1.2.3.4567890123", false}, {"010.0.0.1", true}};
  for (const auto& a : addresses) {
    strcpy(s.address, "10.0.0.9");
    Form(std::string("p2013=") + a.value + "&ok=1");
    Printed([] { Apply_Logic_Post(0, 2); });
    EXPECT_STREQ(s.address, a.taken ? a.value : "10.0.0.9") << a.value;
    EXPECT_EQ(s.address[15], 0);
  }
  // The name clears the box; an unposted box stays clear; a name of 20 is
  // taken, of 21 not; port and delay 0..9999.
  Form("p2003=abcdefghijklmnopqrst&p2023=10000&p2033=-1&p2004=abcdefghijklmnopqrstu&p2024=9999&p2034=0&ok=1");
  Printed([] { Apply_Logic_Post(0, 2); });
  EXPECT_EQ(s.enabled, 0);
  EXPECT_STREQ(s.name, "abcdefghijklmnopqrst");
  EXPECT_EQ(s.port, 6003);
  EXPECT_EQ(s.delay, 10);
  EXPECT_STREQ(cgi_image.shutdown_servers[2][4].name, "");
  EXPECT_EQ(cgi_image.shutdown_servers[2][4].port, 9999);
  EXPECT_EQ(combinations_dirty, 1);

  // The logic entry of the group takes the condition fields; RE is not offered.
  Form("p021=2&S2=C7&M2=05&L3=01&RE=01&p2043=1&ok=1");
  Printed([] { Apply_Logic_Post(0, 2); });
  EXPECT_EQ(cgi_image.combination_logic[2].condition2.unit, 4);
  EXPECT_EQ(cgi_image.combination_logic[2].condition2.state, 5);
  EXPECT_EQ(cgi_image.combination_logic[2].operator_pairs, 1);
  EXPECT_EQ(cgi_image.combination_logic[2].output_action, 0);
  EXPECT_EQ(s.enabled, 1);

  // A larger group applies nothing.
  combinations_dirty = 0;
  Form("S1=29&p2000=x&ok=1");
  Printed([] { Apply_Logic_Post(0, 4); });
  EXPECT_EQ(combinations_dirty, 0);
}

// A port or delay that is no number, a name with a NUL and an address that
// is none are refused: the server keeps them, and the page after the post
// shows what was typed with its note, and names each field (its column and
// server) in the line at the top.
TEST_F(ConfigTables, LogicRefusalsShowWhatWasTyped) {
  ShutdownServer& s = cgi_image.shutdown_servers[2][3];
  s.port = 6003, s.delay = 10;
  strcpy(s.name, "ups");
  strcpy(s.address, "10.0.0.3");
  // The line of refused fields names them where its text says.
  strcpy(shared_segment->text_pool + shared_segment->text_offsets[TEXT_REFUSED_SOME], "%s");
  Clear_Refusals();
  Form("p2003=ups%00x&p2013=10.0.0.300&p2023=60x&p2033=&ok=1");
  Printed([] { Apply_Logic_Post(0, 2); });
  EXPECT_STREQ(s.name, "ups");
  EXPECT_STREQ(s.address, "10.0.0.3");
  EXPECT_EQ(s.port, 6003);
  EXPECT_EQ(s.delay, 10);
  const std::string page = Printed([] { Print_Logic_Page(0, 2); });
  const size_t top = page.find("id=\"refused\"");
  ASSERT_NE(top, std::string::npos) << page;
  const std::string line = page.substr(top, page.find("</p>", top) - top);
  const struct {
    const char* field;
    const char* shown;
    int note;
    int column;
  } refused[] = {{"p2003", "ups%00x", TEXT_REFUSED_NUL, 618},
                 {"p2013", "10.0.0.300", TEXT_REFUSED_ADDRESS, 619},
                 {"p2023", "60x", TEXT_REFUSED_NUMBER, 620},
                 {"p2033", "", TEXT_REFUSED_NUMBER, 122}};
  for (const auto& r : refused) {
    EXPECT_NE(line.find(std::string("href=\"#refused-") + r.field + "\">" + Get_Text(r.column) + " 4</a>"),
              std::string::npos)
        << r.field << "\n" << line;
    EXPECT_NE(page.find(std::string("name=\"") + r.field + "\" size=" ), std::string::npos) << r.field;
    const size_t at = page.find(std::string("name=\"") + r.field + "\"");
    const size_t value = page.find("value=\"", at) + 7;
    EXPECT_EQ(page.substr(value, page.find('"', value) - value), r.shown) << r.field;
    EXPECT_NE(page.find(std::string("id=\"refused-") + r.field + "\">" + Get_Text(r.note)), std::string::npos)
        << r.field << "\n" << page;
  }
  Clear_Refusals();
}

TEST_F(ConfigTables, TestButtonOnlyRaisesTheRequest) {
  cgi_image.shutdown_servers[0][0].enabled = 1;
  const SharedSegment before_image = cgi_image;
  Form("p021=0&S1=29&p2000=changed&p2010=1.2.3.4&test=t");
  Printed([] { Apply_Logic_Post(0, 0); });
  EXPECT_EQ(segment_->client_slots[3].test_request, 1);
  EXPECT_EQ(memcmp(&before_image, &cgi_image, sizeof cgi_image), 0);
  EXPECT_EQ(combinations_dirty, 0);
}

TEST_F(ConfigTables, AddressCheckerOfDaemonAndPages) {
  EXPECT_EQ(Check_Ip_Address("0.0.0.0"), 0);
  EXPECT_EQ(Check_Ip_Address("0.0.0.0", true), 1);
  EXPECT_EQ(Check_Ip_Address("0.0.0.00", true), 1);
  EXPECT_EQ(Check_Ip_Address("0.0.0.0000", true), 0);
  EXPECT_EQ(Check_Ip_Address("1..2.3", true), 0);
}

}  // namespace
