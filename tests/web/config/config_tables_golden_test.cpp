// The access, combination and logic pages against their reviewed golden
// pages (tests/web/golden/config-*.html; check_config_pages.py parses them
// as a browser would). NRV_GOLDEN_UPDATE=1 writes the pages instead.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/web/config/config_tables_fixture.h"
#include "web/common/cgi_pages.h"

namespace {

// Fixture that seeds one image with texts holding markup, quotes and ampersands, door codes, a
// combination row and shutdown servers, so each golden page records exactly how these values are
// written out.
class ConfigTablesGolden : public ConfigTablesFixture {
 protected:
  void SetUp() override {
    ConfigTablesFixture::SetUp();
    UnitConfig& c = cgi_image.unit_config[0];
    // Markup in message texts and a quoted output name: the goldens show how each is escaped in
    // the page.
    strcpy(c.message_text[0], "Door <b>1</b>");
    strcpy(c.message_text[1], "<svg/onload=alert()>");
    strcpy(c.output_name[2], "Fan \"west\"");
    ActiveInput* inputs = cgi_image.active_inputs;
    inputs[0] = {{'1', '/', '1', ':', ' '}, 1, 1, {}};
    inputs[1] = {{'1', '/', '2', ':', ' '}, 1, 2, {}};
    inputs[2] = {{'1', '/', '4', '0', ':', ' '}, 1, 40, {}};  // cannot be encoded: not offered
    inputs[3] = {{'&', 'l', 't', ';'}, 1, 3, {}};
    Combination& row = cgi_image.combinations[2];
    row.condition1 = {1, 2, 0x85};
    row.operator_12 = 1;
    row.condition2 = {10, 3, 4};
    row.condition4 = {1, 1, 22};
    row.operator_pairs = 1;
    row.output_action = 1;
    // Eight codes per door block. The snprintf size of 10 caps each code at nine characters plus
    // NUL; for example, k=3 gives 33"<& in block 0 and 993 in block 1. Modes cycle k & 3 through
    // 0,1,2,3,0,1,2,3.
    for (unsigned k = 0; k < 8; k++) {
      snprintf(cgi_image.access_table.door[0][0].code_range[k], 10, "%u%u\"<&", k, k);
      snprintf(cgi_image.access_table.door[0][1].code_range[k], 10, "99%u", k);
      cgi_image.access_table.door[0][0].mode[k] = static_cast<uint8_t>(k & 3);
    }
    // Copies ten bytes and no terminating NUL, so the golden records how a code that fills its
    // whole field is printed.
    memcpy(cgi_image.access_table.door[0][1].code_range[7], "0123456789", 10);  // fills its field
    // The logic entry copies combination row 2, so the logic page shows the same conditions and
    // operators.
    cgi_image.combination_logic[1] = row;
    ShutdownServer& s = cgi_image.shutdown_servers[1][0];
    // A server name with quotes, markup and shell characters; server [3][9] below is enabled but
    // otherwise left zero.
    strcpy(s.name, "srv \"a\" <x>;&()$*?#");
    strcpy(s.address, "10.1.2.3");
    s.port = 6003, s.delay = 120, s.enabled = 1;
    cgi_image.shutdown_servers[3][9].enabled = 1;
  }

  // Strips the CGI header, then either rewrites the golden file or compares the body with it byte
  // for byte.
  static void Expect_Golden(const char* name, const std::string& page) {
    const std::string path = std::string(NRV_GOLDEN_DIR) + "/config-" + name + ".html";
    // The body begins after the first blank line, which ends the header block.
    const std::string body = page.substr(page.find("\n\n") + 2);
    // rfind with position 0 only matches at the start, so this checks that the page begins with
    // CGI_HEADER.
    EXPECT_EQ(page.rfind(CGI_HEADER, 0), 0u) << name;
    // In update mode nothing is compared, so a run with NRV_GOLDEN_UPDATE set passes whatever the
    // pages contain.
    if (getenv("NRV_GOLDEN_UPDATE")) {
      std::ofstream(path, std::ios::binary) << body;
      return;
    }
    // A missing golden file reads as empty, so the comparison fails instead of throwing.
    std::ifstream in(path, std::ios::binary);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(body, want.str()) << name << ": differs from " << path;
  }
};

// Steps are cumulative: readers-1 has reader 6, readers-3 has readers 6 and 7, readers-2 only
// reader 7, and access-list adds the access file to that state.
TEST_F(ConfigTablesGolden, AccessPages) {
  cgi_image.unit_config[0].sensor_type[6] = 20;
  Expect_Golden("access-readers-1", Printed([] { Print_Access_Page(0, 1); }));
  cgi_image.unit_config[0].sensor_type[7] = 20;
  Expect_Golden("access-readers-3", Printed([] { Print_Access_Page(0, 1); }));
  cgi_image.unit_config[0].sensor_type[6] = 0;
  Expect_Golden("access-readers-2", Printed([] { Print_Access_Page(0, 0); }));
  cgi_image.system_state.access_file_present = 1;
  Expect_Golden("access-list", Printed([] { Print_Access_Page(0, 0); }));
}

TEST_F(ConfigTablesGolden, CombinationPages) {
  const struct {
    const char* name;
    uint8_t unit_type, output_type;
    unsigned sub;
  } cases[] = {
      {"liquid", 7, 0, 0}, {"relay", 4, 7, 2},   {"own-row", 2, 9, 2},     {"module-4", 8, 18, 2},
      {"strip", 18, 18, 2}, {"module", 10, 18, 2}, {"three-high", 4, 1, 3}, {"three", 4, 1, 2},
  };
  // unit_type is overwritten by each case, but output_type is reset after each page so the next
  // case's sub index starts from zero.
  for (const auto& c : cases) {
    cgi_image.unit_config[0].unit_type = c.unit_type;
    cgi_image.unit_status[0].output_type[c.sub] = c.output_type;
    unsigned sub = c.sub;
    // sub is copied into a local so the lambda captures it by value.
    Expect_Golden((std::string("combination-") + c.name).c_str(), Printed([sub] { Print_Combination_Page(0, sub); }));
    cgi_image.unit_status[0].output_type[c.sub] = 0;
  }
}

TEST_F(ConfigTablesGolden, LogicPage) {
  Expect_Golden("logic", Printed([] { Print_Logic_Page(0, 1); }));
}

}  // namespace
