/*
 * Builds one 80-column line in place: Line_Fill resets it to a fill character and ends it with a
 * NUL, then Line_Put and its formatted and centred forms convert texts to Latin-1 and copy them
 * over the fill at a column, a negative column taken as 0 and a column past the line ignored.
 */
#include "daemon/records/listing_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/latin1.h"

void Line_Fill(ListingLine* line, char fill) {
  memset(line->text, fill, LISTING_WIDTH);
  line->text[LISTING_WIDTH] = 0;
}

void Line_Put(ListingLine* line, int column, const char* text, size_t max) {
  if (column < 0) column = 0;
  if (column >= LISTING_WIDTH) return;
  size_t room = static_cast<size_t>(LISTING_WIDTH - column);
  // Latin-1, one byte a character, so that the columns line up.
  char latin1[LISTING_WIDTH + 1];
  size_t length = To_Latin1(latin1, room + 1, text, max);
  memcpy(line->text + column, latin1, length);
}

void Line_Putf(ListingLine* line, int column, const char* format, ...) {
  char text[LISTING_WIDTH + 1];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Nothing is placed for an empty result or a formatting error (n <= 0).
  if (n > 0) Line_Put(line, column, text);
}

void Line_Center(ListingLine* line, const char* text) {
  char latin1[2 * LISTING_WIDTH + 1];
  int length = static_cast<int>(To_Latin1(latin1, sizeof latin1, text, 2 * LISTING_WIDTH));
  // A 20-byte text starts at 40 - 10 = 30; a text longer than 80 bytes gives a negative column,
  // which Line_Put raises to 0.
  Line_Put(line, LISTING_WIDTH / 2 - length / 2, latin1);
}
