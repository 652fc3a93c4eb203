// What a status request asks for: the query's fields, whether its unit may
// be named on its page, and the action and page its page number stands for.
#pragma once
#include <cstdint>

#include "web/common/cgi_image.h"

struct StatusQuery {
  unsigned page;        // 0..999
  unsigned unit;        // 0..3 bus units, 4 and 5 the supply units, 255 none
  unsigned sub_selection;
  unsigned index;       // query index - 1, as a byte
  uint8_t user_slot;
  uint32_t session;
};

// The query's five digit fields (page, unit field, index, user slot, session) cut into a request.
StatusQuery Status_Cut_Query(const uint64_t* fields);

// The regions a request for page reads from its images: those of the page
// and of every page it may show instead.
RegionSet Status_Page_Reads(unsigned page);

// Units 0..3 on every page; the supply units 4 and 5 only on the overview and supply pages.
bool Status_Unit_Allowed(unsigned page, unsigned unit);

// Acts on the page (clear requests, LED request, rack form) and prints the page.
void Status_Dispatch(unsigned page, unsigned unit, unsigned index);

// One request of the program on the attached segment: the argument's checks,
// the snapshot, the session check, the page and the write-back. The exit
// status: 1 for a missing or malformed argument, else 0.
int Status_Serve(int argc, char** argv);
