// The forms' one number reader: what it takes as a number, its value in
// tenths without floating point, and the field numbers of names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "web/common/cgi_form.h"
#include "web/common/cgi_program.h"
#include "web/common/form_number.h"

namespace {

TEST(FormNumber, NumbersAndTheirTenths) {
  const struct {
    const char* text;
    bool whole_text;  // the text is a number, nothing else
    size_t start;     // characters of the number it starts with
    int64_t tenths;   // cut toward zero
    bool rest;        // a digit other than 0 was cut
  } cases[] = {
      {"12", true, 2, 120, false},      {"-3", true, 2, -30, false},     {"+4", true, 2, 40, false},
      {"007", true, 3, 70, false},      {"12,5", true, 4, 125, false},   {",5", true, 2, 5, false},
      {"5.", true, 2, 50, false},       {"2.3", true, 3, 23, false},     {"2.39", true, 4, 23, true},
      {"-1.55", true, 5, -15, true},    {"-0.05", true, 5, 0, true},     {"19.90", true, 5, 199, false},
      {"", false, 0, 0, false},         {".", false, 0, 0, false},       {"-", false, 0, 0, false},
      {"-.", false, 0, 0, false},       {"1.2.3", false, 3, 12, false},  {" 12", false, 0, 0, false},
      {"12 ", false, 2, 120, false},    {"1e1", false, 1, 10, false},    {"--5", false, 0, 0, false},
      {"0x1", false, 1, 0, false},      {"1,2.3", false, 3, 12, false},  {"2.5A", false, 3, 25, false},
      // Held far past any field instead of wrapping.
      {"99999999999999999999999", true, 23, FORM_NUMBER_BIG, false},
      {"-99999999999999999999999", true, 24, -FORM_NUMBER_BIG, false},
  };
  for (const auto& c : cases) {
    FormNumber n;
    EXPECT_EQ(Read_Number(c.text, &n), c.whole_text) << c.text;
    EXPECT_EQ(Read_Number_Start(c.text, &n), c.start) << c.text;
    if (!c.start) continue;
    bool rest = true;
    EXPECT_EQ(Number_Scaled(n, 1, &rest), c.tenths) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
  int64_t v = 0;
  EXPECT_TRUE(Read_Whole_Number("-70000", &v));
  EXPECT_EQ(v, -70000);
  EXPECT_FALSE(Read_Whole_Number("7.0", &v));
}

TEST(FormNumber, FieldNamesNameOneFieldOrNone) {
  const struct {
    const char* name;
    long field;
  } cases[] = {
      {"p022", 22},    {"p22", 22},      {"p0", 0},        {"p65535", 65535}, {"p65536", 65536},
      {"p65558", 65558}, {"p", -1},      {"p+22", -1},     {"p-22", -1},      {"p22x", -1},
      {"p2.5", -1},    {"p 22", -1},     {"q22", -1},      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Form_Field_Number(c.name), c.field) << c.name;
}

// A name or value longer than the form reader's room lost its end: such a
// name names no field (its digits may read as another one's), and the value
// is known to be cut, not only shorter.
TEST(FormNumber, WhatTheFormReaderCut) {
  cgi_program = &CONFIG_PROGRAM;
  setenv("REQUEST_METHOD", "GET", 1);
  const std::string long_value = std::string(260, '0') + "2";
  const std::string query = "p0000022x=Range&p022=" + long_value + "&p023=" + std::string(128, '1') + "&ok=OK";
  setenv("QUERY_STRING", query.c_str(), 1);
  ASSERT_TRUE(Cgi_Read_Request());
  ASSERT_TRUE(Cgi_Next_Pair());
  EXPECT_STREQ(form_name, "p0000022");
  EXPECT_TRUE(Cgi_Name_Cut(form_name));
  EXPECT_EQ(Form_Field_Number(form_name), FORM_FIELD_MAX + 1);
  EXPECT_EQ(Form_Field_Number(std::string(form_name).c_str()), 22);  // the same text, not scanned
  EXPECT_FALSE(Cgi_Value_Cut(form_value));
  ASSERT_TRUE(Cgi_Next_Pair());
  EXPECT_EQ(Form_Field_Number(form_name), 22);
  EXPECT_TRUE(Cgi_Value_Cut(form_value));
  EXPECT_EQ(std::string(form_value), std::string(128, '0'));
  ASSERT_TRUE(Cgi_Next_Pair());
  EXPECT_FALSE(Cgi_Value_Cut(form_value));  // exactly the room
  EXPECT_FALSE(Cgi_Next_Pair());
  EXPECT_FALSE(Cgi_Name_Cut(form_name));
}

}  // namespace
