// The stamps of the configuration pages' forms: which fields hold values
// that change without a post of the page, and the refusal of a post whose
// page printed settings that have changed since.
#include <cstdint>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/config/access_pages.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"

namespace {

struct FieldRange {
  uint16_t first, last;
};

// Values the unit holds or reports, sent on as set requests or stored in
// place for the bus daemon (set points, switches, door requests, the unit's
// name, the cooling devices' settings, a power strip's limits, which come
// back from the strip after each change, its old ones first), the switch
// state the page showed, and the device choice every user's pages share. A
// unit that takes a set point late, or an alarm that switches an output,
// must not make every page that shows it stale.
constexpr FieldRange LIVE_FIELDS[] = {
    {20, 20},   {34, 34},   {36, 36},   {FIELD_SHOWN_SWITCH, FIELD_SHOWN_SWITCH}, {80, 91},   {100, 101},
    {103, 103}, {110, 110}, {112, 112}, {114, 114},  {120, 121}, {150, 157}, {160, 166}, {2302, 2348},
};

// A fan-control unit's switching threshold is the warning limit of its first
// sensor: the daemon keeps it within the unit's own range and takes a value
// changed at the unit, so it changes after a post without another one.
constexpr long FIELD_WARNING_LIMIT = 24;

bool Fan_Threshold_Live(const char* name) {
  return Form_Field_Number(name) == FIELD_WARNING_LIMIT || Config_Field_Live(name);
}

void Refuse_Typed(const char* name, const char* value, bool) {
  const long n = Form_Field_Number(name);
  const unsigned field = n >= 0 ? static_cast<unsigned>(n) : Condition_Field_Number(name);
  if (field != 0) Refuse_Field(field, REFUSED_CHANGED, value);
}

}  // namespace

bool Config_Field_Live(const char* name) {
  const long n = Form_Field_Number(name);
  for (const FieldRange& r : LIVE_FIELDS) {
    if (n >= r.first && n <= r.last) return true;
  }
  return false;
}

FieldLive Config_Page_Live(unsigned unit, unsigned sub) {
  const bool threshold = unit < UNIT_COUNT && sub == 0 && cgi_image.unit_config[unit].unit_type == UNIT_TYPE_FAN_CONTROL;
  return threshold ? Fan_Threshold_Live : Config_Field_Live;
}

bool Config_Refuse_Stale_Post(void (*print)(unsigned, unsigned), unsigned unit, unsigned sub) {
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
  if (Stamp_Judge() != STAMP_STALE) return false;
  page_notice = Get_Text(TEXT_POST_STALE);
  Stamp_Each_Typed(Refuse_Typed);
  return true;
}
