// The stamps of the configuration pages' forms: how their values print, and
// the refusal of a post whose page printed settings that have changed since.
#include <cstdint>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/config/access_pages.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"

namespace {

// A field of the post's page by its name: "pN", or a condition's select.
unsigned Posted_Field(const char* name, bool) {
  const long n = Form_Field_Number(name);
  return n >= 0 ? static_cast<unsigned>(n) : Condition_Field_Number(name);
}

}  // namespace

uint32_t Config_Print_Context() { return Fahrenheit_Set() ? 1 : 0; }

bool Config_Refuse_Stale_Post(void (*print)(unsigned, unsigned), unsigned unit, unsigned sub,
                              bool (*stands)(const char* name, const char* posted, const char* now)) {
  // A post without a stamp is a script's: judged field by field.
  if (!Stamp_Posted()) return false;
  if (print) {
    // The page printed nowhere leaves the request's state as the post needs it.
    const uint8_t item = current_item, door = door_select, shown = posted_switch_state;
    const bool printed = page_printed;
    if (Begin_Field_Capture()) {
      print(unit, sub);
      End_Field_Capture();
    }
    current_item = item, door_select = door, posted_switch_state = shown, page_printed = printed;
  }
  switch (Stamp_Judge()) {
    case STAMP_NONE:
    case STAMP_CURRENT: return false;
    case STAMP_UNJUDGED:
      // No page to hold it against: nothing of it is taken.
      page_notice = Get_Text(TEXT_POST_UNJUDGED);
      return true;
    case STAMP_STALE: break;
  }
  // The same post again (a reload of its answer): what it typed stands.
  if (!Stamp_Typed_Differs_Now(Posted_Field, stands)) {
    page_notice = Get_Text(TEXT_POST_STANDS);
    return true;
  }
  Config_Refuse_Typed();
  return true;
}

void Config_Refuse_Typed() {
  page_notice = Get_Text(TEXT_POST_STALE);
  Refuse_Typed_Fields(Posted_Field);
}
