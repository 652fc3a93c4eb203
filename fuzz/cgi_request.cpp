// What a browser hands a CGI program: the query argument and a GET form,
// through the query cut, the form reader, the decoder and the HTML escaping.
//
// Input: [flags][text...]; flags bit 0 selects the configuration program's
// value capacity, the text is the query and the form (up to its first NUL).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/xml_text.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_query.h"

namespace {

void Require(bool ok, const char* rule) {
  if (ok) return;
  fprintf(stderr, "broken rule: %s\n", rule);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  cgi_program = (data[0] & 1) ? &CONFIG_PROGRAM : &STATUS_PROGRAM;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* query = text.c_str();

  static const uint8_t status_widths[] = {3, 2, 2, 2, 10};
  static const uint8_t config_widths[] = {2, 2, 2, 2, 10};
  uint64_t fields[5];
  if (Cgi_Query_Fields(query, status_widths, 5, fields)) {
    Require(strlen(query) == 19 && strspn(query, "0123456789") == 19, "status query: 19 digits");
    Require(fields[4] <= 9999999999u, "session field fits ten digits");
  }
  if (Cgi_Query_Fields(query, config_widths, 5, fields)) {
    Require(strlen(query) == 18 && strspn(query, "0123456789") == 18, "configuration query: 18 digits");
  }

  setenv("REQUEST_METHOD", "GET", 1);
  setenv("QUERY_STRING", query, 1);
  bool read = Cgi_Read_Request();
  Require(read == (strlen(query) <= FORM_MAX), "a form is taken exactly when it fits");
  Require(form_length <= FORM_MAX, "form_length within the buffer");
  for (int pairs = 0; pairs <= static_cast<int>(FORM_MAX); pairs++) {
    bool more = Cgi_Next_Pair();
    Require(form_cursor <= form_length, "cursor within the form");
    Require(strlen(form_name) <= FORM_NAME_CAPACITY, "name within its capacity");
    Require(strlen(form_value) <= cgi_program->form_value_capacity, "value within its capacity");
    Url_Decode(form_value);
    Require(strlen(form_value) <= cgi_program->form_value_capacity, "decoding never lengthens");
    char html[64];
    size_t taken = Xml_Escape(html, sizeof html, form_value, sizeof form_value);
    Require(strlen(html) < sizeof html && taken <= strlen(form_value), "escaped text within its room");
    if (!more) break;
  }
  return 0;
}
