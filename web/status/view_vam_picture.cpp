// Page 170 of a rack: the picture of the devices in their height units, or
// the list of tags, both from a row map of the rack's thirds of a height unit.
#include <cstdio>
#include <cstring>

#include "common/segment.h"
#include "common/shm.h"
#include "common/text_table.h"
#include "common/vam_busy.h"
#include "common/xml_text.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/status/status_later.h"
#include "web/status/view_common.h"
#include "web/status/view_vam.h"

namespace {

// Holds one byte for each entry the row map can take; Map_Rows writes rows below 3*n only,
// clamping a device's last row to that bound.
constexpr unsigned ROW_MAP_SIZE = 181;
// Marks a map entry that no slot claims; Map_Rows fills the whole map with it before each read.
constexpr uint8_t ROW_FREE = 255;

// Filled by Map_Rows and read by the printer that called it. For the picture, the index is a row
// (a third of a height unit) and the value is the slot drawn there; for the tag list, the index is
// the slot and the value is its rack_units.
uint8_t row_map[ROW_MAP_SIZE];

// Classes 1–5 give white, 6–7 pale yellow, 8–11 green, 12–13 blue, 14 grey; class 0 or anything
// above 14 gives amber. Example: class 9 gives "#ccffcc".
const char* Class_Colour(unsigned dev_class) {
  if (dev_class == 0 || dev_class > 14) return "#cc9900";
  if (dev_class <= 5) return "#ffffff";
  if (dev_class <= 7) return "#ffffcc";
  if (dev_class <= 11) return "#ccffcc";
  if (dev_class <= 13) return "#ccccff";
  return "#dddddd";
}

// The escaped name of slot i, for a title attribute.
void Escaped_Name(char* out, size_t room, unsigned unit, unsigned i) {
  Xml_Escape(out, room, cgi_image.unit_config[unit].message_text[i], CONFIG_TEXT_SIZE);
}

// Prints the page head and the header bar. Its two links carry the unit (unit + 1), h + 1 cut to 8
// bits, the user slot and the session. The first goes to page 213, the second to page 176 with the
// given image; unit 0 and h 4 give "?213" then "01", "05".
void Print_Head(unsigned unit, unsigned h, unsigned n, unsigned width, int list_title, const char* picture) {
  unsigned u = unit + 1, slot = request_user_slot;
  printf("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>VAM</title>\n"
         "<link rel=\"stylesheet\" type=\"text/css\" href=\"nrv-lx.css\">\n"
         "<style>#vam00 { background-image:url(images/vam00.gif); }</style>\n</head>\n"
         "<body style=\"background-color:#cccccc\">\n<p class=\"rackhead\" style=\"width:%upx\">"
         "<a href=\"nrvstatus.cgi?213%.2u%.2u%.2u%.10u\" target=\"_parent\" title=\"%s\">%u %s</a> "
         "<a href=\"nrvstatus.cgi?176%.2u%.2u%.2u%.10u\" target=\"_parent\" title=\"%s\">"
         "<img src=\"images/%s\" alt=\"\" border=\"0\"></a></p>\n",
         width, u, (h + 1) & 0xFFu, slot, request_session, Get_Text(1244), n, Get_Text(1194), u, (h + 1) & 0xFFu, slot,
         request_session, Get_Text(list_title), picture);
}

// Reads rows into the row map as a reader of the busy word; false on a time-out.
bool Map_Rows(unsigned unit, unsigned n, bool picture) {
  // The map is global and reused by both pages, so every read starts from all-free.
  memset(row_map, ROW_FREE, sizeof row_map);
  VamUnitData& record = shared_segment->vam_unit_data[unit];
  // The start time is taken before the wait so Vam_Tell_Busy_Wait can report the wait from it.
  const uint32_t began_ms = vam_busy_monotonic.now_ms();
  // If reader access is not granted within VAM_BUSY_WAIT_MS, the caller prints the busy page
  // instead.
  if (!Vam_Busy_Read_Begin(&record.busy_word, VAM_FLAG_READING, VAM_BUSY_WAIT_MS)) {
    Vam_Tell_Busy_Wait(unit, began_ms);
    return false;
  }
  const UnitStatus& status = cgi_image.unit_status[unit];
  const UnitConfig& config = cgi_image.unit_config[unit];
  unsigned rows = 3 * n;
  for (unsigned i = 0; i < n; i++) {
    // Slots with sensor state 1 stay free in both modes.
    if (status.sensor_state[i] == 1) continue;
    if (!picture) {
      row_map[i] = record.rack_units[i];
      continue;
    }
    // Stores a zero rack_units as 1 in the shared record itself, before its use in the comparison
    // below.
    if (record.rack_units[i] == 0) record.rack_units[i] = 1;
    unsigned from = static_cast<uint32_t>(config.scale_low[i]) & 0xFFFF;
    unsigned to = static_cast<uint32_t>(config.scale_high[i]) & 0xFFFF;
    // A slot whose low row is not below its high row covers no rows.
    if (from >= to) continue;
    if (to >= rows) to = rows - 1;  // the map holds the rack's rows only
    for (unsigned r = from; r <= to; r++) {
      // A row goes to the slot with more rack units; on a tie the lower slot keeps it. Example:
      // slot 2 (2 units) holds row 10 and slot 5 (3 units) spans it, so row 10 becomes 5.
      if (row_map[r] == ROW_FREE || record.rack_units[row_map[r]] < record.rack_units[i]) row_map[r] = static_cast<uint8_t>(i);
    }
  }
  Vam_Busy_Read_End(&record.busy_word, VAM_FLAG_READING);
  return true;
}

// Status 4 gives vam01, 2 gives vam06, 5 gives vam03, and every other status gives vam05.
unsigned Vam_Picture_Number(unsigned status) { return status == 4 ? 1 : status == 2 ? 6 : status == 5 ? 3 : 5; }

void Print_Busy_Page() {
  printf("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>VAM</title>\n</head>\n<body>\n"
         "<p class=\"busy\" id=\"busy\">%s</p>\n</body>\n</html>\n",
         Get_Text(1245));
}

}  // namespace

