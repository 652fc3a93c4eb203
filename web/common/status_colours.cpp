/*
 * Two fixed tables with bounds-checked readers: a colour index gives its "#rrggbb" text, and a
 * message status gives a colour index.
 */
#include "web/common/status_colours.h"

namespace {

const char* const page_colours[PAGE_COLOUR_COUNT] = {
    "#000000", "#ffffff", TEXT_RED, TEXT_GREEN, TEXT_BLUE, TEXT_ORANGE, "#cccccc", "#999999",
    "#ffff00", "#ccccff", "#000000", "#000000", "#000000", TEXT_ORANGE, "#8a0050", "#003f7a",
};

// Each entry is an index into page_colours; status 10, for one, gives 4, which is TEXT_BLUE.
const uint8_t status_colours[STATUS_COLOUR_COUNT] = {
    2, 0, 2, 2, 3, 2, 5, 2, 2, 0, 4, 5, 5, 3, 4, 4, 4, 4, 4, 2, 0, 0, 5, 0,
};

}  // namespace

const char* Page_Colour(unsigned index) { return index < PAGE_COLOUR_COUNT ? page_colours[index] : page_colours[0]; }

uint8_t Status_Colour_Index(unsigned status) {
  return status < STATUS_COLOUR_COUNT ? status_colours[status] : COLOUR_BLACK;
}
