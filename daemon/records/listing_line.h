// One line of the 80-column text listings: texts placed at columns on a
// filled line. Every placed text is clipped to the room left on the line and
// never starts before column 0, whatever its length. Texts are placed in
// Latin-1, the encoding of every text export.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int LISTING_WIDTH = 80;
// A condition's state word stands here, with the rest of the line as its room.
constexpr int LISTING_STATE_COLUMN = 62;

struct ListingLine {
  char text[LISTING_WIDTH + 1];
};

// The line as LISTING_WIDTH copies of fill.
void Line_Fill(ListingLine* line, char fill);
// Places at most max bytes of text (up to its NUL) at column.
void Line_Put(ListingLine* line, int column, const char* text, size_t max = SIZE_MAX);
// Places a formatted text at column (formatted text beyond the line is cut).
void Line_Putf(ListingLine* line, int column, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Places text centred: at the middle column minus half its length.
void Line_Center(ListingLine* line, const char* text);
