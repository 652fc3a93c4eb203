/*
 * Fills the placeholders every status template uses: general codes for the request's identity,
 * styles, units of measure and the clear button, and unit codes for overview rows, sensor and
 * message slots, fans and doors. Place_General and Place_Unit each return false for a code they do
 * not handle, so the template engine can pass it to the next handler in the chain. Row colours and
 * texts come from Row_Look, which checks the unit state table first and then the summary table.
 * All values are read from cgi_image, and rights_level, set by Page_Render before printing,
 * decides whether a row shows any state.
 */
#include "web/status/status_place.h"

#include <cstdio>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/common/web_rights.h"
#include "web/status/status_format.h"
#include "web/status/status_request.h"

namespace {

constexpr char CONFIG_PICTURE[] = "b_config.gif";
constexpr char ALARM_PICTURE[] = "b_alarm.gif";

// The neutral row: grey background, no picture, and text number 0, which Place_Row prints as
// "&nbsp;".
const RowLook ROW_DEFAULT = {"#cccccc", nullptr, 0};

// Overview rows of a bus unit that has a type, by its unit state first, then
// by its summary (any other summary is an alarm).
struct RowCase {
  uint8_t value;
  RowLook look;
};
// Checked before by_summary, so a unit in states 5 or 7 shows the configuration picture with text
// 1014 whatever its summary holds.
const RowCase by_unit_state[] = {
    {2, {nullptr, CONFIG_PICTURE, 206}},  {5, {nullptr, CONFIG_PICTURE, 1014}}, {7, {nullptr, CONFIG_PICTURE, 1014}},
    {8, {nullptr, CONFIG_PICTURE, 207}},  {9, {nullptr, CONFIG_PICTURE, 208}},
};
const RowCase by_summary[] = {
    {1, {"#009900", nullptr, 202}}, {2, {"#ff9900", nullptr, 203}}, {7, {nullptr, CONFIG_PICTURE, 204}},
};
const RowLook ROW_ALARM = {nullptr, ALARM_PICTURE, 201};
const RowLook ROW_CHANGED = {nullptr, CONFIG_PICTURE, 205};  // a unit that went away or changed
const RowLook ROW_SUPPLY_LOST = {nullptr, CONFIG_PICTURE, 1014};
const RowLook ROW_SUPPLY_OK = {"#009900", nullptr, 202};

// Linear search that returns a pointer into the static table at the first match, or nullptr so the
// caller can fall through to the next table or the alarm look.
const RowLook* Find(const RowCase* cases, int count, unsigned value) {
  for (int i = 0; i < count; i++) {
    if (cases[i].value == value) return &cases[i].look;
  }
  return nullptr;
}

// Only bus units have message and sensor slots; a slot index at or beyond UNIT_SENSORS produces no
// output instead of reading past the arrays.
bool Slot_Valid(unsigned unit, unsigned slot) { return Unit_Is_Bus(unit) && slot < UNIT_SENSORS; }

unsigned Message_Status(unsigned unit, unsigned slot) { return cgi_image.unit_status[unit].message_status[slot]; }

void Place_Slot_Name(PageLine& line, unsigned unit, unsigned slot) {
  const char* name = cgi_image.unit_config[unit].message_text[slot];
  Place_Data(line, name, CONFIG_TEXT_SIZE);
}

void Place_Status_Text(PageLine& line, unsigned status) { Place_Text(line, Get_Text(TEXT_MESSAGE_STATE + static_cast<int>(status))); }

// The fan codes 1600..1617 of a cooling unit: fitted bits 8..13, failed bits 0..5.
void Place_Fan(PageLine& line, unsigned code, unsigned unit) {
  // The 18 codes form three groups of six (picture, colour, text), one code per fan. For example,
  // code 1609 gives fan 3 in the colour group, with fitted bit 11 and failed bit 3.
  unsigned fan = (code - 1600) % 6;
  uint32_t word = static_cast<uint32_t>(cgi_image.unit_status[unit].sensor_value[2]);
  // The fitted bit is tested first, so a fan that is not fitted always shows grey even when its
  // failed bit is set. The index then selects from the three parallel tables below.
  int look = !(word & (1u << (8 + fan))) ? 0 : (word & (1u << fan)) ? 1 : 2;  // not fitted, failed, running
  static const char* const pictures[] = {"fan_b", "fan_a", "fan_g"};
  static const uint8_t colours[] = {COLOUR_GREY, COLOUR_RED, COLOUR_GREEN};
  static const int texts[] = {1062, 201, 692};
  if (code < 1606) {
    Place_Text(line, pictures[look]);
  } else if (code < 1612) {
    Place_Text(line, Page_Colour(colours[look]));
  } else {
    Place_Text(line, Get_Text(texts[look]));
  }
}

// The door codes 1700..1719 of an access unit: slots 0 and 2 are the doors,
// 1 and 3 their locks.
void Place_Door(PageLine& line, unsigned code, unsigned unit) {
  // Codes 1700..1703 are fixed captions and do not depend on the unit.
  if (code == 1700 || code == 1702) {
    Place_Text(line, Get_Text(695));
    return;
  }
  if (code == 1701 || code == 1703) {
    Place_Text(line, Get_Text(66));
    return;
  }
  if (code >= 1708 && code <= 1711) {
    Place_Text(line, Page_Colour(Status_Colour_Index(Message_Status(unit, code - 1708))));
    return;
  }
  // The remaining codes come in groups of four: 1704..1707 names, 1712..1715 state texts,
  // 1716..1719 pictures. Bit 1 of the offset picks door slot 0 or 2, and bit 0 picks the door or
  // its lock. For example, code 1719 gives base 1716, d 2 and second true: the lock picture,
  // chosen by door slot 2's status.
  unsigned base = code < 1708 ? 1704 : code < 1716 ? 1712 : 1716;
  unsigned d = (code - base) & 2;
  bool second = (code - base) & 1;
  unsigned status = Message_Status(unit, d);
  // The door's own slot decides "off" for both the door and its lock, so a lock is hidden whenever
  // its door slot is off.
  bool off = status == MSG_STATUS_OFF;
  switch (base) {
    case 1704:
      if (off) {
        Place_Text(line, Get_Text(second ? 209 : 301));
      } else {
        Place_Slot_Name(line, unit, d + (second ? 1 : 0));
      }
      break;
    case 1712:
      if (off) {
        Place_Text(line, "&nbsp;");
      } else {
        // The lock text uses the lock's own slot d + 1, while the "off" test used the door slot.
        Place_Status_Text(line, second ? Message_Status(unit, d + 1) : status);
      }
      break;
    default:
      if (!second) {
        Place_Text(line, status == 1 ? "rackn" : status == 11 ? "racko" : "rackc");
      } else {
        Place_Text(line, status == 1 ? "lockn" : status == 13 ? "lockg" : (status == 11 || status == 12) ? "locko" : "lockr");
      }
  }
}

void Place_Sensor(PageLine& line, unsigned code, unsigned unit, unsigned slot) {
  SensorLook look;
  // Sensor_Format fills the whole look for each code; the switch then places one field. Code 1212,
  // the slot name, is handled by the caller.
  Sensor_Format(unit, slot, &look);
  switch (code) {
    case 1211: Place_Text(line, look.label); break;
    case 1213: Place_Format(line, "%s%s", look.cooling_device ? "wem_" : "sts_", look.class_word); break;
    case 1214: Place_Text(line, Page_Colour(look.colour)); break;
    case 1215: Place_Text(line, look.value); break;
    case 1216: Place_Text(line, look.unit_text); break;
    default: break;
  }
}

// Codes 1217..1220: the per-slot state and level bytes of a slot.
void Place_Slot_State(PageLine& line, unsigned code, unsigned unit, unsigned slot) {
  const UnitStatus& status = cgi_image.unit_status[unit];
  unsigned type = cgi_image.unit_config[unit].sensor_type[slot];
  unsigned state = status.sensor_bus_state[slot];
  // Only the low four bits are the level. Code 1220 prints it as a percentage with integer
  // division: 15 gives 100 %, 8 gives 53 %.
  unsigned level = status.sensor_bus_flag[slot] & 15;
  switch (code) {
    case 1217: Place_Text(line, type == 110 ? "#000000" : state > 6 ? TEXT_GREEN : TEXT_ORANGE); break;
    case 1218:
      Place_Text(line, (type == 110 || type == 108) ? "--" : Get_Text(state > 6 ? 692 : 691));
      break;
    case 1219:
      // This colour compares the whole flag byte, not the masked level.
      Place_Text(line, status.sensor_bus_flag[slot] > 11 ? TEXT_GREEN : status.sensor_bus_flag[slot] >= 8 ? TEXT_ORANGE : TEXT_RED);
      break;
    default: Place_Format(line, "%d %%", static_cast<int>(level * 100 / 15)); break;
  }
}

void Place_Row(PageLine& line, unsigned code, unsigned unit) {
  // Code 1205 places the state text. For the style code, a picture takes precedence over a colour,
  // so each RowLook needs one of the two set.
  RowLook look = Row_Look(unit);
  if (code == 1205) {
    Place_Text(line, look.text ? Get_Text(look.text) : "&nbsp;");
  } else if (look.picture) {
    Place_Format(line, "background-image: url(images/%s);", look.picture);
  } else {
    Place_Format(line, "background-color:%s;", look.colour);
  }
}

}  // namespace

