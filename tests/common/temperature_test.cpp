#include "common/temperature.h"

#include <climits>

#include <gtest/gtest.h>

struct DegreeCase {
  int32_t quarter;
  uint8_t unit;
  int32_t shown;
};

TEST(Temperature, QuarterDegreesToDisplay) {
  const DegreeCase cases[] = {
      {0, 0, 0},        {1, 0, 0},       {2, 0, 1},        {120, 0, 30},   {114, 0, 29},
      {-1, 0, 0},       {-2, 0, 0},      {-3, 0, -1},      {-120, 0, -30}, {400, 0, 100},
      {0, 1, 32},       {120, 1, 86},    {400, 1, 212},    {-1, 1, 32},    {-160, 1, -39},
      {120, 2, 30},     {120, 255, 30},  // only 1 means Fahrenheit
  };
  for (const DegreeCase& c : cases)
    EXPECT_EQ(Quarter_Deg_To_Display(c.quarter, c.unit), c.shown) << c.quarter << " unit " << int(c.unit);
}

TEST(Temperature, ExtremeValuesDoNotOverflow) {
  EXPECT_EQ(Quarter_Deg_To_Display(INT32_MAX, 0), static_cast<int32_t>((int64_t{INT32_MAX} + 2) >> 2));
  EXPECT_EQ(Quarter_Deg_To_Display(INT32_MIN, 0), INT32_MIN / 4);
  EXPECT_GT(Quarter_Deg_To_Display(INT32_MAX, 1), 0);
  EXPECT_LT(Quarter_Deg_To_Display(INT32_MIN, 1), 0);
}

TEST(Temperature, SettingsChooseTheScale) {
  GeneralSettings gs{};
  EXPECT_EQ(Quarter_Deg_To_Display(100, gs), 25);
  gs.temperature_unit = 1;
  EXPECT_EQ(Quarter_Deg_To_Display(100, gs), 77);
}

// What the pages show of a stored value, and what typing that degree back
// stores: the degree shown again is the one typed, so saving a page as it
// stands never walks a value away. The offset's own rule truncates toward
// zero on both sides: one quarter shows as 1 F, and 1 F is stored as the
// quarter nearest 1 F that shows as 1 F. Below freezing the display rounds
// before it scales, so -40 C shows as -39 F.
TEST(Temperature, ShownDegreesTypedBackDoNotDrift) {
  const struct {
    DegreeKind kind;
    bool fahrenheit;
    int32_t stored, shown, typed_back;
  } cases[] = {
      {DEGREES_OFFSET, true, 0, 0, 0},        {DEGREES_OFFSET, true, 1, 1, 2},
      {DEGREES_OFFSET, true, 2, 1, 2},        {DEGREES_OFFSET, true, 3, 2, 4},
      {DEGREES_OFFSET, true, -1, -1, -2},     {DEGREES_OFFSET, true, -3, -2, -4},
      {DEGREES_OFFSET, true, 19, 9, 20},      {DEGREES_OFFSET, true, -20, -9, -20},
      {DEGREES_OFFSET, false, -3, 0, 0},      {DEGREES_OFFSET, false, -5, -1, -4},
      {DEGREES_DIFFERENCE, true, -2, 0, 0},   {DEGREES_DIFFERENCE, true, -3, -1, -3},
      {DEGREES_DIFFERENCE, true, 1, 1, 2},    {DEGREES_DIFFERENCE, true, 40, 18, 40},
      {DEGREES_DIFFERENCE, true, -40, -17, -39},
      {DEGREES_ABSOLUTE, true, -1, 32, 0},    {DEGREES_ABSOLUTE, true, -3, 31, -3},
      {DEGREES_ABSOLUTE, true, 1, 33, 2},     {DEGREES_ABSOLUTE, true, -124, -23, -123},
      {DEGREES_ABSOLUTE, true, -160, -39, -159}, {DEGREES_ABSOLUTE, true, 400, 212, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.fahrenheit ? " F" : " C") << ", stored " << c.stored);
    EXPECT_EQ(Display_Degrees(c.stored, c.kind, c.fahrenheit), c.shown);
    const int32_t back = Display_Degrees_To_Quarter(c.shown, c.kind, c.fahrenheit, INT32_MIN, INT32_MAX, 1);
    EXPECT_EQ(back, c.typed_back);
    EXPECT_EQ(Display_Degrees(back, c.kind, c.fahrenheit), c.shown);
  }
}
