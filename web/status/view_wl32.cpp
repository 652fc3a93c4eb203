// The wireless unit with 32 sensors: its page in one column or, by the
// user's layout bit, in two; the grid of sensor links, a sensor's warning and
// alarm rows, its five values, and the cooling-device page (2300..2380).
#include <cstdio>

#include "common/ext_unit_data.h"
#include "common/segment.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_table.h"
#include "common/xml_text.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/tab_classes.h"
#include "web/common/web_rights.h"
#include "web/status/status_later.h"
#include "web/status/status_request.h"
#include "web/status/view_common.h"

namespace {

constexpr unsigned WL32_SENSORS = 32;
constexpr unsigned WL32_ROWS_HORIZONTAL = 16;

// Clamps the unit's reported sensor count to 32, so a larger value from the status image cannot
// index past the 32-entry sensor arrays.
unsigned Sensor_Count(unsigned unit) {
  unsigned n = cgi_image.unit_status[unit].sensor_count;
  return n > WL32_SENSORS ? WL32_SENSORS : n;
}

// Each user slot owns one bit of view_options[0], taken as (slot - 1) & 31; for example, slot 3
// reads bit 2. An invalid slot always gets the one-column layout.
bool Horizontal() {
  return User_Slot_Valid(request_user_slot) &&
         ((cgi_image.user_table.view_options[0] >> ((request_user_slot - 1u) & 31)) & 1);
}

// Picks the cell template from the sensor type; any type not listed here gets nrvwl32u5.html.
const char* Cell_Template(unsigned unit, unsigned sensor) {
  switch (cgi_image.unit_config[unit].sensor_type[sensor]) {
    case 100: case 101: case 102: case 106: return "nrvwl32u3.html";
    case 103: case 104: case 105: case 110: case 111: return "nrvwl32u4.html";
    case SENSOR_TYPE_WL_COOLING_DEVICE: return "nrvwl32u3_wem.html";
    default: return "nrvwl32u5.html";
  }
}

const char* Unit_Word() { return cgi_image.general_settings.temperature_unit == 1 ? "&deg;F" : "&deg;C"; }

// The order in which the warning and alarm bits are listed.
const uint8_t warning_order[] = {13, 10, 3, 11, 12, 1, 6, 4, 5, 8, 9, 7, 20, 19, 21, 23, 22, 2, 18, 17};
// Entries are 1-based bit numbers in display order; this list differs from warning_order only by
// the added 30.
const uint8_t alarm_order[] = {13, 10, 3, 11, 12, 1, 6, 4, 5, 8, 9, 7, 20, 19, 21, 23, 22, 2, 18, 30, 17};
const uint8_t second_order[] = {3, 4, 6, 5, 7};

// count is a byte size, which equals the entry count because entries are uint8_t. mask keeps only
// this group's bits of the chosen status word, and text_base plus the bit number selects the row's
// text.
struct RowGroup {
  const uint8_t* order;
  unsigned count;
  bool second_word;
  uint32_t mask;
  const char* colour;
  int text_base;
};

// The first two groups test status word 1 and the third tests word 2. For example, bit 13 passes
// mask 0x1C14 (bit 12 counted from zero) and prints text 2712 in orange.
const RowGroup row_groups[] = {
    {warning_order, sizeof warning_order, false, 0x1C14, "#ff9900", 2699},
    {alarm_order, sizeof alarm_order, false, 0x207F03EB, "#ff0000", 2699},
    {second_order, sizeof second_order, true, 0x7C, "#ff0000", 2731},
};

void Print_Alarm_Rows(unsigned unit, unsigned sensor) {
  const ExtUnitData& ext = shared_segment->ext_unit_data[unit];
  uint32_t words[2] = {Shm_Get_Word(&ext.status_word1[sensor]), Shm_Get_Word(&ext.status_word2[sensor])};
  for (const RowGroup& g : row_groups) {
    uint32_t bits = words[g.second_word] & g.mask;
    // bits never changes inside the loop, so the test only skips a group whose masked word is
    // zero.
    for (unsigned k = 0; bits && k < g.count; k++) {
      unsigned x = g.order[k];
      // The order values count from 1, hence the shift by x - 1.
      if ((bits >> (x - 1)) & 1) {
        printf("<tr style=\"height:25px; background-color:%s\"><td class=\"bb14c_wl32_alarm\" colspan=\"4\">%s</td></tr>\n",
               g.colour, Get_Text(g.text_base + static_cast<int>(x)));
      }
    }
  }
}

void Print_Cell(unsigned page, unsigned unit, unsigned sensor, bool right) {
  printf("<td class=\"bb12c_wl32%s\">\n", right ? " WL_HORIZONTAL" : "");
  Print_Template(page, unit, sensor, Cell_Template(unit, sensor));
}

}  // namespace