// Any unit that is not a bus unit is treated as a supply unit: the parity of its offset from
// SUPPLY_UNIT_FIRST picks supply 0 or 1.
RowLook Row_Look(unsigned unit) {
  if (Unit_Is_Bus(unit)) {
    const UnitStatus& status = cgi_image.unit_status[unit];
    // An untyped bus unit only shows whether it changed, and this check comes before the rights
    // test.
    if (cgi_image.unit_config[unit].unit_type == UNIT_TYPE_NONE) {
      return status.unit_state == UNIT_STATE_CHANGED ? ROW_CHANGED : ROW_DEFAULT;
    }
    // Without view rights a typed unit shows the neutral row, so no state is revealed.
    if (!rights_level) return ROW_DEFAULT;
    const RowLook* look = Find(by_unit_state, sizeof by_unit_state / sizeof by_unit_state[0], status.unit_state);
    if (!look) look = Find(by_summary, sizeof by_summary / sizeof by_summary[0], status.summary);
    return look ? *look : ROW_ALARM;
  }
  unsigned p = (unit - SUPPLY_UNIT_FIRST) & 1;
  uint8_t state = cgi_image.system_state.supply_state[p];
  // Only when supply_monitoring is 2 does the row reflect the supply's state; otherwise only a
  // change is marked.
  if (cgi_image.general_settings.supply_monitoring[p] == 2) {
    if (!rights_level) return ROW_DEFAULT;
    if (state == UNIT_STATE_LOST) return ROW_SUPPLY_LOST;
    return Supply_Has_Alarm(p) ? ROW_ALARM : ROW_SUPPLY_OK;
  }
  return state == UNIT_STATE_CHANGED ? ROW_CHANGED : ROW_DEFAULT;
}

