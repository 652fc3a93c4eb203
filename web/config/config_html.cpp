#include "web/config/config_html.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/client_slot.h"
#include "common/sensor_type.h"
#include "common/temperature.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/xml_text.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_post.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/common/tab_classes.h"
#include "web/config/access_pages.h"
#include "web/config/config_request.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"
#include "web/common/cgi_pages.h"

namespace {

constexpr unsigned BIG_TAB_COLUMNS = 8;
constexpr unsigned SUPPLY_TABS = 6;

const char* const background_colours[3] = {"#ffffff", "#dddddd", "#b2b6c2"};
constexpr int TEXT_UNIT_CAPTION_WORD = 109, TEXT_UNIT_CAPTION_TYPES = 800;

// The working copy of a unit's configuration, or null past the bus units.
const UnitConfig* Config_Of(unsigned unit) { return unit < UNIT_COUNT ? &cgi_image.unit_config[unit] : nullptr; }

const char* Slot_Name(unsigned unit, unsigned slot) {
  const UnitConfig* config = Config_Of(unit);
  return config && slot < CONFIG_MESSAGES ? config->message_text[slot] : "";
}

unsigned Slot_Status(unsigned unit, unsigned slot) {
  return unit < UNIT_COUNT && slot < UNIT_MESSAGES ? cgi_image.unit_status[unit].message_status[slot] : 0;
}

void Put_Row_Head(const char* row_colour, const char* label) {
  printf(" <tr height=25 style=\"background-color:%s\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n  <td id=bn12l>\r\n",
         row_colour, label);
}

void Put_Row_End() { fputs("  </td>\r\n </tr>\r\n", stdout); }

const char* Checked(bool on) { return on ? "checked" : ""; }

void Put_Button(unsigned field, bool checked, unsigned value, const char* text) {
  printf("    <input type=radio name=\"p%.3u\" %s value=\"%.1u\"> %s\r\n", field, Checked(checked), value, text);
}

void Put_Table_Head(unsigned columns, unsigned width) {
  printf("<table width=480 cellpadding=0>\r\n <colgroup>\r\n  <col span=%u width=%u>\r\n </colgroup>\r\n"
         " <tr height=10>\r\n  <td colspan=%u></td>\r\n </tr>\r\n <tr class=\"item\">\r\n",
         columns, width, columns);
}

void Put_Table_End() { fputs(" </tr>\r\n</table>\r\n", stdout); }

// One tab: class, the unit page opened on tab number (from 1), its title (escaped, n bytes), its number.
void Put_Tab(const char* tab_class, const char* base_url, unsigned unit, unsigned tab, const char* title, unsigned n,
             int number) {
  printf("<td %s><a href=\"%s?47%.2u%.2u%.2u%.10u\" title=\"", tab_class, base_url, unit + 1, tab,
         static_cast<unsigned>(request_user_slot), request_session);
  Put_Html_Field(title, n);
  printf("\"> %d </a></td>\r\n", number);
}

const char* Class_For(bool selected, bool big, unsigned status) {
  TabPrefix prefix = big ? (selected ? TAB_ACTIVE_BIG : TAB_NACTIVE_BIG) : (selected ? TAB_ACTIVE : TAB_NACTIVE);
  return Tab_Class(prefix, status);
}

// Small tabs over count slots from first; tab r is selected when r == selected.
void Put_Small_Tabs(unsigned unit, unsigned first, unsigned count, unsigned selected, const char* base_url,
                    unsigned row_break) {
  Put_Table_Head(16, 30);
  for (unsigned r = 0; r < count; r++) {
    unsigned slot = first + r;
    if (row_break && r == row_break) fputs(" </tr>\r\n <tr class=\"item\">\r\n", stdout);
    const char* tab_class = Class_For(r == selected, false, Slot_Status(unit, slot));
    const UnitConfig* config = Config_Of(unit);
    if (config && slot < CONFIG_SENSORS && config->sensor_type[slot] == SENSOR_TYPE_WL_COOLING_DEVICE) {
      // A cooling device has no settings of its own: its tab opens the status page.
      printf("<td %s><a href=\"nrvstatus.cgi?131%.2u%.2u%.2u%.10u\" title=\"", tab_class, unit + 1, slot + 1,
             static_cast<unsigned>(request_user_slot), request_session);
      Put_Html_Field(Slot_Name(unit, slot), CONFIG_TEXT_SIZE - 1);
      printf("\"> %d </a></td>\r\n", static_cast<int>(r + 1));
      continue;
    }
    Put_Tab(tab_class, base_url, unit, slot + 1, Slot_Name(unit, slot), CONFIG_TEXT_SIZE - 1, static_cast<int>(r + 1));
  }
  Put_Table_End();
}

// Buttons of the unit and logic forms that store nothing of the form.
bool Post_Stores_Nothing() {
  for (const char* button : {"info", "progmode", "remove", "test"}) {
    if (Cgi_Form_Has_Name(button)) return true;
  }
  return false;
}

// The outputs this request asked to switch, of every unit (a switch may take
// its linked outputs along): the snapshot held no request byte of the pages'
// slot. The daemon sends the switch later: each is told as sent to the unit.
// Prints them when print is true; returns how many there are.
unsigned Put_Switched_Outputs(bool print) {
  unsigned count = 0;
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    const SetRequest& request = cgi_image.set_requests[u][SLOT_CGI];
    for (unsigned j = 0; j < CONFIG_OUTPUTS; j++) {
      const uint8_t code = request.output_request[j];
      if (code != OUTPUT_REQUEST_SWITCH_ON && code != OUTPUT_REQUEST_SWITCH_OFF) continue;
      if (print) {
        const char* name = Output_Name(u, j);
        char named[6 * CONFIG_TEXT_SIZE + 4] = "";
        if (name[0]) {
          char escaped[6 * CONFIG_TEXT_SIZE + 1];
          Xml_Escape(escaped, sizeof escaped, name, strnlen(name, CONFIG_TEXT_SIZE - 1));
          snprintf(named, sizeof named, " (%s)", escaped);
        }
        if (count) fputs(" ", stdout);
        printf(Get_Text(code == OUTPUT_REQUEST_SWITCH_ON ? TEXT_OUTPUT_SWITCHED_ON : TEXT_OUTPUT_SWITCHED_OFF),
               static_cast<int>(j + 1), named);
      }
      count++;
    }
  }
  return count;
}

