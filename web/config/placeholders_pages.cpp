// Stand-ins until the access, combination and logic pages land: their pages
// are the error page, their posts apply nothing.
#include "web/common/cgi_pages.h"
#include "common/text_table.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"

namespace {
void Not_Yet(int page) {
  Print_Error_Page(Get_Text(17), page);
  page_printed = true;
}
}  // namespace

void Print_Access_Page(unsigned, unsigned) { Not_Yet(48); }
void Print_Combination_Page(unsigned, unsigned) { Not_Yet(49); }
void Print_Logic_Page(unsigned, unsigned) { Not_Yet(51); }
void Apply_Access_Post(unsigned) {}
void Apply_Combination_Post(unsigned) {}
void Apply_Logic_Post(unsigned, unsigned) {}
