// The rack inventory pages by kind and their placeholders (1196..1199, 1296,
// 2100..2158), printed from the private copy of one height unit.
#include <cstdio>
#include <cstring>

#include "common/segment.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_table.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/form_stamp.h"
#include "web/common/status_colours.h"
#include "web/common/web_rights.h"
#include "web/status/status_later.h"
#include "web/status/status_request.h"
#include "web/status/view_common.h"
#include "web/status/view_vam.h"

namespace {

constexpr int TEXT_RECORD_BUSY = 1245;  // the controller's record stayed busy
constexpr unsigned PLACE_VAM_NOTES = 1292;  // the entries of the post not taken as typed
constexpr unsigned PLACE_VAM_STAMP = 1293;  // the form's stamp, a hidden field

// The form the page shows: the rack texts (kind 1) or a height unit's details.
bool rack_form_shown;

// Indexed by the low nibble of view_select: kind 2 shows entry 0 for a nibble above 2, and kind 4
// moves between entries 0 and 2.
const char* const detail_templates[] = {"nrvvamt0.html", "nrvvamt1.html", "nrvvamt2.html"};

// With ahead set, the input is printed with printf before the line is output and nothing is placed
// in it; the text is cut at PLACE_TEXT_MAX characters.
void Place_Button(PageLine& line, const char* name, int value_text, int title_text, bool ahead) {
  char text[PLACE_TEXT_MAX + 1] = {};
  snprintf(text, sizeof text, "<input type=\"submit\" name=\"%s\" value=\"%s\" title=\"%s\">", name,
           Get_Text(value_text), Get_Text(title_text));
  if (ahead) {
    // Printed at once, ahead of the line the placeholder stands in.
    printf("%s\n", text);
  } else {
    Place_Text(line, text);
  }
}

// Sums over the tags of the rack, read in place (units or watts).
unsigned Rack_Sum(unsigned unit, bool watts) {
  const VamUnitData& record = shared_segment->vam_unit_data[unit];
  unsigned n = cgi_image.unit_status[unit].sensor_count;
  unsigned sum = 0;
  // Bounded by VAM_HEIGHT_UNITS as well, so a sensor count above the arrays' size never indexes
  // past them; only RFID tag sensors add to the sum.
  for (unsigned i = 0; i < n && i < VAM_HEIGHT_UNITS; i++) {
    if (cgi_image.unit_config[unit].sensor_type[i] != SENSOR_TYPE_RFID_TAG) continue;
    sum += watts ? static_cast<unsigned>(record.power_w[i]) : record.rack_units[i];
  }
  return sum;
}

void Place_Version(PageLine& line, int32_t v) {
  unsigned u = static_cast<unsigned>(v);
  // The value is in thousandths: 1234 prints "V1.234" and 5 prints "V0.005", because %.3u pads to
  // three digits.
  Place_Format(line, "V%u.%.3u", u / 1000, u % 1000);
}

bool Checked(PageLine& line, bool yes) {
  if (yes) Place_Text(line, "checked");
  // Always true, so a caller can return it directly as "placeholder handled".
  return true;
}

// Codes of the height unit's private copy; nothing when none was read.
bool Place_Height_Unit(PageLine& line, unsigned code) {
  const VamWork& w = vam_work;
  struct TextCode {
    uint16_t code;
    const char* text;
    size_t n;
  };
  const TextCode texts[] = {
      {2113, w.tag_name, sizeof w.tag_name},         {2115, w.manufacturer, sizeof w.manufacturer},
      {2116, w.dev_type, sizeof w.dev_type},         {2117, w.serial, sizeof w.serial},
      {2118, w.mac1, sizeof w.mac1},                 {2119, w.mac2, sizeof w.mac2},
      {2120, w.vendor, sizeof w.vendor},             {2122, w.dev_name, sizeof w.dev_name},
      {2128, w.service_contact, sizeof w.service_contact}, {2129, w.service_last, sizeof w.service_last},
      {2130, w.service_next, sizeof w.service_next}, {2131, w.update_last, sizeof w.update_last},
      {2132, w.update_next, sizeof w.update_next},   {2133, w.first_start, sizeof w.first_start},
      {2134, w.inventory, sizeof w.inventory},
  };
  for (const TextCode& t : texts) {
    if (t.code != code) continue;
    // t.n - 1 leaves out the NUL byte; a text code is consumed even when nothing was read, so it
    // prints empty.
    if (w.height_unit_read) Place_Data(line, t.text, t.n - 1);
    return true;
  }
  if (!w.height_unit_read) {
    // With no height unit read, the numeric codes print nothing but are still claimed, and any
    // other code returns false.
    return code == 2114 || code == 2123 || code == 2124 || code == 2125 || code == 2126 || code == 2127 ||
           code == 2138;
  }
  switch (code) {
    case 2114: Place_Format(line, "%u", static_cast<unsigned>(w.rack_units)); break;
    // Shown as 3 minus hole: a hole of 1 prints 2.
    case 2123: Place_Format(line, "%u", 3u - w.hole); break;
    case 2124: Place_Format(line, "%u", static_cast<unsigned>(w.tag_offset)); break;
    case 2125: Place_Format(line, "%u", static_cast<unsigned>(w.power_w)); break;
    // Tenths of an ampere: 25 prints "2.5".
    case 2126: Place_Format(line, "%u.%u", static_cast<unsigned>(w.current_da) / 10, static_cast<unsigned>(w.current_da) % 10); break;
    case 2127: Place_Format(line, "%u", static_cast<unsigned>(w.voltage_v)); break;
    // tag_position counts from 0, and the page counts from 1.
    case 2138: Place_Format(line, "%u", w.tag_position + 1u); break;
    default: return false;
  }
  return true;
}

// A choice of field (its value) as stored (on), or as a refused post made it.
bool Place_Choice(PageLine& line, unsigned field, unsigned value, bool on) {
  char name[8], text[8];
  snprintf(name, sizeof name, "p%u", field);
  snprintf(text, sizeof text, "%u", value);
  bool chosen;
  // A choice kept from a refused post, for this name and value, overrides the stored state, so the
  // page shows what was posted.
  return Checked(line, Stamp_Kept_Choice(name, text, &chosen) ? chosen : on);
}

// Codes of the unit record's rack settings of height unit i.
bool Place_Settings(PageLine& line, unsigned code, unsigned unit, unsigned i) {
  // Codes outside 2140..2155 return false so Place_Vam falls through to Place_Height_Unit; an
  // invalid height unit claims the code and prints nothing.
  if (code < 2140 || code > 2155) return false;
  if (!Vam_Height_Unit_Valid(unit, i)) return true;
  const UnitConfig& c = cgi_image.unit_config[unit];
  if (code <= 2145) {
    const uint8_t* bytes = code <= 2141 ? c.relay_flag : code <= 2143 ? c.buzzer_flag : c.latch_flag;
    // Pairs of radio buttons share the even number: code 2143 is field 2142 with value 1, checked
    // when buzzer_flag[i] is nonzero; code 2142 is value 0, checked when it is zero.
    return Place_Choice(line, code & ~1u, code & 1, (bytes[i] != 0) == ((code & 1) != 0));
  }
  // The four report_flag bytes: 2148 checks report_flag[i][2].
  if (code <= 2149) return Place_Choice(line, 2146, code - 2146, c.report_flag[i][code - 2146] != 0);
  // The low four bits of schedule_mask: 2151 checks bit 1.
  if (code <= 2153) return Place_Choice(line, 2150, code - 2150, (c.schedule_mask[i] >> (code - 2150)) & 1);
  // 2154 prints short_text_a and 2155 prints short_text_b, eight bytes each.
  Place_Data(line, code == 2154 ? c.short_text_a[i] : c.short_text_b[i], 8);
  return true;
}

}  // namespace