// True when this request sent a value on to a unit (a limit or setting the
// unit holds): the page shows the unit's own value, which follows once the
// unit has taken it.
bool Values_Sent() {
  for (unsigned u = 0; u < UNIT_COUNT; u++) {
    const SetRequest& request = cgi_image.set_requests[u][SLOT_CGI];
    for (unsigned j = 0; j < CONFIG_OUTPUTS; j++) {
      if (request.output_request[j] == OUTPUT_REQUEST_VALUE) return true;
    }
  }
  return false;
}

// Under the heading, what became of the form just posted: saved, taken but
// not saved yet (its file's last save failed), or (told by the refusal
// summary) not every field taken; the values and switches sent on to a unit.
void Print_Post_Outcome() {
  if (form_posted == POST_NONE || post_refused || page_notice) return;
  const bool owed = form_posted == POST_CHANGE && Cgi_Post_Saved_Text(Config_Post_Records()) == TEXT_POST_OWED;
  if (owed) printf("<p style=\"color:%s; font-weight:bold\" id=\"owed\">%s</p>\r\n", TEXT_RED, Get_Text(TEXT_POST_OWED));
  const bool saved =
      !owed && form_posted == POST_CHANGE && Refusal_Count() == 0 && Form_Fields_Posted() && !Post_Stores_Nothing();
  const bool sent = Values_Sent();
  const unsigned switched = Put_Switched_Outputs(false);
  const bool stored_as = Stored_As_Fields();
  if (!saved && !sent && !switched && !stored_as) return;
  fputs("<p class=\"done\" id=\"done\">", stdout);
  if (saved) fputs(Get_Text(TEXT_POST_SAVED), stdout);
  if (saved && stored_as) fputs(" ", stdout);
  Put_Stored_As_Line();
  if (sent) printf("%s%s", saved || stored_as ? " " : "", Get_Text(TEXT_UNIT_SENT));
  if ((saved || stored_as || sent) && switched) fputs(" ", stdout);
  Put_Switched_Outputs(true);
  fputs("</p>\r\n", stdout);
}

