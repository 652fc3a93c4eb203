// The first two placeholder handlers, which every template uses: general
// codes (request identity, style, units of measure, the clear button) and the
// unit codes (overview rows, sensor rows, fans, doors).
#pragma once
#include "web/status/status_template.h"

struct RowLook {
  const char* colour;   // background colour, or nullptr
  const char* picture;  // background picture, or nullptr
  uint16_t text;        // state text number, 0 for "&nbsp;"
};

// Style and state text of unit's overview row (codes 1204 and 1205).
RowLook Row_Look(unsigned unit);

bool Place_General(PageLine& line, unsigned code, unsigned unit, unsigned index);
bool Place_Unit(PageLine& line, unsigned code, unsigned unit, unsigned index);