void Show_Vam_Page(unsigned kind, unsigned unit, unsigned h, unsigned read_first) {
  if (!Unit_Is_Bus(unit)) return;
  // Place_Vam reads rights_level later to decide whether the operating buttons are printed.
  rights_level = static_cast<uint8_t>(View_Operate_Level(unit));
  // Any other read_first leaves vam_work as an earlier call, such as Vam_Post, left it.
  if (read_first == 1) Vam_Read_Unit(unit, h);
  uint8_t* view = &shared_segment->set_requests[unit][SLOT_CGI].view_select;
  const char* file = "nrvvam.html";
  rack_form_shown = kind == 1;
  switch (kind) {
    case 0:
    case 1:
      // Kinds 0 and 1 clear the low nibble, so a later kind 2 starts at template 0.
      Shm_Clear_Bits(view, 0x0F);
      if (kind == 1) file = "nrvvams.html";
      break;
    case 2:
      file = detail_templates[(Shm_Get_Byte(view) & 0x0F) <= 2 ? Shm_Get_Byte(view) & 0x0F : 0];
      break;
    case 4: {
      uint8_t v = Shm_Get_Byte(view);
      // Low nibble 0 or 1 becomes 2 and anything else becomes 0; the high nibble is kept.
      uint8_t variant = (v & 0x0F) < 2 ? 2 : 0;
      Shm_Put_Byte(view, static_cast<uint8_t>((v & 0xF0) | variant));
      file = detail_templates[variant];
      break;
    }
    case 5:
      // Flips bit 0x10 and clears the low nibble; the file stays nrvvam.html.
      Shm_Put_Byte(view, static_cast<uint8_t>((Shm_Get_Byte(view) ^ 0x10) & 0xF0));
      break;
    default: file = "nrvvamw.html"; break;
  }
  if (vam_busy_timed_out) {
    // Shown first, so the page below is known to hold no fresh data.
    printf("<p class=\"busy\" id=\"busy\">%s</p>\n", Get_Text(TEXT_RECORD_BUSY));
  }
  Print_Template(kind, unit, h, file);
}