// The page holds while a field differs from what the page printed (or
// from the start, "mend", while it shows refused entries to be mended) and
// goes on once nothing differs again: put back by hand, or by Reset, after
// which every field of its form is as printed. Its note says which.
constexpr char HOLD_SCRIPT[] =
    "function typed(except) {\r\n"
    "  for (const form of document.forms) for (const e of form === except ? [] : form.elements) {\r\n"
    "    if (e.type === \"checkbox\" || e.type === \"radio\" ? e.checked !== e.defaultChecked\r\n"
    "        : e.options ? [...e.options].some((o) => o.selected !== o.defaultSelected)\r\n"
    "        : \"defaultValue\" in e && e.value !== e.defaultValue) return true;\r\n"
    "  }\r\n"
    "  return false;\r\n"
    "}\r\n"
    "function judge(now_typed) {\r\n"
    "  var note = document.getElementById(\"returns\");\r\n"
    "  if (note && !note.hasAttribute(\"data-returns\")) note.setAttribute(\"data-returns\", note.textContent);\r\n"
    "  held = mend || now_typed;\r\n"
    "  if (held) { clearTimeout(going_on); going_on = 0; } else if (!going_on) go_on();\r\n"
    "  if (note) note.textContent = note.getAttribute(held ? \"data-stays\" : \"data-returns\");\r\n"
    "}\r\n"
    "judge(false);\r\n"
    "document.addEventListener(\"input\", function () { judge(typed()); });\r\n"
    "document.addEventListener(\"reset\", function (e) { judge(typed(e.target)); });\r\n";

}  // namespace

void Put_Html_Field(const char* text, unsigned n) {
  char out[6 * 64 + 1];
  size_t taken = 0;
  size_t length = strnlen(text, n);
  while (taken < length) {
    size_t step = Xml_Escape(out, sizeof out, text + taken, length - taken);
    fputs(out, stdout);
    if (step == 0) break;
    taken += step;
  }
}

void Format_Unit_Caption(char* out, size_t size, unsigned unit) {
  const UnitConfig* config = Config_Of(unit);
  snprintf(out, size, "%s %u [%s]", Get_Text(TEXT_UNIT_CAPTION_WORD), unit + 1,
           Get_Text(TEXT_UNIT_CAPTION_TYPES + (config ? config->unit_type : 0)));
}

void Print_Page_Head(unsigned refresh_seconds, const char* refresh_url, const char* heading_colour,
                     unsigned heading_points, const char* heading, unsigned top_margin, const char* page_name,
                     bool has_form) {
  char style[120];
  uint8_t background = cgi_image.general_settings.page_background;
  if (background >= 1 && background <= 3) {
    snprintf(style, sizeof style, "background-color:%s;", background_colours[background - 1]);
  } else {
    snprintf(style, sizeof style, "background-color:%s; background-image: url(images/rmbck%.1u.jpg);",
             background_colours[2], 3u);
  }
  printf("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>NRV-LX/HB2 %s%s%s</title>\r\n"
         "<link rel=\"stylesheet\" type=\"text/css\" href=\"nrv-lx.css\">\r\n",
         heading, page_name ? " - " : "", page_name ? page_name : "");
  // The page goes on by itself, unless the operator typed into its form:
  // what was typed is not thrown away. Without scripts the refresh stands.
  // A page showing refused entries to be mended holds them from the start.
  const bool held = Refused_Entries();
  if (!held) {
    printf("<noscript><meta http-equiv=\"refresh\" content=\"%u; url=%s\"></noscript>\r\n", refresh_seconds,
           refresh_url);
  }
  printf("<script>\r\nvar mend = %s, held = mend, going_on = 0;\r\n"
         "function go_on() { going_on = setTimeout(function () { location.replace(\"%s\"); }, %u); }\r\n"
         "%s%s</script>\r\n</head>\r\n",
         held ? "true" : "false", refresh_url, refresh_seconds * 1000, HOLD_SCRIPT, BACK_CACHE_SCRIPT);
  printf("<body style=\"%s background-repeat:no-repeat; background-attachment:fixed; margin-top:%upx; padding:0px\">\r\n"
         "<center>\r\n<h1 style=\"color:%s; font-size:%upt\">%s</h1>\r\n",
         style, top_margin, heading_colour, heading_points, heading);
  if (page_notice) printf("<p style=\"color:%s; font-weight:bold\">%s</p>\r\n", TEXT_RED, page_notice);
  // A page that goes back to the overview by itself says so: a form left
  // half filled in would be lost then, were it not for the script above.
  if (strncmp(refresh_url, "nrvstatus.cgi?100", 17) == 0) {
    printf("<p class=\"note\" id=\"returns\" data-stays=\"%s\">", Get_Text(TEXT_NAV_STAYS));
    if (held) {
      fputs(Get_Text(TEXT_NAV_STAYS), stdout);
    } else {
      printf(Get_Text(TEXT_NAV_RETURNS), static_cast<int>(refresh_seconds));
      if (has_form) printf(" %s", Get_Text(TEXT_NAV_RETURNS_STOPS));
    }
    fputs("</p>\r\n", stdout);
  }
  Print_Refusal_Summary();
  Print_Post_Outcome();
}

