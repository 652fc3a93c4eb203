// Latin-1 for the exports: mixed texts (UTF-8 language texts, single Latin-1
// bytes such as the degree sign) come out one byte a character, also when a
// stream's writes split a character.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/latin1.h"
#include "tests/test_files.h"

namespace {

struct Case {
  const char* text;
  const char* latin1;
};
const Case cases[] = {
    {"plain ASCII", "plain ASCII"},
    {"K\xC3\xBChlung S\xC3\xBC" "d", "K\xFChlung S\xFC" "d"},     // UTF-8 umlauts
    {"25\xB0" "C", "25\xB0" "C"},                                 // the degree sign as Latin-1 already
    {"\xC3\x9F" "e 25\xB0" "C \xC2\xB0", "\xDF" "e 25\xB0" "C \xB0"},  // both in one text
    {"5 \xE2\x82\xAC", "5 ?"},                                    // beyond Latin-1
    {"\xC3", "\xC3"},                                             // a lone lead byte
    {"\xC3(", "\xC3("},                                           // a lead byte without its tail
    {"\xE0\x80\x80", "\xE0\x80\x80"},                             // an overlong form is no character
};

TEST(Latin1, MixedTextsBecomeOneByteACharacter) {
  for (const Case& c : cases) {
    char out[64];
    size_t len = To_Latin1(out, sizeof out, c.text);
    EXPECT_EQ(std::string(out, len), c.latin1) << c.text;
  }
  char small[4];
  EXPECT_EQ(To_Latin1(small, sizeof small, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"), 3u);
  EXPECT_STREQ(small, "\xE4\xF6\xFC");
}

TEST(Latin1, StreamConvertsCharactersThatWritesSplit) {
  const std::string name = "/tmp/latin1_test." + std::to_string(getpid());
  const char* path = name.c_str();
  for (const Case& c : cases) {
    const std::string text = c.text;
    // Every cut of the text into two writes, flushed in between.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      FILE* f = Open_Latin1_File(path);
      ASSERT_NE(f, nullptr);
      fwrite(text.data(), 1, cut, f);
      fflush(f);
      fputs(text.c_str() + cut, f);
      fclose(f);
      EXPECT_EQ(Read_File(path), c.latin1) << c.text << " cut at " << cut;
    }
  }
  EXPECT_EQ(Open_Latin1_File("/nonexistent/folder/file"), nullptr);
  remove(path);
}

}  // namespace
