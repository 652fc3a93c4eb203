// Who may see and change the door codes, the combinations and the logic:
// every user kind in every web mode, each page after its post as the page
// table runs them. A refused post changes nothing and its no-rights page is
// the only page of the request.
#include <functional>
#include <string>

#include "web/config/config_html.h"
#include "tests/web/config/config_tables_fixture.h"

namespace {

// Uses the shared fixture unchanged; each run calls SetUp again for a fresh image.
class ConfigTablesRights : public ConfigTablesFixture {};

// Who indexes both arrays below; ADMIN has no rights bits because it is told apart by user slot
// 17, not by bits.
enum Who : uint8_t { NOBODY, VIEW, CHANGE, OPERATE, CHANGE_OPERATE, ADMIN };
const uint8_t rights_bits[] = {0, 1, 2, 4, 6, 0};
const char* const who_names[] = {"none", "view", "change", "operate", "change+operate", "administrator"};

// One page under test: the form body it posts, its applier, its printer, and who may see it and
// who may change it.
struct PageKind {
  const char* name;
  const char* form;
  void (*post)();
  void (*page)();
  bool (*may_see)(Who);
  bool (*may_change)(Who);
};

bool Has_Change(Who w) { return w == CHANGE || w == CHANGE_OPERATE || w == ADMIN; }
bool Has_Any(Who w) { return w != NOBODY; }
bool Has_Both(Who w) { return w == CHANGE_OPERATE || w == ADMIN; }
bool Is_Admin(Who w) { return w == ADMIN; }

// The access form posts code SECRET2 while the image already holds SECRET1, so a search for SECRET
// finds either one.
const PageKind kinds[] = {
    {"access", "p021=0&p050=SECRET2&p060=1&ok=1", [] { Apply_Access_Post(1); }, [] { Print_Access_Page(1, 0); },
     Has_Change, Has_Change},
    {"combination", "p021=40&S1=29&M1=05&ok=1", [] { Apply_Combination_Post(1); },
     [] { Print_Combination_Page(1, 0); }, Has_Any, Has_Both},
    {"logic", "p021=0&p2000=renamed&S1=29&ok=1", [] { Apply_Logic_Post(1, 0); }, [] { Print_Logic_Page(1, 0); },
     Is_Admin, Is_Admin},
};

// Covers 3 kinds times 6 users times 3 web modes, 54 runs, each starting from SetUp so no run sees
// the changes of another.
TEST_F(ConfigTablesRights, EveryUserInEveryMode) {
  // Snapshots of the image and segment taken just before the post; any byte that differs
  // afterwards counts as applied.
  static SharedSegment image_before, segment_before;
  for (const PageKind& kind : kinds) {
    for (int w = NOBODY; w <= ADMIN; w++) {
      for (uint8_t mode : {0, 1, 2}) {
        SetUp();
        const Who who = static_cast<Who>(w);
        cgi_image.general_settings.web_mode = mode;
        cgi_image.unit_config[1].sensor_type[6] = 20;
        strcpy(cgi_image.access_table.door[1][0].code_range[3], "SECRET1");
        // Every non-admin kind uses slot 3, whose rights sit in unit_rights[2]; the shift by 8
        // puts them in the byte for unit 1, the unit every page here uses.
        request_user_slot = who == ADMIN ? 17 : 3;
        cgi_image.user_table.unit_rights[2] = static_cast<uint32_t>(rights_bits[w]) << 8;
        memcpy(&image_before, &cgi_image, sizeof image_before);
        memcpy(&segment_before, segment_.get(), sizeof segment_before);
        // Printed before Form so the reference no-rights page does not depend on the posted
        // fields.
        const std::string no_rights = Printed([] { Print_No_Rights_Page(); });
        Form(kind.form);
        std::string out = Printed([&kind] {
          kind.post();
          kind.page();
        });
        // Mode 2 hides every page and only mode 1 allows changes. For example, CHANGE in mode 0 on
        // access gives see true but change false, so its post must yield the no-rights page alone.
        const bool see = mode != 2 && kind.may_see(who);
        const bool change = mode == 1 && kind.may_change(who);
        std::string where = std::string(kind.name) + " " + who_names[w] + " mode " + std::to_string(mode);
        EXPECT_EQ(Count(out, "Content-Type"), 1u) << where;
        EXPECT_EQ(Count(out, "</html>"), 1u) << where;
        const bool applied = memcmp(&image_before, &cgi_image, sizeof cgi_image) != 0;
        EXPECT_EQ(applied, change) << where;
        // The segment must stay byte-identical whatever the user or mode.
        EXPECT_EQ(memcmp(&segment_before, segment_.get(), sizeof segment_before), 0) << where;
        if (!change) {
          // A refused post prints its no-rights page alone.
          EXPECT_EQ(out, no_rights) << where;
        } else {
          EXPECT_NE(out.find("name=\"ok\""), std::string::npos) << where;
        }
        if (!see) {
          EXPECT_EQ(out.find("SECRET"), std::string::npos) << where;
        }
        // The page alone, as a link opens it.
        page_printed = false;
        std::string page = Printed([&kind] { kind.page(); });
        // The page alone equals the no-rights page exactly when the user may not see it.
        EXPECT_EQ(page == no_rights, !see) << where;
        const bool buttons = page.find("type=submit") != std::string::npos;
        // Submit buttons appear only when the user may both see and change.
        EXPECT_EQ(buttons, see && change) << where;
      }
    }
  }
}

}  // namespace