void Put_Way_Back(const char* back_url, int back_text, const char* home_url, int back_title) {
  if (back_url) {
    printf("<a href=\"%s\" id=\"back\" class=\"way\"", back_url);
    if (back_title) printf(" title=\"%s\"", Get_Text(back_title));
    printf(">%s</a>\r\n   ", Get_Text(back_text));
  }
  printf("<a href=\"%s\" id=\"home\" class=\"way\" title=\"%s\">%s</a>", home_url, Get_Text(1120), Get_Text(TEXT_NAV_OVERVIEW));
}

void Print_No_Rights_Page() {
  char url[48];
  Print_Cgi_Header();
  form_posted = POST_NONE;  // nothing of a form is taken without the rights
  snprintf(url, sizeof url, "nrvstatus.cgi?1000101%.2u%.10u", static_cast<unsigned>(request_user_slot),
           request_session);
  Print_Page_Head(30, url, "#000000", 18, Get_Text(210), 80, nullptr, false);
  fputs("</center>\r\n</body>\r\n</html>\r\n", stdout);
}

// A choice's row names it by its label where a post's entry was not
// taken, and its note follows the buttons.
void Put_Choice_Head(const char* row_colour, const char* label, unsigned field) {
  Note_Field_Label(field, label);
  Put_Row_Head(row_colour, label);
}

void Put_Choice_End(unsigned field) {
  Put_Refusal_Note(field);
  Put_Row_End();
}

void Print_Radio_Row(const char* row_colour, const char* label, unsigned field, unsigned value, const char* text0,
                     const char* text1) {
  Put_Choice_Head(row_colour, label, field);
  Put_Button(field, value == 0, 0, text0);
  Put_Button(field, value != 0, 1, text1);
  Put_Choice_End(field);
}

void Print_Radio_Row_3(const char* row_colour, const char* label, unsigned field, unsigned value, const char* text0,
                       const char* text1, const char* text2) {
  Put_Choice_Head(row_colour, label, field);
  if (value <= 2) {
    const char* const texts[3] = {text0, text1, text2};
    for (unsigned i = 0; i < 3; i++) {
      printf("    <input type=radio name=\"p%.4u\" %s value=\"%.1u\"> %s\r\n", field, Checked(value == i), i, texts[i]);
    }
  }
  Put_Choice_End(field);
}

void Print_Radio_Row_5(const char* row_colour, const char* label, unsigned field, unsigned value) {
  Put_Choice_Head(row_colour, label, field);
  for (unsigned i = 0; i < 5; i++) {
    char number[4];
    snprintf(number, sizeof number, "%u", i);
    Put_Button(field, value == i, i, number);
  }
  Put_Choice_End(field);
}

