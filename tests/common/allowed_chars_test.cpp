#include "common/allowed_chars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

TEST(AllowedChars, LettersDigitsMarksAndLineBreaksOnly) {
  const char allowed[] = "azAZ09_.,;=+:?/%$*@-&()# \n\r";
  for (const char* p = allowed; *p; p++) EXPECT_EQ(Is_Allowed_Char(*p), 1) << int(*p);
  const int refused[] = {0, '\t', '"', '\'', '<', '>', '!', '[', ']', '\\', '{', '|', '~', 127, 128, 200, 255, -1};
  for (int c : refused) EXPECT_EQ(Is_Allowed_Char(c), 0) << c;
}

TEST(AllowedChars, CopyDropsRefusedCharactersAndReportsIt) {
  char dest[16];
  std::memset(dest, 'x', sizeof dest);
  EXPECT_FALSE(Copy_Filtered_Text(dest, "ab<c>d", 10, false));
  EXPECT_STREQ(dest, "abcd");
  // Only the first n characters are looked at, and none of those was refused.
  std::memset(dest, 'x', sizeof dest);
  EXPECT_TRUE(Copy_Filtered_Text(dest, "ab<c>d", 2, false));
  EXPECT_EQ(std::memcmp(dest, "ab", 2), 0);
  EXPECT_EQ(dest[2], 'x');  // the n bytes and nothing beyond
}

TEST(AllowedChars, LineBreaksKeptOnlyWhenAsked) {
  char dest[16];
  EXPECT_TRUE(Copy_Filtered_Text(dest, "a\r\nb", 10, true));
  EXPECT_STREQ(dest, "a\r\nb");
  EXPECT_FALSE(Copy_Filtered_Text(dest, "a\r\nb", 10, false));
  EXPECT_STREQ(dest, "ab");
}

TEST(AllowedChars, FieldLongerThan255IsCut) {
  char dest[300];
  std::memset(dest, 'x', sizeof dest);
  std::string source(299, 'a');
  EXPECT_TRUE(Copy_Filtered_Text(dest, source.c_str(), 299, false));
  EXPECT_EQ(dest[254], 'a');
  EXPECT_EQ(dest[255], 'x');
}

// Random bytes of a form value never leave the field nor let a refused
// character through.
TEST(AllowedChars, FuzzStaysInsideTheField) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; round++) {
    char source[64];
    for (char& c : source) c = static_cast<char>(rng());
    source[63] = '\0';
    size_t n = rng() % 40;
    char dest[48];
    std::memset(dest, 'Z', sizeof dest);
    Copy_Filtered_Text(dest, source, n, rng() & 1);
    for (size_t i = n; i < sizeof dest; i++) ASSERT_EQ(dest[i], 'Z');
    for (size_t i = 0; i < n && dest[i]; i++) ASSERT_TRUE(Is_Allowed_Char(static_cast<unsigned char>(dest[i])));
  }
}