void Print_Rack_Picture(unsigned unit, unsigned h) {
  if (!Unit_Is_Bus(unit)) return;
  unsigned n = cgi_image.unit_status[unit].sensor_count;
  // Units with VAM_HEIGHT_UNITS sensors or more print nothing.
  if (n >= VAM_HEIGHT_UNITS) return;
  if (!Map_Rows(unit, n, true)) {
    Print_Busy_Page();
    return;
  }
  const VamUnitData& record = shared_segment->vam_unit_data[unit];
  Print_Head(unit, h, n, 170, 1242, "ilist.gif");
  // Uses 9px per height unit (three 3px rows) plus the 10px closing row. Example: n = 20 gives
  // 190px.
  printf("<table class=\"rack\" id=\"rack\" width=\"170\" style=\"height:%upx\" cellpadding=\"0\" cellspacing=\"0\">\n",
         n * 9 + 10);
  // Walks from the top row down and merges each run of rows held by one slot into a single table
  // row 3*k px high.
  int r = static_cast<int>(3 * n) - 1;
  while (r >= 0) {
    uint8_t d = row_map[r];
    int k = 1;
    if (d != ROW_FREE) {
      while (r - k >= 0 && row_map[r - k] == d) k++;
    }
    unsigned status = d == ROW_FREE ? 0 : View_Status(unit, d);
    // Free rows are never merged (k stays 1), and slots with status 1 print as blank rows.
    if (d == ROW_FREE || status == 1) {
      for (int j = 0; j < k; j++) printf("<tr style=\"height:3px\"><td></td></tr>\n");
    } else if (k < 3) {
      printf("<tr style=\"height:%dpx\"><td style=\"background-color:%s\"></td></tr>\n", 3 * k,
             Class_Colour(record.dev_class[d]));
    } else {
      char name[PLACE_TEXT_MAX + 1];
      Escaped_Name(name, sizeof name, unit, d);
      // The image is set tag_offset*3 px down, capped at 3k-9. Example: k = 6 and tag_offset 4
      // give min(12, 9) = 9.
      int top = record.tag_offset[d] * 3 < 3 * k - 9 ? record.tag_offset[d] * 3 : 3 * k - 9;
      printf("<tr style=\"height:%dpx\"><td class=\"bord1111\" style=\"background-color:%s; vertical-align:top\">"
             "<a href=\"nrvstatus.cgi?173%.2u%.2u%.2u%.10u\" target=\"_parent\" title=\"%s %u: %s\">"
             "<img src=\"images/vam%.2u.gif\" alt=\"\" border=\"0\" style=\"margin-top:%dpx\"></a></td></tr>\n",
             3 * k, Class_Colour(record.dev_class[d]), unit + 1, d + 1u, static_cast<unsigned>(request_user_slot),
             request_session, Get_Text(1195), d + 1u, name, Vam_Picture_Number(status), top);
    }
    r -= k;
  }
  printf("<tr style=\"height:10px\"><td></td></tr>\n</table>\n</body>\n</html>\n");
}

