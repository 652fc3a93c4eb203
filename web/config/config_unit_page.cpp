// The unit page frame: who may see it, the module a multi-module unit
// shows, the rack controller's redirect, and the page around the body that
// the unit type's printers fill.
#include <cstdio>

#include "common/client_slot.h"
#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/common/web_rights.h"
#include "web/config/config_frame.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/config/config_unit_types.h"
#include "web/common/form_refusals.h"
#include "web/config/unit_bodies.h"
#include "web/common/cgi_pages.h"

namespace {

// Indices into the language text table for the version, serial, tab, program-mode, remove and
// info-button labels of this page.
constexpr int TEXT_VERSION_LABEL = 104, TEXT_SERIAL_LABEL = 110, TEXT_TAB_A = 111,
              TEXT_TAB_B = 112, TEXT_PROGMODE_TITLE = 123, TEXT_PROGMODE_VALUE = 124,
              TEXT_REMOVE = 216, TEXT_INFO_VALUE = 632, TEXT_INFO_TITLE = 638, TEXT_INFO_VIEW_VALUE = 634,
              TEXT_INFO_VIEW_TITLE = 640;
// Printed as three digits in the back link, so unit type 10 gives status page "118".
constexpr unsigned STATUS_PAGE_BASE = 108;  // + unit type: the unit's status page
// The tab bars link here, so changing a tab reloads this configuration page rather than a status
// page.
constexpr char BASE_URL[] = "nrvget.cgi";

// The module choice lives in the CGI slot's set request in shared memory, written by Select_Module
// and read back by the module tab bars, so it outlasts the request that chose it.
uint8_t* Module_Select(unsigned unit) { return &shared_segment->set_requests[unit][SLOT_CGI].module_select; }

// Nonzero while the information view is shown; read through Shm_Get_Byte from the CGI client slot
// in shared memory.
uint8_t Page_State() { return Shm_Get_Byte(&shared_segment->client_slots[SLOT_CGI].page_state); }

// Sensor type of slot sub, 0 for a sub-index past the slots.
unsigned Slot_Type(const UnitConfig& config, unsigned sub) {
  // Config_Slot_Ok guards the array read, so a tab past the slots counts as sensor type 0.
  return Config_Slot_Ok(sub) ? config.sensor_type[sub] : 0;
}

// The module of a multi-module unit that the sub-index lies in, stored for
// the tab bars when the unit has that module.
void Select_Module(unsigned unit, unsigned sub) {
  const UnitConfig& config = cgi_image.unit_config[unit];
  unsigned step = Unit_Layout(config.unit_type).module_step;
  // Single-module units (step 0) keep no choice, which also keeps the division below from dividing
  // by zero; with step 3, sub 7 lies in module 2, stored only if the unit's module mask has it.
  if (step == 0) return;
  unsigned module = sub / step;
  if (Power_Module_Ok(config.module_mask, module)) Shm_Put_Byte(Module_Select(unit), static_cast<uint8_t>(module));
}

// These units get no configuration page: a zero-second refresh sends the browser to their status
// page with the unit from 1 in two digits, the user slot and the session.
void Print_Vam_Redirect(unsigned unit) {
  printf("<html>\r\n<head>\r\n<title>NRV-LX/HB2</title>\r\n"
         "<meta http-equiv=\"refresh\" content=\"0; URL=nrvstatus.cgi?171%.2u01%.2u%.10u\">\r\n"
         "</head>\r\n<body>\r\n</body>\r\n</html>\r\n",
         unit + 1, static_cast<unsigned>(request_user_slot), request_session);
}

// Title row: the unit name field p020, the back link to the unit's status page, the home link.
void Put_Title_Row(unsigned unit, unsigned sub) {
  const UnitConfig& config = cgi_image.unit_config[unit];
  char tail[32], back[64];
  // Tail shared by every link here: sub from 1, user slot modulo 100 in two digits and the session
  // in ten, so slot 3 and session 42 end in "030000000042".
  snprintf(tail, sizeof tail, "%.2u%.2u%.10u", Two_Digits(sub + 1), static_cast<unsigned>(request_user_slot) % 100,
           request_session);
  // A wireless cooling device slot goes back to status page 131 instead of the page derived from
  // the unit type.
  if (Slot_Type(config, sub) == SENSOR_TYPE_WL_COOLING_DEVICE) {
    snprintf(back, sizeof back, "nrvstatus.cgi?131%.2u%s", unit + 1, tail);
  } else {
    snprintf(back, sizeof back, "nrvstatus.cgi?%.3u%.2u%s", STATUS_PAGE_BASE + config.unit_type, unit + 1, tail);
  }
  printf(" <tr height=30>\r\n  <td colspan=3 id=bb12l>%s <input type=text name=\"p020\" size=10 maxlength=10 value=\"",
         Get_Text(TEXT_UNIT_NAME_LABEL));
  // Without the blanks the unit pads its name with: a key typed at its end counts.
  const char* name = cgi_image.unit_status[unit].name;
  // Field number 20 matches the input's name p020, and the label names the field where the text is
  // refused.
  Put_Field_Text(20, name, static_cast<unsigned>(Field_Text_Length(name, 10)), Get_Text(TEXT_UNIT_NAME_LABEL));
  char home[64];
  snprintf(home, sizeof home, "nrvstatus.cgi?10001%s", tail);
  fputs("\">", stdout);
  // The value attribute is closed before the note, so any refusal note for p020 follows the input
  // box.
  Put_Refusal_Note(20);
  fputs("\r\n   ", stdout);
  Put_Way_Back(back, TEXT_BACK_TO_STATUS, home);
  fputs("</td>\r\n </tr>\r\n", stdout);
}

// Changes the daemon sent and the unit did not take (given up): named under
// the title until their next change, the values in the event log.
void Put_Not_Taken_Row(unsigned unit) {
  // The set request the daemon filled for this unit; not_taken marks, per output, a change the
  // unit did not accept.
  const SetRequest& own = cgi_image.set_requests[unit][SLOT_DAEMON];
  // Room for an item of up to 16 bytes per output plus the name item and the separators.
  char items[CONFIG_OUTPUTS * 16 + 64] = "";
  size_t used = 0;
  auto add = [&](const char* item) {
    // Items after the first get ", " ahead of them; used only advances when the whole item fit, so
    // a too-long item is overwritten by the next one instead of running past the buffer.
    const int n = snprintf(items + used, sizeof items - used, "%s%s", used ? ", " : "", item);
    if (n > 0 && used + static_cast<size_t>(n) < sizeof items) used += static_cast<size_t>(n);
  };
  if (cgi_image.unit_status[unit].name_not_taken) add(Get_Text(TEXT_NOT_TAKEN_NAME));
  for (unsigned j = 0; j < CONFIG_OUTPUTS; j++) {
    if (!own.not_taken[j]) continue;
    char item[32];
    // Outputs are named from 1: index 0 prints as output 1.
    add(Format_Text(item, sizeof item, Get_Text(TEXT_NOT_TAKEN_OUTPUT), "i", static_cast<int>(j + 1)));
  }
  // Nothing pending for the name or any output: the row is left out entirely.
  if (used == 0) return;
  // 200 bytes beyond the list leave room for the note's own wording around it.
  char line[sizeof items + 200];
  Format_Text(line, sizeof line, Get_Text(TEXT_NOT_TAKEN_NOTE), "s", items);
  printf(" <tr id=\"not-taken\">\r\n  <td colspan=3 id=bb12l style=\"color:%s\">", TEXT_RED);
  Put_Html_Field(line, sizeof line);
  fputs("</td>\r\n </tr>\r\n", stdout);
}

void Put_Version_Row(const char* label, const char* value) {
  // White on black; the label spans the first two of the table's three columns.
  printf(" <tr height=25 style=\"background-color:#000000\">\r\n  <td colspan=2 id=bb12l style=\"color:#ffffff\">%s</td>"
         "\r\n  <td id=bn12l style=\"color:#ffffff\">%s</td>\r\n </tr>\r\n",
         label, value);
}

void Print_Version_Row(const UnitConfig& config) {
  char value[32];
  // The version byte holds major in its high nibble and minor in its low one: 0x23 prints "V2.3".
  unsigned major = config.version >> 4, minor = config.version & 15;
  if (config.unit_type == UNIT_TYPE_LIQUID_COOLING) {
    snprintf(value, sizeof value, "V%.1u.%.1u", major, minor);
    Put_Version_Row(Get_Text(TEXT_VERSION_LABEL), value);
  } else if (cgi_image.system_state.hw_generation == 1) {
    snprintf(value, sizeof value, "%.5u / V%.1u.%.1u", static_cast<unsigned>(config.serial), major, minor);
    Put_Version_Row(Get_Text(TEXT_SERIAL_LABEL), value);
  }
}

void Print_Tab_Bar_Of(unsigned unit, unsigned sub, const UnitLayout& layout) {
  const uint8_t mask = cgi_image.unit_config[unit].module_mask;
  // The module whose tabs the module bars show, derived from the stored choice and the unit's
  // module mask.
  const unsigned module = Power_Module_Shown(mask, Shm_Get_Byte(Module_Select(unit)));
  switch (layout.bar) {
    case BAR_PLAIN:
      Print_Tab_Bar(layout.tabs, unit, 0, sub, TAB_BAR_SLOTS, "", "", BASE_URL);
      break;
    case BAR_DEVICE: {
      // Four tabs from the shown cooling device's first slot, device d starting at slot 4d; sub &
      // 3 marks the active tab, so sub 6 is tab 2.
      Print_Tab_Bar(4, unit, Cooling_Device(unit) * 4, sub & 3, TAB_BAR_SLOTS, "", "", BASE_URL);
      break;
    }
    case BAR_LAST_TWO:
      Print_Tab_Bar(6, unit, 0, sub, TAB_BAR_LAST_TWO, Get_Text(TEXT_TAB_A), Get_Text(TEXT_TAB_B), BASE_URL);
      break;
    case BAR_MODULE_3:
      // Module 2 covers slots 6 to 8, and sub % 3 marks the active tab: sub 7 is tab 1.
      Print_Tab_Bar(3, unit, module * 3, sub % 3, TAB_BAR_SLOTS, "", "", BASE_URL);
      break;
    case BAR_12: Print_Tab_Bar_12(unit, sub, BASE_URL); break;
    case BAR_16: Print_Tab_Bar_16(unit, sub, BASE_URL); break;
    case BAR_32: Print_Tab_Bar_32(unit, sub, BASE_URL); break;
    // Ten tabs from the module's first slot; module 1 covers slots 10 to 19.
    case BAR_MODULE_10: Print_Tab_Bar_10(unit, module * 10, sub % 10, BASE_URL); break;
    case BAR_NONE: break;
  }
}

void Print_Unit_Buttons(unsigned unit, unsigned sub, const UnitLayout& layout) {
  const UnitConfig& config = cgi_image.unit_config[unit];
  // The information view switches the info button's texts and decides which wireless-only buttons
  // appear.
  const bool info_view = Page_State() != 0;
  Put_Ok_Button();
  // Wireless layouts always get the info button; by-sensor layouts only when the tab's sensor type
  // is in their list; plain layouts never.
  bool info = layout.buttons == BUTTONS_WIRELESS ||
              (layout.buttons == BUTTONS_BY_SENSOR && Layout_Has_Info(layout, Slot_Type(config, sub)));
  if (info) {
    Put_Button("submit", "info", Get_Text(info_view ? TEXT_INFO_VIEW_TITLE : TEXT_INFO_TITLE),
               Get_Text(info_view ? TEXT_INFO_VIEW_VALUE : TEXT_INFO_VALUE));
  }
  // Program mode is offered only on 32-slot wireless units in the normal view.
  if (layout.buttons == BUTTONS_WIRELESS && !info_view && config.unit_type == UNIT_TYPE_WIRELESS_32) {
    Put_Button("submit", "progmode", Get_Text(TEXT_PROGMODE_TITLE), Get_Text(TEXT_PROGMODE_VALUE));
  }
  // Removing a slot needs the admin session, the information view and a slot in range; the button
  // carries the slot's message text, and a script confirm must be accepted before the form posts.
  if (layout.buttons == BUTTONS_WIRELESS && info_view && request_user_slot == SESSION_ADMIN &&
      Config_Slot_Ok(sub)) {
    printf("<input type=submit name=\"remove\" value=\"%s ", Get_Text(TEXT_REMOVE));
    // Bounded to one byte less than the text field's size.
    Put_Html_Field(config.message_text[sub], CONFIG_TEXT_SIZE - 1);
    printf("\" onclick=\"return confirm('%s')\">\r\n", Get_Text(TEXT_REMOVE));
  }
  Put_Reset_Button();
}

}  // namespace

