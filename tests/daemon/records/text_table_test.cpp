// The language file check, the text lookup and the authored language files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/latin1.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/records/listing_line.h"
#include "tests/test_files.h"

namespace {

using Image = std::vector<uint8_t>;

// A language file image with the given texts; other numbers name "" at 0.
Image Make_Image(const std::vector<std::pair<int, std::string>>& texts) {
  Image image(TEXT_FILE_SIZE, 0);
  memcpy(image.data(), TEXT_MARKER, TEXT_MARKER_SIZE);
  uint32_t pos = 1;
  for (const auto& [number, text] : texts) {
    image[TEXT_MARKER_SIZE + 2 * number] = pos & 0xff;
    image[TEXT_MARKER_SIZE + 2 * number + 1] = pos >> 8;
    memcpy(&image[TEXT_MARKER_SIZE + 2 * TEXT_COUNT + pos], text.c_str(), text.size() + 1);
    pos += static_cast<uint32_t>(text.size()) + 1;
  }
  return image;
}

void Set_Offset(Image& image, int number, uint16_t offset) {
  image[TEXT_MARKER_SIZE + 2 * number] = offset & 0xff;
  image[TEXT_MARKER_SIZE + 2 * number + 1] = offset >> 8;
}

TextFileFault Check(const Image& image, int* bad = nullptr) {
  int ignored;
  return Check_Text_File(image.data(), static_cast<uint32_t>(image.size()), bad ? bad : &ignored);
}

std::string Classes(const char* format) {
  char out[16];
  int n = Parse_Conversions(format, out, sizeof out);
  return n < 0 ? "unsafe" : std::string(out, n);
}

TEST(TextTable, ConversionsAreReadAsArgumentClasses) {
  const struct {
    const char* format;
    const char* classes;
  } cases[] = {
      {"plain text", ""},         {"100%% sure", ""},        {"%s", "s"},
      {"Unit %d: %s", "is"},      {"%-10.3s|%05u", "si"},    {"%ld %lld %zu", "lLz"},
      {"%*d", "ii"},              {"%.*s", "is"},            {"%5.2f %Lg", "fF"},
      {"%hhx %c %p", "iip"},      {"%m", ""},                {"%n", "unsafe"},
      {"%5n", "unsafe"},          {"%1$s", "unsafe"},        {"%ls", "unsafe"},
      {"ends in %", "unsafe"},    {"%y", "unsafe"},          {"%lc", "unsafe"},
  };
  for (const auto& c : cases) EXPECT_EQ(Classes(c.format), c.classes) << c.format;
}

// A huge width or precision pads for seconds per call: the check refuses it
// in a registered text, and the formatter copies such a text as it stands.
TEST(TextTable, HugeFieldSizesAreRefused) {
  const struct {
    const char* text;
    const char* formatted;  // nullptr: refused
  } cases[] = {
      {"%2147483647c", nullptr}, {"%.2147483647i", nullptr}, {"%999d", nullptr},      {"%-300s", nullptr},
      {"%256d", nullptr},        {"%.4294967297s", nullptr}, {"%3d", "  7"},          {"%.20s", "seven"},
      {"%-6s|", "seven |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const bool is_string = c.text[strcspn(c.text, "s")] == 's';
    char out[64];
    if (is_string) {
      Format_Text(out, sizeof out, c.text, "s", "seven");
    } else {
      Format_Text(out, sizeof out, c.text, "i", 7);
    }
    EXPECT_STREQ(out, c.formatted ? c.formatted : c.text);
    const int number = is_string ? TEXT_EV_LANGUAGE : TEXT_EV_SSL_ON;
    EXPECT_EQ(Check(Make_Image({{number, c.text}})), c.formatted ? TEXT_FILE_OK : TEXT_FILE_BAD_CONVERSION);
  }
}

TEST(TextTable, GoodFileIsTakenAndLookedUp) {
  Image image = Make_Image({{0, "first"}, {TEXT_EV_LANGUAGE, "Language %s"}, {3071, "last"}});
  int bad;
  ASSERT_EQ(Check(image, &bad), TEXT_FILE_OK);
  EXPECT_EQ(bad, -1);
  EXPECT_STREQ(Get_File_Text(image.data(), 0), "first");
  EXPECT_STREQ(Get_File_Text(image.data(), TEXT_EV_LANGUAGE), "Language %s");
  EXPECT_STREQ(Get_File_Text(image.data(), 3071), "last");
  EXPECT_STREQ(Get_File_Text(image.data(), 3072), "");
  EXPECT_STREQ(Get_File_Text(image.data(), -1), "");
  EXPECT_STREQ(Get_File_Text(image.data(), 5), "");  // no text of its own
  Set_Offset(image, 7, 0);  // offset 0 names the pool's first text
  EXPECT_STREQ(Get_File_Text(image.data(), 7), "");
}

TEST(TextTable, DamagedFilesAreRefusedWithTheirFault) {
  const Image good = Make_Image({{TEXT_EV_LANGUAGE, "Language %s"}, {100, "name"}});
  struct Case {
    const char* what;
    void (*damage)(Image&);
    TextFileFault fault;
    int number;
  };
  const Case cases[] = {
      {"short file", [](Image& i) { i.pop_back(); }, TEXT_FILE_BAD_SIZE, -1},
      {"long file", [](Image& i) { i.push_back(0); }, TEXT_FILE_BAD_SIZE, -1},
      {"marker", [](Image& i) { i[0] = 'W'; }, TEXT_FILE_BAD_MARKER, -1},
      {"offset past the pool", [](Image& i) { Set_Offset(i, 100, TEXT_POOL_SIZE); }, TEXT_FILE_BAD_OFFSET, 100},
      {"text without NUL",
       [](Image& i) {
         memset(&i[TEXT_MARKER_SIZE + 2 * TEXT_COUNT + TEXT_POOL_SIZE - 10], 'x', 10);
         Set_Offset(i, 100, TEXT_POOL_SIZE - 10);
       },
       TEXT_FILE_UNTERMINATED, 100},
      {"%n in an unregistered text",
       [](Image& i) { memcpy(&i[TEXT_MARKER_SIZE + 2 * TEXT_COUNT + 13], "n%n!", 5); },
       TEXT_FILE_BAD_CONVERSION, 100},
      {"registered text with another conversion",
       [](Image& i) { memcpy(&i[TEXT_MARKER_SIZE + 2 * TEXT_COUNT + 1], "Language %d", 12); },
       TEXT_FILE_BAD_CONVERSION, TEXT_EV_LANGUAGE},
      {"registered text with one conversion too many",
       [](Image& i) { memcpy(&i[TEXT_MARKER_SIZE + 2 * TEXT_COUNT + 1], "Lang %s%s", 10); },
       TEXT_FILE_BAD_CONVERSION, TEXT_EV_LANGUAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = good;
    c.damage(image);
    int bad;
    EXPECT_EQ(Check(image, &bad), c.fault);
    EXPECT_EQ(bad, c.number);
  }
}

// Texts that no caller formats are names and captions: a lone "%" is fine
// there, %n never is.
TEST(TextTable, UnregisteredTextsAreRefusedOnlyForPercentN) {
  constexpr int unregistered = 3071;  // the last number: no program uses it
  ASSERT_EQ(Find_Text_Use(unregistered), nullptr);
  for (const char* text : {"Humidity %", "100% ok", "50 %rH", "%d %s %ls %1$s"}) {
    EXPECT_EQ(Check(Make_Image({{unregistered, text}})), TEXT_FILE_OK) << text;
  }
  for (const char* text : {"%n", "a %5n", "%hhn", "%1$n", "%-*.*ln", "%% then %n"}) {
    EXPECT_EQ(Check(Make_Image({{unregistered, text}})), TEXT_FILE_BAD_CONVERSION) << text;
  }
  EXPECT_EQ(Check(Make_Image({{TEXT_EV_LANGUAGE, "Language 100%"}})), TEXT_FILE_BAD_CONVERSION);
}

TEST(TextTable, RegisteredTextMayCarryFewerConversions) {
  // A translation may leave an argument out; it may never ask for another one.
  EXPECT_EQ(Check(Make_Image({{TEXT_EV_LANGUAGE, "Language changed"}})), TEXT_FILE_OK);
  EXPECT_EQ(Check(Make_Image({{TEXT_EV_USER_RELOGIN, "%s: %s"}})), TEXT_FILE_OK);
  EXPECT_EQ(Check(Make_Image({{TEXT_EV_USER_RELOGIN, "%s %s %s %s"}})), TEXT_FILE_BAD_CONVERSION);
}

TEST(TextTable, RegistryNumbersAreUniqueAndTheirConversionsSafe) {
  for (int i = 0; i < text_use_count; i++) {
    const TextUse& use = text_uses[i];
    EXPECT_LT(use.number, TEXT_COUNT);
    EXPECT_EQ(Find_Text_Use(use.number), &use) << "text " << use.number << " registered twice";
    char classes[16];
    EXPECT_GE(Parse_Conversions(use.conversions, classes, sizeof classes), 0) << use.number;
  }
}

// Random damage never crashes the check, and whatever it accepts is safe to
// look up and to format: every text ends inside the pool, and a registered
// text carries at most the conversions its callers pass.
TEST(TextTable, RandomlyDamagedFilesNeverPassUnsafe) {
  const Image good = Make_Image({{2, "English"}, {TEXT_EV_LANGUAGE, "Language %s"}, {TEXT_EV_SSL_ON, "Port %d"}});
  std::mt19937 rng(2410);
  for (int round = 0; round < 3000; round++) {
    Image image = good;
    int changes = 1 + static_cast<int>(rng() % 8);
    for (int c = 0; c < changes; c++) {
      // Mostly the offsets and the start of the pool, where the texts are.
      uint32_t span = rng() % 2 ? TEXT_MARKER_SIZE + 2 * TEXT_COUNT + 64 : TEXT_FILE_SIZE;
      image[rng() % span] = static_cast<uint8_t>(rng() % 4 ? "%nsd\0x"[rng() % 6] : rng());
    }
    if (Check(image) != TEXT_FILE_OK) continue;
    for (int n = 0; n < TEXT_COUNT; n++) {
      const char* text = Get_File_Text(image.data(), n);
      ASSERT_LT(text + strlen(text), reinterpret_cast<const char*>(image.data()) + TEXT_FILE_SIZE) << "text " << n;
      if (const TextUse* use = Find_Text_Use(n)) {
        char have[16], allowed[16];
        int have_count = Parse_Conversions(text, have, sizeof have);
        int allowed_count = Parse_Conversions(use->conversions, allowed, sizeof allowed);
        ASSERT_GE(have_count, 0) << "text " << n;
        ASSERT_LE(have_count, allowed_count) << "text " << n;
        ASSERT_EQ(memcmp(have, allowed, have_count), 0) << "text " << n;
      }
    }
  }
}

// Both authored languages carry every registered text with exactly the
// conversions its callers pass.
TEST(TextTable, LanguageFilesCarryEveryRegisteredText) {
  for (const char* name : {"web_e.txt", "web_f.txt"}) {
    SCOPED_TRACE(name);
    Image image = Read_Bytes(std::string(NRV_LANG_DIR) + "/" + name);
    int bad;
    ASSERT_EQ(Check(image, &bad), TEXT_FILE_OK) << "text " << bad;
    for (int i = 0; i < text_use_count; i++) {
      const TextUse& use = text_uses[i];
      const char* text = Get_File_Text(image.data(), use.number);
      EXPECT_STRNE(text, "") << "text " << use.number << " missing";
      if (use.kind == TEXT_USE_FORMAT) {
        EXPECT_EQ(Classes(text), Classes(use.conversions)) << "text " << use.number;
      }
    }
  }
}

// A message state reads the same wherever it shows: on the pages and in the
// combination listings (240 + state) as in the history, its exports and
// syslog (1910 + state). The CSV and the RSS feed take the word as it stands,
// and the listing gives it the rest of the line after its state column.
TEST(TextTable, LanguageFilesNameEachMessageStateOnce) {
  constexpr int LAST_STATE = 22;  // the highest a unit kind gives
  for (const char* name : {"web_e.txt", "web_f.txt"}) {
    SCOPED_TRACE(name);
    Image image = Read_Bytes(std::string(NRV_LANG_DIR) + "/" + name);
    ASSERT_EQ(Check(image), TEXT_FILE_OK);
    for (int s = 0; s <= LAST_STATE; s++) {
      const std::string page = Get_File_Text(image.data(), TEXT_MESSAGE_STATE + s);
      const std::string history = Get_File_Text(image.data(), TEXT_HISTORY_STATE + s);
      EXPECT_EQ(page, history) << "state " << s;
      EXPECT_NE(history, "") << "state " << s;
      EXPECT_EQ(history.find_first_of(",&<>"), std::string::npos) << "state " << s << ": " << history;
      char latin1[LISTING_WIDTH + 1];
      EXPECT_LE(To_Latin1(latin1, sizeof latin1, page.c_str()), static_cast<size_t>(LISTING_WIDTH - LISTING_STATE_COLUMN))
          << "state " << s << ": " << page;
    }
    // The liquid-cooling page names the unit's automatic control as the
    // choice of its form does (the manual one is text 48 on both).
    EXPECT_STREQ(Get_File_Text(image.data(), 696), Get_File_Text(image.data(), 47));
  }
}

}  // namespace
