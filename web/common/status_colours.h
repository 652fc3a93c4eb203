// The colours of the pages and the colour of each message status, shared by
// both CGI programs so a status looks the same on every page.
#pragma once
#include <cstdint>

constexpr int PAGE_COLOUR_COUNT = 16;
constexpr int STATUS_COLOUR_COUNT = 24;  // message status 0..23

// The state colours of text and values: the red, green, blue and orange
// families, dark enough to stand 4.5:1 on every page background (the
// darkest is the grey #b2b6c2) and on the rows' #cccccc.
inline constexpr char TEXT_RED[] = "#8b0000";
inline constexpr char TEXT_GREEN[] = "#005200";
inline constexpr char TEXT_BLUE[] = "#0000cc";
inline constexpr char TEXT_ORANGE[] = "#6a3a00";

// Colour indexes the code names.
constexpr uint8_t COLOUR_BLACK = 0;
constexpr uint8_t COLOUR_RED = 2;
constexpr uint8_t COLOUR_GREEN = 3;
constexpr uint8_t COLOUR_BLUE = 4;
constexpr uint8_t COLOUR_ORANGE = 5;
constexpr uint8_t COLOUR_GREY = 7;

// "#rrggbb" of a colour index; black for an index past the table.
const char* Page_Colour(unsigned index);

// Colour index of a message status; black for a status past the map.
uint8_t Status_Colour_Index(unsigned status);