void Print_Radio_Rows_4(const char* row_colour, const char* label, unsigned field, unsigned value) {
  Note_Field_Label(field, label);
  for (unsigned i = 0; i < 4; i++) {
    Put_Row_Head(row_colour, i == 0 ? label : " ");
    Put_Button(field, value == i, i, Get_Text(642 + static_cast<int>(i)));
    if (i == 3) Put_Refusal_Note(field);
    Put_Row_End();
  }
}

void Print_Select_Row(const char* label, unsigned field, unsigned count, unsigned selected, int first_text) {
  Note_Field_Label(field, label);
  printf(" <tr height=25 style=\"background-color:#cccccc\">\r\n  <td></td>\r\n  <td id=bb12l>%s</td>\r\n"
         "  <td id=bn12l><select name=\"p%.3u\" size=1>\r\n",
         label, field);
  for (unsigned i = 0; i < count; i++) {
    printf("      <option %s value=\"%u\"> %s\r\n", i == selected ? "selected" : "", i,
           Get_Text(first_text + static_cast<int>(i)));
  }
  fputs("  </select>", stdout);
  Put_Refusal_Note(field);
  fputs("</td>\r\n </tr>\r\n", stdout);
}

void Print_Checkbox_Row(uint8_t flag0, uint8_t flag1, uint8_t flag2, uint8_t flag3, unsigned field) {
  static const char* const captions[4] = {"1", "2", "3", "4/Log"};
  const uint8_t flags[4] = {flag0, flag1, flag2, flag3};
  Put_Choice_Head("#cccccc", Get_Text(213), field);
  for (unsigned i = 0; i < 4; i++) {
    printf("   <input type=checkbox name=\"p%.3u\" %s value=%.1u>%s\r\n", field, Checked(flags[i] != 0), i, captions[i]);
  }
  Put_Choice_End(field);
}

void Print_Checkbox_Row_Bits(unsigned mask) {
  Put_Choice_Head("#cccccc", Get_Text(214), 30);
  for (unsigned i = 0; i < 4; i++) {
    printf("   <input type=checkbox name=\"p%.3u\" %s value=%.1u>%c\r\n", 30u, Checked((mask >> i) & 1), i,
           static_cast<char>('1' + i));
  }
  Put_Choice_End(30);
}

void Print_Tab_Bar(unsigned count, unsigned unit, unsigned first_slot, unsigned selected, unsigned mode,
                   const char* text_a, const char* text_b, const char* base_url) {
  if (count > BIG_TAB_COLUMNS) count = BIG_TAB_COLUMNS;
  Put_Table_Head(BIG_TAB_COLUMNS, 60);
  for (unsigned r = 0; r < count; r++) {
    unsigned status = Slot_Status(unit, first_slot + r);
    const char* tab_class;
    int number = static_cast<int>(r + 1);
    switch (mode) {
      case TAB_BAR_SLOTS:
        tab_class = Class_For(r == selected, true, status);
        Put_Tab(tab_class, base_url, unit, first_slot + r + 1, Slot_Name(unit, first_slot + r), CONFIG_TEXT_SIZE - 1,
                number);
        break;
      case TAB_BAR_SUPPLY:
        tab_class = Class_For(r == selected, true, status);
        Put_Tab(tab_class, base_url, unit, r + 1, r < SUPPLY_TABS ? cgi_image.general_settings.voltage_input_name[r] : "",
                sizeof cgi_image.general_settings.voltage_input_name[0] - 1, number);
        break;
      case TAB_BAR_LAST_TWO: {
        // The last two tabs are pages of the unit itself, not slots: titled by
        // the caller's texts, the last one always in the neutral colour.
        const char* title = Slot_Name(unit, r);
        unsigned n = CONFIG_TEXT_SIZE - 1;
        if (r + 2 == count) {
          title = text_a, n = 255;
        } else if (r + 1 == count) {
          title = text_b, n = 255, status = 1;
        }
        Put_Tab(Class_For(r == selected, true, status), base_url, unit, r + 1, title, n, number);
        break;
      }
      default:
        tab_class = Class_For(r == selected, true, status);
        printf("<td %s><a href=\"%s%.2u%.2u%.10u\" title=\"%s %.1u\"> %d </a></td>\r\n", tab_class, base_url, r + 1,
               static_cast<unsigned>(request_user_slot), request_session, text_a, r + 1, number);
        break;
    }
  }
  if (count < BIG_TAB_COLUMNS) printf("  <td colspan=%u></td>\r\n", BIG_TAB_COLUMNS - count);
  Put_Table_End();
}