// Prints a tenths value with one decimal. The negative branch negates quotient and remainder
// separately, so -15 prints "- 1.5" and -5 prints "- 0.5", even though -5 / 10 is 0.
void Format_Tenths(char* text, size_t room, int32_t v, const char* unit_word) {
  if (v >= 0) {
    snprintf(text, room, "%d.%d %s", static_cast<int>(v / 10), static_cast<int>(v % 10), unit_word);
  } else {
    snprintf(text, room, "- %d.%d %s", static_cast<int>(-(v / 10)), static_cast<int>(-(v % 10)), unit_word);
  }
}

// Prints all 32 sensor links as two rows of 16. Each query is the code (131 for a cooling device,
// 47 otherwise), then 2-digit unit+1 and sensor+1, the 2-digit slot, and the 10-digit session.
// Unit 0, sensor 4 gives "...0105...".
void Print_Wl32_Grid(unsigned unit, unsigned selected) {
  printf("<table width=\"480\" cellpadding=\"0\" class=\"grid\" id=\"grid\">\n<colgroup><col span=\"16\" width=\"30\"></colgroup>\n"
         "<tr style=\"height:10px\"><td colspan=\"16\"></td></tr>\n<tr class=\"item\">\n");
  const UnitConfig& config = cgi_image.unit_config[unit];
  for (unsigned i = 0; i < WL32_SENSORS; i++) {
    if (i == 16) printf("</tr>\n<tr class=\"item\">\n");
    bool device = config.sensor_type[i] == SENSOR_TYPE_WL_COOLING_DEVICE;
    char name[PLACE_TEXT_MAX + 1];
    Xml_Escape(name, sizeof name, config.message_text[i], CONFIG_TEXT_SIZE);
    printf("<td %s><a href=\"%s?%s%.2u%.2u%.2u%.10u\" title=\"%s\">%u</a></td>\n",
           Tab_Class(i == selected ? TAB_ACTIVE : TAB_NACTIVE, View_Status(unit, i)),
           device ? "nrvstatus.cgi" : "nrvget.cgi", device ? "131" : "47", unit + 1, i + 1,
           static_cast<unsigned>(request_user_slot), request_session, name, i + 1);
  }
  printf("</tr>\n</table>\n");
}

// Non-bus units print nothing. In two columns, row r pairs sensor r with sensor r+16; with 20
// sensors, rows 0..3 get a right cell and rows 4..15 get an empty one.
void Show_Wl32_Page(unsigned page, unsigned unit) {
  if (!Unit_Is_Bus(unit)) return;
  // Resets the CGI slot's page_state byte before any output.
  Shm_Put_Byte(&shared_segment->client_slots[SLOT_CGI].page_state, 0);
  bool horizontal = Horizontal();
  unsigned n = Sensor_Count(unit);
  unsigned rows = horizontal ? (n < WL32_ROWS_HORIZONTAL ? n : WL32_ROWS_HORIZONTAL) : n;
  Print_Template(page, unit, 0, horizontal ? "nrvwl32u1_horizontal.html" : "nrvwl32u1.html");
  for (unsigned r = 0; r < rows; r++) {
    printf("<tr>\n");
    Print_Cell(page, unit, r, false);
    if (horizontal) {
      if (r + WL32_ROWS_HORIZONTAL < n) {
        Print_Cell(page, unit, r + WL32_ROWS_HORIZONTAL, true);
      } else {
        printf("<td class=\"bb12c_wl32 WL_HORIZONTAL\"></td>\n");
      }
    }
    printf("</tr>\n");
  }
  Print_Template(page, unit, 0, horizontal ? "nrvwl32u2_horizontal.html" : "nrvwl32u2.html");
}