bool Place_General(PageLine& line, unsigned code, unsigned unit, unsigned index) {
  const GeneralSettings& settings = cgi_image.general_settings;
  switch (code) {
    case 400: break;
    case 402: Place_Format(line, "%.2u", static_cast<unsigned>(request_user_slot)); break;
    case 403: Place_Format(line, "%.10u", request_session); break;
    // Query fields are one-based and two digits wide: unit 4 prints "05", matching the addresses
    // built in the navigation and redirect code.
    case 407: Place_Format(line, "%.2u", (unit + 1) & 0xFFu); break;
    case 408: Place_Format(line, "%.2u", (index + 1) & 0xFFu); break;
    case 900: case 901: case 902: case 903: {
      char style[STYLE_ROOM];
      // Codes 900..903 select background styles 1..4.
      Background_Style(style, sizeof style, code - 899);
      Place_Text(line, style);
      break;
    }
    case 1099: Place_Text(line, settings.temperature_unit == 1 ? "&deg;F" : "&deg;C"); break;
    case 1200: Place_Format(line, "%u", (unit + 1) & 0xFFu); break;
    case 1206: {
      // User slot 1 maps to bit 0. This is the same bit that Toggle_Layout flips on page 169.
      unsigned bit = (request_user_slot - 1u) & 31;
      Place_Text(line, (cgi_image.user_table.view_options[0] >> bit) & 1 ? "ilist" : "ilist2");
      break;
    }
    case 1297: case 1299:
      // The button appears only in full web mode and for the administrator session.
      if (settings.web_mode == WEB_MODE_FULL && request_user_slot == SESSION_ADMIN) {
        Place_Format(line, "<input type=submit name=\"clear\" value=\"%s\" title=\"%s\">", Get_Text(1181), Get_Text(661));
      }
      break;
    case 1298:
      // Prints the unit page number, STS_PAGE_UNIT_BASE plus the unit type.
      if (Unit_Is_Bus(unit)) Place_Format(line, "%.2u", 108u + cgi_image.unit_config[unit].unit_type);
      break;
    // Returning false hands the code to the next handler in the chain.
    default: return false;
  }
  return true;
}

