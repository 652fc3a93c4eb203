// The form reader: methods and lengths, pair scanning, decoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdio_ext.h>
#include <string>
#include <unistd.h>

#include "common/text_numbers.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_program.h"

namespace {

void Set_Get(const std::string& query) {
  setenv("REQUEST_METHOD", "GET", 1);
  setenv("QUERY_STRING", query.c_str(), 1);
}

// A POST with body on standard input (no CONTENT_LENGTH when it is null),
// read as a new request.
bool Post(const char* content_length, const std::string& body) {
  setenv("REQUEST_METHOD", "POST", 1);
  if (content_length) {
    setenv("CONTENT_LENGTH", content_length, 1);
  } else {
    unsetenv("CONTENT_LENGTH");
  }
  Cgi_Form_New_Request();
  FILE* f = tmpfile();
  fwrite(body.data(), 1, body.size(), f);
  rewind(f);
  int saved = dup(0);
  dup2(fileno(f), 0);
  __fpurge(stdin);  // nothing of the last body stays buffered
  clearerr(stdin);
  bool ok = Cgi_Read_Request();
  dup2(saved, 0);
  close(saved);
  fclose(f);
  clearerr(stdin);
  return ok;
}

TEST(CgiForm, ReadsWithinTheLimitOnly) {
  cgi_program = &STATUS_PROGRAM;
  // POST: 2046 is read, 2047 and a negative or non-numeric length are not.
  EXPECT_TRUE(Post("2046", std::string(2046, 'x')));
  EXPECT_EQ(form_length, 2046);
  EXPECT_FALSE(Post("2047", std::string(2047, 'x')));
  EXPECT_EQ(form_length, 0);
  EXPECT_FALSE(Post("-1", "a=1"));
  EXPECT_FALSE(Post("1x", "a=1"));
  // The body is read up to its given length.
  EXPECT_TRUE(Post("2", "a=1"));
  EXPECT_STREQ(form_buffer, "a=");
  // GET: a query of 65536 + 3 bytes must not pass as a 3-byte form.
  Set_Get(std::string(65539, 'q'));
  EXPECT_FALSE(Cgi_Read_Request());
  EXPECT_EQ(form_length, 0);
  Set_Get(std::string(2046, 'q'));
  EXPECT_TRUE(Cgi_Read_Request());
  Set_Get(std::string(2047, 'q'));
  EXPECT_FALSE(Cgi_Read_Request());
  // No or another method, no query.
  unsetenv("REQUEST_METHOD");
  EXPECT_FALSE(Cgi_Read_Request());
  setenv("REQUEST_METHOD", "PUT", 1);
  EXPECT_FALSE(Cgi_Read_Request());
  setenv("REQUEST_METHOD", "GET", 1);
  unsetenv("QUERY_STRING");
  EXPECT_FALSE(Cgi_Read_Request());
}

// A body is taken whole or not at all, and the refusal names why: what is
// not read must not pass for a form without those fields.
TEST(CgiForm, BodyIsTakenWholeOrRefused) {
  cgi_program = &STATUS_PROGRAM;
  struct Case {
    const char* length;  // null: none, as for a chunked body
    std::string body;
    const char* taken;   // null: refused
    int refusal;
  } cases[] = {
      {"7", "a=1&b=2", "a=1&b=2", 0},
      {"8", "a=1&b=2\n", "a=1&b=2", 0},             // one line end at the very end
      {"9", "a=1&b=2\r\n", "a=1&b=2", 0},
      {"0", "", "", 0},
      {nullptr, "a=1&b=2", nullptr, TEXT_FORM_UNREADABLE},
      {"100", "a=1&b=2", nullptr, TEXT_FORM_UNREADABLE},  // shorter than its length
      {"7", "a=1\nb=2", nullptr, TEXT_FORM_UNREADABLE},   // a raw line break inside
      {"7", "a=1\rb=2", nullptr, TEXT_FORM_UNREADABLE},
      {"9", "a=1&b=2\n\n", nullptr, TEXT_FORM_UNREADABLE},
      // A raw NUL would end the form, or a field, where the sender did not.
      {"7", std::string("a=1\0b=2", 7), nullptr, TEXT_FORM_UNREADABLE},
      {"8", std::string("a=1&b=2\0", 8), nullptr, TEXT_FORM_UNREADABLE},
      {"5", std::string("a\0z=1", 5), nullptr, TEXT_FORM_UNREADABLE},
      {"", "a=1", nullptr, TEXT_FORM_UNREADABLE},
      {"2047", std::string(2047, 'x'), nullptr, TEXT_FORM_TOO_LONG},
      {"99999999999999999999", "a=1", nullptr, TEXT_FORM_TOO_LONG},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.length ? c.length : "(none)") + " " + c.body.substr(0, 20);
    EXPECT_EQ(Post(c.length, c.body), c.taken != nullptr) << what;
    EXPECT_EQ(Cgi_Form_Refusal(), c.refusal) << what;
    EXPECT_STREQ(form_buffer, c.taken ? c.taken : "") << what;
    // Later reads of the same request give the same, without reading again.
    EXPECT_EQ(Cgi_Read_Request(), c.taken != nullptr) << what;
    EXPECT_EQ(form_length, c.taken ? strlen(c.taken) : 0u) << what;
  }
}

