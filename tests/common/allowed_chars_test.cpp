#include "common/allowed_chars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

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

// The cut counts characters as a browser counts a field's maxlength (one
// UTF-8 sequence, one character); the characters that may not stand are
// dropped after it, so letters behind them are not lost.
TEST(AllowedChars, CutCountsCharactersThenDrops) {
  const struct {
    const char* source;
    size_t n;
    const char* kept;
    bool all_kept;
    size_t chars;  // Text_Char_Count of source
  } cases[] = {
      {"Tür Süd", 7, "Tr Sd", false, 7},
      {"Tür Süd", 6, "Tr S", false, 7},
      {"abc€d", 4, "abc", false, 5},
      {"a😀bc", 3, "ab", false, 4},
      {"ab\xE9" "cd", 4, "abc", false, 5},  // a Latin-1 byte is one character
      {"abcdef", 3, "abc", true, 6},
      {"", 5, "", true, 0},
  };
  for (const auto& c : cases) {
    char dest[16];
    std::memset(dest, 'x', sizeof dest);
    EXPECT_EQ(Copy_Filtered_Text(dest, c.source, c.n, false), c.all_kept) << c.source << " " << c.n;
    EXPECT_EQ(std::string(dest, strnlen(dest, c.n)), c.kept) << c.source << " " << c.n;
    EXPECT_EQ(dest[c.n], 'x') << c.source << ": the n bytes and nothing beyond";
    EXPECT_EQ(Text_Char_Count(c.source), c.chars) << c.source;
  }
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
