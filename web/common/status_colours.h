// The colours of the pages and the colour of each message status, shared by
// both CGI programs so a status looks the same on every page.
#pragma once
#include <cstdint>

constexpr int PAGE_COLOUR_COUNT = 16;
constexpr int STATUS_COLOUR_COUNT = 24;  // message status 0..23

// Colour indexes the code names.
constexpr uint8_t COLOUR_BLACK = 0;
constexpr uint8_t COLOUR_RED = 2;
constexpr uint8_t COLOUR_GREEN = 3;
constexpr uint8_t COLOUR_GREY = 7;

// "#rrggbb" of a colour index; black for an index past the table.
const char* Page_Colour(unsigned index);

// Colour index of a message status; black for a status past the map.
uint8_t Status_Colour_Index(unsigned status);