bool Place_Unit(PageLine& line, unsigned code, unsigned unit, unsigned index) {
  bool bus = Unit_Is_Bus(unit);
  bool supply = !bus && Unit_Is_Known(unit);
  // Computed for every unit but used only in the supply branches.
  unsigned p = (unit - SUPPLY_UNIT_FIRST) & 1;
  const GeneralSettings& settings = cgi_image.general_settings;
  if (code == 1201) {
    if (!rights_level) {
      Place_Text(line, Get_Text(TEXT_NO_VIEW));
    } else if (bus) {
      Place_Text(line, Get_Text(TEXT_UNIT_TYPE + cgi_image.unit_config[unit].unit_type));
    } else if (supply) {
      Place_Text(line, settings.supply_monitoring[p] == 2 ? "QA4100.310" : Get_Text(TEXT_SUPPLY_NOT_FITTED));
    }
  } else if (code == 1202) {
    unsigned type = bus ? cgi_image.unit_config[unit].unit_type : 0;
    // Untyped units print no page number. A supply unit links to page 180, the supply page.
    if (bus && type > UNIT_TYPE_NONE) Place_Format(line, "%.3u", 108 + type);
    if (supply) Place_Format(line, "%.3u", 180u);
  } else if (code == 1203) {
    if (bus) Place_Field_Text(line, cgi_image.unit_status[unit].name, sizeof cgi_image.unit_status[unit].name);
    if (supply) Place_Data(line, settings.supply_name[p], sizeof settings.supply_name[p]);
  } else if (code == 1204 || code == 1205) {
    if (bus || supply) Place_Row(line, code, unit);
  } else if (code == 1210) {
    Place_Format(line, "%u", (index + 1) & 0xFFu);
  } else if (code >= 1211 && code <= 1216) {
    // For an invalid slot the code is still taken as handled and nothing is placed, so later
    // handlers never see it.
    if (!Slot_Valid(unit, index)) return true;
    if (code == 1212) {
      Place_Slot_Name(line, unit, index);
    } else {
      Place_Sensor(line, code, unit, index);
    }
  } else if (code >= 1217 && code <= 1220) {
    if (Slot_Valid(unit, index)) Place_Slot_State(line, code, unit, index);
  } else if (code >= 1600 && code <= 1617) {
    if (bus) Place_Fan(line, code, unit);
  } else if (code >= 1650 && code <= 1652) {
    if (!Slot_Valid(unit, index)) return true;
    unsigned status = Message_Status(unit, index);
    if (code == 1650) Place_Slot_Name(line, unit, index);
    if (code == 1651) Place_Text(line, Page_Colour(Status_Colour_Index(status)));
    if (code == 1652) Place_Status_Text(line, status);
  } else if (code >= 1700 && code <= 1719) {
    if (bus) Place_Door(line, code, unit);
  } else {
    return false;
  }
  // Every branch above consumes its code, even when it places nothing.
  return true;
}
