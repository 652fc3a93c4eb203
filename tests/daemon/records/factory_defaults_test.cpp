// The factory-defaults parser: accepted and refused lines, repeated keys, the
// file as shipped, and arbitrary bytes that must never give a bad entry.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "daemon/records/factory_defaults.h"

namespace {

// The refused-line count is returned through the optional pointer.
FactoryDefaults Parse(const std::string& text, int* refused = nullptr) {
  FactoryDefaults d;
  int n = Parse_Factory_Defaults(text.data(), text.size(), &d, false);
  if (refused) *refused = n;
  return d;
}

// Each line is parsed alone with a newline added. The value is everything after the first '=',
// kept verbatim, spaces and later '=' included. One trailing CR is dropped, while a CR anywhere
// else or twice is refused. Keys must be lowercase with no space. Tabs, DEL and bytes above 0x7E
// in a value are refused. Comment and blank lines are neither taken nor refused.
TEST(FactoryDefaults, LinesAreTakenOrRefused) {
  const struct {
    const char* line;
    const char* value;  // of key "k"; null: not given
    int refused;
  } cases[] = {
      {"k=v", "v", 0},
      {"k=v\r", "v", 0},
      {"k=", "", 0},
      {"k=a b=c", "a b=c", 0},
      {"k= pelvo ", " pelvo ", 0},
      {"k=$1$Wz6pLd2h$", "$1$Wz6pLd2h$", 0},
      {"# k=v", nullptr, 0},
      {"", nullptr, 0},
      {"k", nullptr, 1},
      {"=v", nullptr, 1},
      {"K=v", nullptr, 1},
      {"k =v", nullptr, 1},
      {" k=v", nullptr, 1},
      {"k=v\tw", nullptr, 1},
      {"k=\x7f", nullptr, 1},
      {"k=\xc3\xa4", nullptr, 1},
      {"k=v\rw", nullptr, 1},
      {"k=v\r\r", nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int refused;
    FactoryDefaults d = Parse(std::string(c.line) + "\n", &refused);
    EXPECT_EQ(refused, c.refused);
    const char* v = Factory_Value(d, "k");
    if (c.value) {
      ASSERT_NE(v, nullptr);
      EXPECT_STREQ(v, c.value);
    } else {
      EXPECT_EQ(v, nullptr);
    }
  }
}

TEST(FactoryDefaults, LengthLimits) {
  std::string key31(31, 'a'), key32(32, 'a'), value63(63, 'x'), value64(64, 'x');
  int refused;
  // The last line has no newline yet is still parsed. Its 64-character value is one of the two
  // refusals, next to the 32-character key.
  FactoryDefaults d = Parse(key31 + "=1\n" + key32 + "=2\nv=" + value63 + "\nw=" + value64, &refused);
  EXPECT_EQ(refused, 2);
  EXPECT_STREQ(Factory_Value(d, key31.c_str()), "1");
  EXPECT_EQ(Factory_Value(d, key32.c_str()), nullptr);
  EXPECT_EQ(Factory_Value(d, "v"), value63);
  EXPECT_EQ(Factory_Value(d, "w"), nullptr);
}

// A key given twice is ambiguous: neither value is taken.
TEST(FactoryDefaults, RepeatedKeyCountsAsNotGiven) {
  FactoryDefaults d = Parse("a=1\nb=2\na=3\n");
  EXPECT_EQ(Factory_Value(d, "a"), nullptr);
  EXPECT_STREQ(Factory_Value(d, "b"), "2");
}

TEST(FactoryDefaults, NulInsideALineRefusesOnlyThatLine) {
  // The explicit length 13 keeps the embedded NUL in the string. Lines after the NUL are still
  // parsed.
  std::string text("a=1\nb=x\0y\nc=3", 13);
  int refused;
  FactoryDefaults d = Parse(text, &refused);
  EXPECT_EQ(refused, 1);
  EXPECT_STREQ(Factory_Value(d, "a"), "1");
  EXPECT_EQ(Factory_Value(d, "b"), nullptr);
  EXPECT_STREQ(Factory_Value(d, "c"), "3");
}

// Every key is distinct, so only the table limit refuses lines. The first FACTORY_ENTRIES keys are
// kept, and key k32 must lie among the three refused.
TEST(FactoryDefaults, EntriesBeyondTheTableAreRefused) {
  std::string text;
  for (int i = 0; i < FACTORY_ENTRIES + 3; i++) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  int refused;
  FactoryDefaults d = Parse(text, &refused);
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(d.count, FACTORY_ENTRIES);
  EXPECT_STREQ(Factory_Value(d, "k0"), "0");
  EXPECT_EQ(Factory_Value(d, "k32"), nullptr);
}

TEST(FactoryDefaults, ShippedFileIsWholeAndHoldsEveryKey) {
  FILE* f = fopen(NRV_FACTORY_FILE, "rb");
  ASSERT_NE(f, nullptr) << NRV_FACTORY_FILE;
  // Reading one byte beyond FACTORY_FILE_MAX lets an oversized shipped file fail the size check
  // instead of being silently cut.
  std::string text(FACTORY_FILE_MAX + 1, '\0');
  text.resize(fread(text.data(), 1, text.size(), f));
  fclose(f);
  ASSERT_LE(text.size(), FACTORY_FILE_MAX);
  int refused;
  FactoryDefaults d = Parse(text, &refused);
  EXPECT_EQ(refused, 0);
  const struct {
    const char* key;
    const char* value;
  } expected[] = {
      {"admin_name", "admin"},         {"admin_password", "pelvo"},
      {"password_setting", "$1$Wz6pLd2h$"}, {"user1_name", "nrv"},
      {"user1_password", "tuk"},       {"door_code_range", "5806-5808"},
      {"door_code_mode", "3"},
  };
  for (const auto& e : expected) {
    const char* v = Factory_Value(d, e.key);
    ASSERT_NE(v, nullptr) << e.key;
    EXPECT_STREQ(v, e.value) << e.key;
  }
}

// Mirrors the parser's key rule: 1 to FACTORY_KEY_MAX characters from lowercase letters, digits
// and underscore.
bool Key_Ok(const char* k) {
  size_t n = strlen(k);
  return n >= 1 && n <= FACTORY_KEY_MAX && strspn(k, "abcdefghijklmnopqrstuvwxyz0123456789_") == n;
}
// strnlen is bounded, so a value with no terminator within FACTORY_VALUE_MAX + 1 bytes fails
// instead of being overrun. Bytes of 0x80 and above fail either way: below 0x20 if char is signed,
// above 0x7E if it is unsigned.
bool Value_Ok(const char* v) {
  size_t n = strnlen(v, FACTORY_VALUE_MAX + 1);
  if (n > FACTORY_VALUE_MAX) return false;
  for (size_t i = 0; i < n; i++)
    if (v[i] < 0x20 || v[i] > 0x7E) return false;
  return true;
}

// Random bytes and mangled copies of good lines: whatever comes in, every
// entry taken has a well-formed key and a bounded printable value.
TEST(FactoryDefaults, FuzzedTextGivesOnlyWellFormedEntries) {
  // A fixed seed makes any failing round reproducible by its number.
  std::mt19937 rng(20261212);
  const std::string good = "admin_name=admin\nadmin_password=pelvo\r\ndoor_code_range=5806-5808\n# x\n";
  // The embedded NUL is one of the choices. sizeof - 1 drops only the literal's final terminator.
  const char alphabet[] = "=#\r\n\t \0az_09$-;,\x7f\xff";
  for (int round = 0; round < 4000; round++) {
    std::string text;
    // Odd rounds overwrite four random bytes of a good text. Even rounds build up to 299 bytes,
    // about two thirds of them from the alphabet and the rest fully random.
    if (round % 2) {
      text = good;
      for (int m = 0; m < 4; m++) text[rng() % text.size()] = static_cast<char>(rng());
    } else {
      size_t n = rng() % 300;
      for (size_t i = 0; i < n; i++)
        text += (rng() % 3) ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
    }
    FactoryDefaults d;
    Parse_Factory_Defaults(text.data(), text.size(), &d, false);
    ASSERT_GE(d.count, 0);
    ASSERT_LE(d.count, FACTORY_ENTRIES);
    for (int i = 0; i < d.count; i++) {
      ASSERT_TRUE(Key_Ok(d.entry[i].key)) << round;
      ASSERT_TRUE(Value_Ok(d.entry[i].value)) << round;
    }
  }
}

}  // namespace
