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