void Print_Tag_List(unsigned unit, unsigned h) {
  if (!Unit_Is_Bus(unit)) return;
  unsigned n = cgi_image.unit_status[unit].sensor_count;
  if (n >= VAM_HEIGHT_UNITS) return;
  if (!Map_Rows(unit, n, false)) {
    Print_Busy_Page();
    return;
  }
  unsigned count = 0;
  // Sizes the table at 25px for each slot with an entry, including slots skipped below for status
  // 1.
  for (unsigned i = 0; i < n; i++) count += row_map[i] != ROW_FREE;
  UnitStatus& status = cgi_image.unit_status[unit];
  Print_Head(unit, h, n, 270, 1243, "corvo.gif");
  printf("<table class=\"taglist\" id=\"taglist\" width=\"270\" style=\"height:%upx\">\n"
         "<tr><th>Pos</th><th>Form</th><th>Tag-ID</th><th>Status</th></tr>\n",
         count * 25);
  for (int i = static_cast<int>(n) - 1; i >= 0; i--) {
    if (row_map[i] == ROW_FREE || View_Status(unit, static_cast<unsigned>(i)) == 1) continue;
    char* text = status.sensor_text[i];
    // An empty text is filled with dashes in cgi_image's own status, so later readers in this
    // process see the dashes.
    if (text[0] == '\0') snprintf(text, sizeof status.sensor_text[i], "%s", "----------------");
    char name[PLACE_TEXT_MAX + 1], tag[PLACE_TEXT_MAX + 1] = "";
    Escaped_Name(name, sizeof name, unit, static_cast<unsigned>(i));
    // The tag identifier starts at the seventh character; a shorter text has none.
    if (strnlen(text, sizeof status.sensor_text[i]) >= 7) Xml_Escape(tag, sizeof tag, text + 6, sizeof status.sensor_text[i] - 6);
    unsigned status_code = View_Status(unit, static_cast<unsigned>(i));
    // Uses the same status order as Vam_Picture_Number, mapped to images 20, 23, 21 and 22.
    unsigned picture = status_code == 4 ? 20 : status_code == 2 ? 23 : status_code == 5 ? 21 : 22;
    char link[80];
    snprintf(link, sizeof link, "nrvstatus.cgi?173%.2u%.2u%.2u%.10u", unit + 1, i + 1u,
             static_cast<unsigned>(request_user_slot), request_session);
    // The Form column shows the slot's rack units as read into the map.
    printf("<tr style=\"background-color:#bbbbbb\"><td>%d</td><td>%u %s</td>"
           "<td><a href=\"%s\" target=\"_parent\" title=\"%s %d: %s\">%s</a></td>"
           "<td><a href=\"%s\" target=\"_parent\" title=\"%s %d: %s\"><img src=\"images/vam%.2u.gif\" alt=\"\" border=\"0\"></a></td></tr>\n",
           i + 1, static_cast<unsigned>(row_map[i]), Get_Text(1194), link, Get_Text(1195), i + 1, name, tag, link,
           Get_Text(1195), i + 1, name, picture);
  }
  printf("</table>\n</body>\n</html>\n");
}
