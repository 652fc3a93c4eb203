// A form's stamp: the form's HTML read back into its fields, and a posted
// form (outside input) held against the stamp, walked for the fields it
// changed and for the live values it posts as printed. The stamp stays
// within its room and prints as a plain attribute value, the form follows
// it unchanged, and a post that carries the form's own stamp is current.
//
// Input: the form's HTML, a NUL, then the posted form (to its next NUL).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "tests/web/stamp_text.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_program.h"
#include "web/common/form_stamp.h"

namespace {

bool Live(const char* name) { return name[1] == '1'; }

std::vector<std::string> typed_names;
void Note_Typed(const char* name, const char*, bool, bool) { typed_names.push_back(name); }

// The stamp's value as the form printed it ahead of its fields, its
// characters as the browser reads them.
std::string Printed_Stamp(const std::string& page) {
  const std::string head = "name=\"p999\" value=\"";
  const size_t at = page.find(head);
  if (at != std::string::npos) {
    const std::string value = page.substr(at + head.size(), page.find('"', at + head.size()) - at - head.size());
    Fuzz_Require(value.find_first_of("<>'") == std::string::npos, "the stamp's value escaped in its attribute");
  }
  return Stamp_Text_Of(page);
}

std::string Form_Of(const std::string& body) {
  setenv("REQUEST_METHOD", "GET", 1);
  setenv("QUERY_STRING", body.c_str(), 1);
  Cgi_Form_New_Request();
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cgi_program = &CONFIG_PROGRAM;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string html = input.substr(0, cut);
  std::string posted = cut == std::string::npos ? "" : input.substr(cut + 1);
  posted = posted.substr(0, posted.find('\0'));

  Stamp_New_Request();
  char* text = nullptr;
  size_t length = 0;
  FILE* sink = open_memstream(&text, &length);
  Fuzz_Require(sink != nullptr, "memory for the page");
  FILE* saved = stdout;
  stdout = sink;
  Stamp_Form_Open(Live);
  fwrite(html.data(), 1, html.size(), stdout);
  Stamp_Form_Close();
  stdout = saved;
  fclose(sink);
  const std::string page(text, length);
  free(text);

  const std::string stamp = Printed_Stamp(page);
  Fuzz_Require(stamp.size() >= 12 && stamp.size() <= STAMP_ROOM, "a stamp within its room");
  for (unsigned char c : stamp) Fuzz_Require(c >= 0x20 && c <= 0x7E, "a stamp of printable characters");
  Fuzz_Require(page.size() > html.size() && page.compare(page.size() - html.size(), html.size(), html) == 0,
               "the form follows its stamp unchanged");

  // The form's own stamp ahead of anything is current (in a form the pages read).
  const std::string own = Form_Of("p999=" + Browser_Encoded(stamp) + "&" + posted);
  Fuzz_Require(own.size() > FORM_MAX || Stamp_Judge() == STAMP_CURRENT, "the form's own stamp holds");

  Form_Of(posted);
  const StampVerdict verdict = Stamp_Judge();
  typed_names.clear();
  Stamp_Each_Typed(Note_Typed);
  Stamp_Typed_Differs_Now(nullptr, nullptr);
  Fuzz_Require(typed_names.size() <= 160, "no more fields named than the stamp keeps");
  for (const std::string& name : typed_names) Fuzz_Require(!name.empty(), "a typed field has its name");
  Fuzz_Require(verdict == STAMP_NONE || verdict == STAMP_CURRENT || verdict == STAMP_STALE, "a verdict");
  // Each posted pair's live verdict by its place, asked in the middle of a
  // scan as the appliers ask: the scan goes on where it stood.
  form_cursor = 0;
  for (bool more = form_length > 0; more;) {
    const uint16_t start = form_cursor;
    more = Cgi_Next_Pair();
    const uint16_t at = form_cursor;
    if (!Url_Decode(form_name) || !Url_Decode(form_value)) continue;
    const unsigned place = Cgi_Pair_Place(form_name, start);
    const LiveVerdict live = Stamp_Live_Verdict(form_name, place, form_value);
    Fuzz_Require(live <= LIVE_MOVED, "a live verdict");
    Fuzz_Require(form_cursor == at, "the scan goes on where it stood");
    if (live == LIVE_MOVED) {
      Fuzz_Require(strlen(Stamp_Live_Now(form_name, place)) < FORM_VALUE_ROOM, "what stands now");
      Fuzz_Require(strcmp(Stamp_Live_Now(form_name, place), form_value) != 0, "refused where it differs from what stands");
    }
  }
  return 0;
}