bool Place_Vam(PageLine& line, unsigned code, unsigned unit, unsigned i) {
  // False only for codes this file does not own; an owned code returns true even when nothing is
  // placed.
  if (!((code >= 1196 && code <= 1199) || code == 1296 || code == PLACE_VAM_NOTES || code == PLACE_VAM_STAMP ||
        (code >= 2100 && code <= 2158)))
    return false;
  if (!Unit_Is_Bus(unit)) return true;
  if (code == PLACE_VAM_NOTES) {
    // Longer than one placeholder's text: printed ahead of its line.
    Vam_Print_Notes();
    return true;
  }
  if (code == PLACE_VAM_STAMP) {
    char stamp[STAMP_ROOM + 1], html[6 * STAMP_ROOM + 64];
    // Uses rack_form_shown as Show_Vam_Page set it, so the stamp matches the form printed in this
    // request.
    Vam_Make_Stamp(unit, i, rack_form_shown, stamp);
    Stamp_Field_Html(html, sizeof html, stamp);
    Place_Text(line, html);
    return true;
  }
  // A refused entry shows what was typed, to be mended.
  if (const char* typed = Vam_Refused_Text(code)) {
    Place_Data(line, typed, strlen(typed));
    return true;
  }
  const UnitStatus& status = cgi_image.unit_status[unit];
  const VamWork& w = vam_work;
  bool operate = rights_level == 2;
  switch (code) {
    case 1196: if (operate) Place_Button(line, "basic", 1221, 1223, true); return true;
    case 1197: if (operate) Place_Button(line, "extend", 1222, 1224, true); return true;
    case 1198: if (operate) Place_Button(line, "ok", 630, 636, false); return true;
    case 1199:
      if (operate) Place_Format(line, "<input type=\"reset\" value=\"%s\" title=\"%s\">", Get_Text(635), Get_Text(641));
      return true;
    case 1296: {
      // The user slot counts from 1, and bit 0 of its rack_rights hides the button for every user
      // except the administrator.
      bool hidden = User_Slot_Valid(request_user_slot) && request_user_slot != SESSION_ADMIN &&
                    (cgi_image.user_table.rack_rights[request_user_slot - 1] & 1);
      if (cgi_image.general_settings.web_mode == WEB_MODE_FULL && !hidden) Place_Button(line, "clear", 1181, 661, false);
      return true;
    }
    case 2100: Place_Field_Text(line, w.location, sizeof w.location - 1); return true;
    case 2101: Place_Field_Text(line, w.building, sizeof w.building - 1); return true;
    case 2102: Place_Field_Text(line, w.level, sizeof w.level - 1); return true;
    case 2103: Place_Field_Text(line, w.room, sizeof w.room - 1); return true;
    case 2104: Place_Field_Text(line, w.row, sizeof w.row - 1); return true;
    case 2105: Place_Field_Text(line, w.racknumber, sizeof w.racknumber - 1); return true;
    // status.name has no NUL byte, so all of its bytes are placed.
    case 2106: Place_Field_Text(line, status.name, sizeof status.name); return true;
    // Five digits, zero-padded: 42 prints "00042".
    case 2107: Place_Format(line, "%.5u", cgi_image.unit_config[unit].serial); return true;
    case 2108: Place_Version(line, Shm_Get_Int(&shared_segment->vam_unit_data[unit].sw_controller)); return true;
    case 2158: Place_Version(line, Shm_Get_Int(&shared_segment->vam_unit_data[unit].sw_antenna)); return true;
    case 2109: Place_Format(line, "%u", static_cast<unsigned>(status.sensor_count)); return true;
    // Masked to eight bits: i = 255 prints 0.
    case 2110: Place_Format(line, "%u", (i + 1) & 0xFFu); return true;
    case 2111: if (i < UNIT_SENSORS) Place_Data(line, status.sensor_text[i], sizeof status.sensor_text[i]); return true;
    case 2112: if (i < UNIT_SENSORS) Place_Status_Name(line, View_Status(unit, i)); return true;
    case 2121: {
      // The counter starts at 255, so the first option wraps to 0, and each later option takes the
      // next number.
      vam_option_counter = static_cast<uint8_t>(vam_option_counter + 1);
      char value[8];
      snprintf(value, sizeof value, "%u", static_cast<unsigned>(vam_option_counter));
      bool chosen = w.height_unit_read && vam_option_counter == w.dev_class;
      Stamp_Kept_Choice("p2121", value, &chosen);
      if (chosen) Place_Text(line, "selected");
      return true;
    }
    case 2135: Place_Format(line, "%u", Rack_Sum(unit, false)); return true;
    case 2136: {
      unsigned n = status.sensor_count;
      // Tag rack units as a share of the sensor count, capped at 100: 30 units of 42 sensors give
      // 71; no sensors gives 0.
      unsigned percent = n ? Rack_Sum(unit, false) * 100 / n : 0;
      Place_Format(line, "%u", percent > 100 ? 100 : percent);
      return true;
    }
    case 2137: Place_Format(line, "%u", Rack_Sum(unit, true)); return true;
    case 2139: if (i < UNIT_SENSORS) Place_Text(line, Page_Colour(Status_Colour_Index(View_Status(unit, i)))); return true;
    // Black only at the height unit's own tag position; red for every other row, and for all rows
    // when nothing was read.
    case 2156: Place_Text(line, w.height_unit_read && i == w.tag_position ? "#000000" : "#ff0000"); return true;
    // Three per changed field, never below 3: four changed fields give 12, and zero or one gives
    // 3.
    case 2157: Place_Format(line, "%u", vam_changed_fields > 1 ? 3u * vam_changed_fields : 3u); return true;
    default: break;
  }
  if (Place_Settings(line, code, unit, i)) return true;
  // Its result is ignored: every code that reaches here lies in the owned range, so the code is
  // handled even if nothing is printed.
  Place_Height_Unit(line, code);
  return true;
}