void Print_Tab_Bar_10(unsigned unit, unsigned first_slot, unsigned selected, const char* base_url) {
  unsigned count = first_slot < CONFIG_SENSORS ? CONFIG_SENSORS - first_slot : 0;
  Put_Small_Tabs(unit, first_slot, count < 10 ? count : 10, selected, base_url, 0);
}

void Print_Tab_Bar_12(unsigned unit, unsigned selected, const char* base_url) {
  Put_Small_Tabs(unit, 0, 12, selected, base_url, 0);
}

void Print_Tab_Bar_16(unsigned unit, unsigned selected, const char* base_url) {
  Put_Small_Tabs(unit, 0, 16, selected, base_url, 0);
}

void Print_Tab_Bar_32(unsigned unit, unsigned selected, const char* base_url) {
  Put_Small_Tabs(unit, 0, 32, selected, base_url, 16);
}

void Print_Tab_Bar_Supply(unsigned unit, unsigned selected, const char* base_url) {
  Put_Table_Head(BIG_TAB_COLUMNS, 60);
  for (unsigned i = 0; i < SUPPLY_TABS; i++) {
    uint8_t state = cgi_image.system_state.voltage_state[i];
    unsigned status = state == 4 ? 4 : (state == 5 || state == 6) ? 2 : 0;  // ok, alarm, info
    Put_Tab(Class_For(i == selected, true, status), base_url, unit, i + 1,
            cgi_image.general_settings.voltage_input_name[i], sizeof cgi_image.general_settings.voltage_input_name[0] - 1,
            static_cast<int>(i + 1));
  }
  printf("  <td colspan=%u></td>\r\n", BIG_TAB_COLUMNS - SUPPLY_TABS);
  Put_Table_End();
}

bool Fahrenheit_Set() { return cgi_image.general_settings.temperature_unit == 1; }

namespace {

bool Temperature_Slot(unsigned unit, unsigned slot) {
  const UnitConfig* config = Config_Of(unit);
  if (!config || slot >= CONFIG_SENSORS) return false;
  switch (config->sensor_type[slot]) {
    case SENSOR_TYPE_TEMPERATURE:
    case SENSOR_TYPE_WL_TEMPERATURE_D:
    case SENSOR_TYPE_WL_TEMPERATURE_E:
    case SENSOR_TYPE_WL_COOLING_DEVICE:
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t Quarter_Delta_To_Display(int32_t value) { return Display_Degrees(value, DEGREES_DIFFERENCE, Fahrenheit_Set()); }

int32_t Quarter_Offset_To_Display(int32_t value) { return Display_Degrees(value, DEGREES_OFFSET, Fahrenheit_Set()); }

int32_t Display_To_Quarter_Deg(int32_t value, bool absolute, int32_t lo, int32_t hi, int32_t step) {
  return Display_Degrees_To_Quarter(value, absolute ? DEGREES_ABSOLUTE : DEGREES_DIFFERENCE, Fahrenheit_Set(), lo, hi,
                                    step);
}

int32_t Display_To_Quarter_Deg_Slot(int32_t value, bool delta, const char* unit_text, unsigned unit, unsigned slot,
                                    int32_t lo, int32_t hi) {
  if (!Temperature_Slot(unit, slot)) return value;
  bool fahrenheit = Fahrenheit_Set();
  if (unit_text && strchr(unit_text, 'C')) {
    fahrenheit = false;
  } else if (unit_text && strchr(unit_text, 'F')) {
    fahrenheit = true;
  }
  return Display_Degrees_To_Quarter(value, delta ? DEGREES_OFFSET : DEGREES_ABSOLUTE, fahrenheit, lo, hi, 1);
}