void Show_Config_Page(unsigned page, unsigned unit, unsigned sub, int first_view) {
  (void)page;
  const GeneralSettings& settings = cgi_image.general_settings;
  // Rights are checked before any header, since the no-rights page prints itself whole;
  // page_printed then stops anything further from printing.
  if (!Config_May_View(cgi_image.user_table, settings.web_mode, request_user_slot, unit)) {
    Print_No_Rights_Page();
    page_printed = true;
    return;
  }
  Print_Cgi_Header();
  // A unit number that fails Config_Unit_Ok gets the central unit's page instead.
  if (!Config_Unit_Ok(unit)) {
    Print_Central_Unit_Page(unit, sub);
    return;
  }
  // Stored before the page prints, so the module tab bars show the module the requested sub lies
  // in.
  Select_Module(unit, sub);
  if (cgi_image.unit_config[unit].unit_type == UNIT_TYPE_VAM) {
    Print_Vam_Redirect(unit);
  } else {
    Print_Unit_Page(unit, sub, first_view);
  }
}

namespace {

// The page printed nowhere for its fields' sake: as it was shown (first
// view) or as it stands after the post.
void Note_Page_Fields(unsigned unit, unsigned sub, bool after_post) {
  // These units print only a redirect with no fields, so there is nothing to capture.
  if (Config_Unit_Ok(unit) && cgi_image.unit_config[unit].unit_type == UNIT_TYPE_VAM) return;
  // The printers leave their item and switch state for the page after the post.
  const uint8_t item = current_item, switch_state = posted_switch_state;
  // After a post the stored values are captured, otherwise the fields as shown; if capture cannot
  // begin, nothing is printed and the state stays untouched.
  if (!(after_post ? Begin_Stored_Capture() : Begin_Field_Capture())) return;
  if (Config_Unit_Ok(unit)) {
    Select_Module(unit, sub);
    // first_view is 1 for the page as first shown and 0 for the page after the post.
    Print_Unit_Page(unit, sub, after_post ? 0 : 1);
  } else {
    Print_Central_Unit_Page(unit, sub);
  }
  End_Field_Capture();
  current_item = item;
  posted_switch_state = switch_state;
}

}  // namespace

