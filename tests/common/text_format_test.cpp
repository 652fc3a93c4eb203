// Unit names and rack texts come padded with blanks to their field: printed
// and compared without them.
#include "common/text_format.h"

#include <gtest/gtest.h>

TEST(TextFields, TrailingBlanksCountOnNeitherSide) {
  const struct {
    const char* field;
    size_t room;
    size_t length;       // Field_Text_Length
    const char* posted;
    bool same;           // Same_Field_Text
  } cases[] = {
      {"IO-Rack1  ", 10, 8, "IO-Rack1", true},
      {"IO-Rack1  ", 10, 8, "IO-Rack1 ", true},
      {"IO-Rack1", 10, 8, "IO-Rack1  ", true},
      {"IO-Rack1  ", 10, 8, "IO-Rack12", false},
      {"IO-Rack1  ", 10, 8, "IO-Rack", false},
      {"IO Rack1  ", 10, 8, "IO  Rack1", false},  // blanks inside count
      {"  Rack", 10, 6, "Rack", false},           // and leading ones
      {"          ", 10, 0, "", true},
      {"abcdefghijkl", 10, 10, "abcdefghij", true},  // a field without its NUL
      {"abcdefghijkl", 10, 10, "abcdefghijk", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Field_Text_Length(c.field, c.room), c.length) << '"' << c.field << '"';
    EXPECT_EQ(Same_Field_Text(c.posted, c.field, c.room), c.same) << '"' << c.posted << "\" \"" << c.field << '"';
  }
}
