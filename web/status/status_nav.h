// The navigation line of every status page and the refresh of the pages that
// keep themselves current. Both are placeholders the templates include once:
//   $1290$  the navigation line, printed ahead of its template line: the
//           overview, the configuration pages the user's rights open, and
//           the sign-out, in words of the language texts;
//   $1291$  in the head: what keeps the page live: on every page, the
//           script that asks again for a page brought back from the
//           browser's back/forward cache; on the overview, a unit page or
//           the supply page, a refresh after 10 s to its automatic page
//           (which leaves the session's time alone) that replaces the page
//           in the browser's history.
#pragma once
#include "web/status/status_template.h"

constexpr unsigned PLACE_NAV_LINE = 1290;
constexpr unsigned PLACE_NAV_REFRESH = 1291;
constexpr unsigned NAV_REFRESH_SECONDS = 10;

// The page being printed, as Page_Render shows it (the supply page prints
// its templates for unit 0; the wireless cooling-device list for page 0).
void Nav_Set_Page(unsigned page, unsigned unit, unsigned index);

// The automatic page that keeps page current; 0 for a page that does not
// refresh itself.
unsigned Nav_Auto_Page(unsigned page);

// The handler of the two codes, in the chain of the template engine.
bool Place_Navigation(PageLine& line, unsigned code, unsigned unit, unsigned index);