// Captures the page's fields as the user was shown them.
void Note_Shown_Page(unsigned unit, unsigned sub) { Note_Page_Fields(unit, sub, false); }

// Captures the page's fields as they stand once the post has been applied.
void Note_Stored_Page(unsigned unit, unsigned sub) { Note_Page_Fields(unit, sub, true); }

void Print_Unit_Page(unsigned unit, unsigned sub, int first_view) {
  if (!Config_Unit_Ok(unit)) return;
  const UnitConfig& config = cgi_image.unit_config[unit];
  const UnitLayout& layout = Unit_Layout(config.unit_type);
  char caption[160], target[64];
  Format_Unit_Caption(caption, sizeof caption, unit);
  unsigned refresh = 120;
  // The liquid cooling unit's fifth tab reloads itself every 10 s (nrvget page 47, sub from 1 =
  // 5); every other page falls back to the status page after 120 s.
  if (config.unit_type == UNIT_TYPE_LIQUID_COOLING && sub == 4) {
    refresh = 10;
    snprintf(target, sizeof target, "nrvget.cgi?47%.2u%.2u%.2u%.10u", unit + 1, 5u,
             static_cast<unsigned>(request_user_slot) % 100, request_session);
  } else {
    snprintf(target, sizeof target, "nrvstatus.cgi?1000101%.2u%.10u", static_cast<unsigned>(request_user_slot) % 100,
             request_session);
  }
  Print_Page_Head(refresh, target, "#000000", 18, caption, 0, Get_Text(TEXT_NAV_CONFIG));
  // Unit and sub go into the form from 1.
  Put_Post_Form(unit + 1, sub + 1, Config_Page_Live(unit, sub));
  fputs("<table width=480 cellpadding=0>\r\n", stdout);
  Put_Title_Row(unit, sub);
  Put_Not_Taken_Row(unit);
  Print_Version_Row(config);
  bool device_list = false;
  // For cooling units a nonzero result means a device list replaces the tab bar and body.
  if (config.unit_type == UNIT_TYPE_COOLING) {
    device_list = Print_Device_Header(unit, sub) != 0;
  } else {
    Put_Spacer_Row("#000000");
    // Multi-module units get a module selector above the tabs.
    if (layout.module_step) Print_Module_Selector(unit, sub, layout.module_step);
  }
  fputs("</table>\r\n", stdout);
  // Nonzero when the body printed fields a user with operate rights alone may post, which then
  // earns them the buttons.
  int operate_fields = 0;
  if (!device_list) {
    if (layout.tabs) Print_Tab_Bar_Of(unit, sub, layout);
    Put_Body_Table_Start();
    operate_fields = Print_Unit_Body(unit, sub, first_view);
    Put_Spacer_Row("#cccccc");
    fputs("</table>\r\n<br>\r\n", stdout);
  }
  Print_Refusals_Left();
  const GeneralSettings& settings = cgi_image.general_settings;
  // Buttons appear for users who may change the unit, or who may operate it when the body holds
  // operate fields.
  if (Config_May_Change(cgi_image.user_table, settings.web_mode, request_user_slot, unit) ||
      (operate_fields && Config_May_Operate(cgi_image.user_table, settings.web_mode, request_user_slot, unit))) {
    Print_Unit_Buttons(unit, sub, layout);
  }
  // The form is closed whether or not buttons were printed.
  Put_Form_End();
}