// Random bodies and lengths: a body is taken only as every byte that was
// sent (less one line end at its very end), never a part of it, and never
// one with a NUL.
TEST(CgiForm, RandomBodiesAreTakenExactlyOrNotAtAll) {
  cgi_program = &STATUS_PROGRAM;
  std::mt19937 random(50);
  const char alphabet[] = "ab=&%+\r\n\0x";
  for (int round = 0; round < 2000; round++) {
    std::string body(random() % 40, 'a');
    for (char& c : body) c = alphabet[random() % (sizeof alphabet - 1)];
    const long announced = static_cast<long>(body.size()) + static_cast<long>(random() % 5) - 2;
    const std::string length = std::to_string(announced);
    const bool taken = Post(length.c_str(), body);
    std::string sent = announced >= 0 ? body.substr(0, static_cast<size_t>(announced)) : "";
    const bool whole = announced >= 0 && static_cast<size_t>(announced) <= body.size();
    if (sent.size() >= 1 && sent.back() == '\n') sent.pop_back();
    if (sent.size() >= 1 && sent.size() < static_cast<size_t>(announced) && sent.back() == '\r') sent.pop_back();
    const bool broken = sent.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    EXPECT_EQ(taken, whole && !broken) << length << " " << body;
    EXPECT_EQ(std::string(form_buffer, form_length), taken ? sent : "") << length << " " << body;
  }
}

TEST(CgiForm, PairsAreScannedAndCut) {
  cgi_program = &STATUS_PROGRAM;
  Set_Get("a=1&b=2");
  ASSERT_TRUE(Cgi_Read_Request());
  EXPECT_TRUE(Cgi_Next_Pair());
  EXPECT_STREQ(form_name, "a");
  EXPECT_STREQ(form_value, "1");
  EXPECT_FALSE(Cgi_Next_Pair());
  EXPECT_STREQ(form_name, "b");
  EXPECT_STREQ(form_value, "2");

  // Name cut at 8, value at the program's capacity; a second "=" is value.
  struct Case {
    const CgiProgram* program;
    size_t kept;
  } cases[] = {{&STATUS_PROGRAM, 250}, {&CONFIG_PROGRAM, 128}};
  for (const Case& c : cases) {
    cgi_program = c.program;
    Set_Get("abcdefghij=" + std::string(300, 'v') + "&x=a=b");
    ASSERT_TRUE(Cgi_Read_Request());
    EXPECT_TRUE(Cgi_Next_Pair());
    EXPECT_STREQ(form_name, "abcdefgh");
    EXPECT_EQ(std::string(form_value), std::string(c.kept, 'v'));
    EXPECT_FALSE(Cgi_Next_Pair());
    EXPECT_STREQ(form_value, "a=b");
  }
  cgi_program = &STATUS_PROGRAM;
}

// Buttons are found by their whole name, never inside another name or a value.
TEST(CgiForm, NamesAreFoundWhole) {
  cgi_program = &CONFIG_PROGRAM;
  struct Case {
    const char* form;
    bool info;
  } cases[] = {
      {"info=x", true},          {"p022=A&info=Info", true}, {"info", true},          {"a=1&info&b=2", true},
      {"%69nfo=x", true},        {"xinfo=x", false},         {"infox=1", false},      {"p022=info=x&ok=OK", false},
      {"p022=a&b=info", false},  {"", false},                {"info%00=1", false},    {"inf=o", false},
  };
  for (const Case& c : cases) {
    Set_Get(c.form);
    ASSERT_TRUE(Cgi_Read_Request()) << c.form;
    form_cursor = 3;
    EXPECT_EQ(Cgi_Form_Has_Name("info"), c.info) << c.form;
    EXPECT_EQ(form_cursor, 3) << "the scan stays where it was";
  }
  cgi_program = &STATUS_PROGRAM;
}

// A "%" that starts no escape stays as typed, and so does "%00", which the
// decoder reports: a NUL would end the text where the sender did not.
TEST(CgiForm, UrlDecode) {
  struct Case {
    const char* in;
    const char* out;
    bool whole;
  } cases[] = {
      {"%41%62+c", "Ab c", true}, {"%4a", "J", true},     {"%4A", "J", true},       {"a+%2B%25", "a +%", true},
      {"ab%", "ab%", true},       {"ab%4", "ab%4", true}, {"%ZZ", "%ZZ", true},     {"%G1", "%G1", true},
      {"%1G", "%1G", true},       {"%%41", "%A", true},   {"100%+", "100% ", true}, {"%2", "%2", true},
      {"%00abc", "%00abc", false}, {"a%00", "a%00", false}, {"%C3%BC", "\xC3\xBC", true}, {"%ff", "\xFF", true},
  };
  for (const Case& c : cases) {
    char text[32];
    snprintf(text, sizeof text, "%s", c.in);
    EXPECT_EQ(Url_Decode(text), c.whole) << c.in;
    EXPECT_STREQ(text, c.out) << c.in;
  }
  struct {
    const char* text;
    int value;
  } pairs[] = {{"ff", 255}, {"0F", 15}, {"00", 0}, {"ZZ", -1}, {"G1", -1}, {"1G", -1}, {"1", -1}, {"", -1}, {"@0", -1}};
  for (const auto& p : pairs) EXPECT_EQ(Hex_Pair_Value(p.text), p.value) << p.text;
}

}  // namespace
