// The web folder as the status pages need it: every template the code names
// is there, its lines fit the engine's buffer and end in a line feed, every
// placeholder is known to a handler, every language text is registered,
// every picture it names exists, and every page head has a title naming
// the page (by a placeholder or a text) and a heading.
#include <gtest/gtest.h>

#include <glob.h>

#include <string>

#include "common/text_table.h"
#include "tests/test_files.h"
#include "tests/test_regex.h"
#include "web/status/status_template.h"

namespace {

const std::string web = NRV_WEB_SOURCE;
const std::string pictures = NRV_WEB_PICTURES;  // drawn at build time

bool Exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// A picture whose name a placeholder completes ("zob$1398$.gif"): some
// drawn picture has that name with the placeholder's text in its place.
bool Any_Exists(const std::string& name) {
  const std::string pattern = pictures + "/" + std::regex_replace(name, std::regex("\\$[0-9]{4}\\$"), "*");
  glob_t found;
  const bool any = glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

TEST(StatusTemplates, NamedTemplatesAreSoundAndComplete) {
  const std::regex place("\\$([0-9]{4})\\$"), text("\\$tx([0-9]{4})\\$"), picture("images/([A-Za-z0-9_.$]+)");
  for (int t = 0; t < status_template_count; t++) {
    const std::string name = status_templates[t];
    const std::string body = Read_File(web + "/" + name);
    ASSERT_FALSE(body.empty()) << name;
    EXPECT_EQ(body.back(), '\n') << name << ": the last line would be lost";
    EXPECT_EQ(body.find('\r'), std::string::npos) << name;
    size_t start = 0;
    for (size_t end; (end = body.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LT(end + 1 - start, TEMPLATE_LINE_ROOM) << name << " line at byte " << start;
    }
    for (std::sregex_iterator m(body.begin(), body.end(), place), e; m != e; ++m) {
      EXPECT_TRUE(Place_Code_Known(std::stoul((*m)[1]))) << name << ": " << (*m)[0];
    }
    for (std::sregex_iterator m(body.begin(), body.end(), text), e; m != e; ++m) {
      EXPECT_NE(Find_Text_Use(std::stoi((*m)[1])), nullptr) << name << ": " << (*m)[0];
    }
    for (std::sregex_iterator m(body.begin(), body.end(), picture), e; m != e; ++m) {
      EXPECT_TRUE(Any_Exists((*m)[1].str())) << name << ": " << (*m)[0];
    }
    // Attribute values are quoted.
    EXPECT_FALSE(std::regex_search(body, std::regex("<[^>]* [a-z-]+=[^\"' >][^>]*>"))) << name;
    // A page head: a title that names more than the product, and a heading.
    if (body.find("<html") != std::string::npos) {
      EXPECT_TRUE(std::regex_search(body, std::regex("<title>NRV-LX/HB2 [^<]*\\$[^<]*</title>"))) << name;
      EXPECT_NE(body.find("<h1"), std::string::npos) << name;
    }
  }
  // Page heads declare their character set.
  for (const char* head : {"nrvstat1.html", "nrvio1.html", "nrvcu1.html", "nrvyut1.html", "nrvwlu1.html"}) {
    EXPECT_NE(Read_File(web + "/" + head).find("<meta charset=\"utf-8\">"), std::string::npos) << head;
  }
  // Pictures the code names.
  for (const char* p :
       {"b_config.gif", "b_alarm.gif", "ilist.gif", "ilist2.gif", "corvo.gif", "rmbck3.jpg", "rmbck4.jpg",
        "fan_a.gif",    "fan_b.gif",   "fan_g.gif", "fan_w.gif",  "wem_a.gif", "wem_b.gif",  "wem_g.gif",
        "wem_w.gif",    "valve_c.gif", "valve_o.gif", "valve_w.gif", "zob1.gif", "zob2.gif",  "rackc.gif",
        "racko.gif",    "rackn.gif",   "lockg.gif", "lockn.gif",  "locko.gif", "lockr.gif",  "dtgrn.gif",
        "dtorg.gif",    "dtgrb.gif",   "dtred.gif", "dtoff.gif",  "vam00.gif", "vam01.gif",  "vam03.gif",
        "vam05.gif",    "vam06.gif",   "vam20.gif", "vam21.gif",  "vam22.gif", "vam23.gif",
        "zob03.gif",    "zob04.gif",   "zob06.gif"}) {
    EXPECT_TRUE(Exists(pictures + "/" + p)) << p;
  }
}

}  // namespace