void Show_Wl32_Devices(unsigned, unsigned unit, unsigned sensor) {
  // The rights level is set before the template is printed, so the level stays in place while the
  // template's placeholders are expanded.
  rights_level = static_cast<uint8_t>(View_Operate_Level(unit));
  Print_Template(0, unit, sensor, "nrvwl32_wem_devices.html");
}

// Returns false for codes this view does not own (outside 2300..2380, or 2302..2310, or
// 2319..2359). Owned codes return true even when nothing is placed, as for a non-bus unit or an
// out-of-range sensor.
bool Place_Wl32(PageLine& line, unsigned code, unsigned unit, unsigned i) {
  if (code < 2300 || code > 2380) return false;
  bool known = code <= 2301 || (code >= 2311 && code <= 2318) || code >= 2360;
  if (!known) return false;
  if (!Unit_Is_Bus(unit)) return true;
  bool sensor_ok = i < WL32_SENSORS;
  const ExtUnitData& ext = shared_segment->ext_unit_data[unit];
  if (code >= 2314 && code <= 2318) {
    if (!sensor_ok) return true;
    // Codes 2314..2318 map in turn to reg27, reg26, reg25, reg24 and second_value.
    const int32_t* arrays[] = {ext.reg27, ext.reg26, ext.reg25, ext.reg24, ext.second_value};
    char text[64];
    Format_Tenths(text, sizeof text, Shm_Get_Int(&arrays[code - 2314][i]), Unit_Word());
    Place_Text(line, text);
    return true;
  }
  if (code >= 2360 && code <= 2369) {
    // Only the entry whose offset equals sub_selection gets the darker colour.
    Place_Text(line, code - 2360 == sub_selection ? "#666666" : "#ffffff");
    return true;
  }
  if (code >= 2370 && code <= 2379) {
    if (!sensor_ok) return true;
    unsigned s = View_Status(unit, i);
    // Codes above 2370 always show wem_b. Code 2370 shows wem_a for status 3 or 5, wem_w for 6,
    // and wem_g otherwise.
    const char* picture = code > 2370 ? "wem_b" : (s == 3 || s == 5) ? "wem_a" : s == 6 ? "wem_w" : "wem_g";
    Place_Format(line, "<img src=\"images/%s.gif\" alt=\"\" border=\"0\">", picture);
    return true;
  }
  switch (code) {
    case 2300: Place_Format(line, "%.5u", cgi_image.unit_config[unit].serial); break;
    case 2301: {
      unsigned v = cgi_image.unit_config[unit].version;
      // The high nibble is the major version and the low nibble the minor, so 0x23 gives "V2.3".
      Place_Format(line, "V%.1u.%.1u", v >> 4, v & 15);
      break;
    }
    case 2311:
      // The grid is written straight to stdout, and the line itself only gets a space.
      Print_Wl32_Grid(unit, i);
      Place_Text(line, " ");
      break;
    case 2312: Place_Field_Text(line, cgi_image.unit_status[unit].name, sizeof cgi_image.unit_status[unit].name); break;
    case 2313:
      if (sensor_ok) Print_Alarm_Rows(unit, i);
      Place_Text(line, " ");
      break;
    case 2380: {
      static const char* const names[] = {"Master", "Slave 1", "Slave 2", "Slave 3"};
      // A sub_selection above 3 places nothing.
      if (sub_selection <= 3) Place_Text(line, names[sub_selection]);
      break;
    }
    default: break;
  }
  return true;
}
