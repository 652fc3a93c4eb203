// Printing one status page: header, rights, and the page by its number
// (overview, unit bodies, redirects, information page).
#pragma once
#include <cstdint>

// Status page numbers.
enum StatusPage : uint16_t {
  STS_PAGE_OVERVIEW = 100,           // 101 refreshing, 102 with a clear request
  STS_PAGE_UNIT_BASE = 108,          // + unit type
  STS_PAGE_LAYOUT_TOGGLE = 169,
  STS_PAGE_REDIRECT_HOME = 177,
  STS_PAGE_SUPPLY = 180,             // 181 refreshing, 182 with a clear request
  STS_PAGE_UNIT_AUTO_BASE = 198,     // + unit type, refreshing
  STS_PAGE_UNIT_CLEAR_BASE = 248,    // + unit type, with a clear request
  STS_PAGE_LED = 263,
};

// Prints the whole page, header included.
void Page_Render(unsigned page, unsigned unit, unsigned index, unsigned vam_flag);

// The information page (no header) with language text number text.
void Print_Info_Page(int text);
