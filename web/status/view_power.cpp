// The power module, power strip, power main and supply unit pages, and the
// power (1400..1647) and supply (1800..1829) placeholders.
#include <cstdio>
#include <cstring>

#include "common/text_table.h"
#include "common/unit_type.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/common/web_rights.h"
#include "web/status/status_format.h"
#include "web/status/status_later.h"
#include "web/status/status_place.h"
#include "web/status/view_common.h"

// Set by Print_Module_Page before each module template and read by the module and strip
// placeholders while it prints. current_outlet is set by codes 1570..1577 and read by codes
// 1580..1587 after them, so a template has to name the outlet first.
unsigned current_module;
unsigned current_outlet;

namespace {

constexpr const char* BLACK = "#000000";
constexpr unsigned MODULES = 4;
constexpr size_t POWER_SETTING_AT = 2992;  // UnitConfig +2992 + 4 slot: a slot's mark, shown with text 697

// One template set of the module page printer.
struct ModuleSet {
  uint8_t type;
  // Decides where each module's slots start (3 * module or 10 * module) and which slot is checked
  // for the detail template.
  uint8_t slots;  // per module: 3, or 10 for the power strips
  const char* head;
  const char* fitted;
  // Chosen when the check slot's status is 20; otherwise detail_b is printed.
  const char* detail_a;  // check slot in status 20
  const char* detail_b;
};

// Show_Power_Modules_S picks rows 3 and 4 by position, so the QEL_S and QEL_SB rows must keep
// their places.
const ModuleSet module_sets[] = {
    {UNIT_TYPE_QEL_4, 3, "nrvqel4a.html", "nrvqel4d.html", "nrvqel4f.html", "nrvqel4g.html"},
    {UNIT_TYPE_QEL_8, 3, "nrvqel8a.html", "nrvqel4d.html", "nrvqel8f.html", "nrvqel8g.html"},
    {UNIT_TYPE_QEL_6, 3, "nrvqel6a.html", "nrvqel4d.html", "nrvqel6f.html", "nrvqel6g.html"},
    {UNIT_TYPE_QEL_S, 3, "nrvqelsa.html", "nrvqel4d.html", "nrvqelsf.html", "nrvqelsg.html"},
    {UNIT_TYPE_QEL_SB, 3, "nrvqelsb.html", "nrvqel4d.html", "nrvqelsh.html", "nrvqelsi.html"},
    {UNIT_TYPE_QEL_8X, 10, "nrvqel8xa.html", "nrvqel8xb.html", "nrvqel8xc.html", "nrvqel8xd.html"},
    {UNIT_TYPE_QEL_6X, 10, "nrvqel6xa.html", "nrvqel8xb.html", "nrvqel6xc.html", "nrvqel6xd.html"},
    {UNIT_TYPE_QEL_SX, 10, "nrvqelsxa.html", "nrvqel8xb.html", "nrvqelsxc.html", "nrvqelsxd.html"},
};

// The output order is head, four module tabs (empty modules use nrvqel4e), nrvqel4b, the details
// of fitted modules only, then nrvqel4c. The head is printed with current_module 0, and the value
// of the last fitted module stays after the call.
void Print_Module_Page(unsigned page, unsigned unit, const ModuleSet& set) {
  unsigned mask = cgi_image.unit_config[unit].module_mask;
  current_module = 0;
  Print_Template(page, unit, 0, set.head);
  for (unsigned m = 0; m < MODULES; m++) {
    current_module = m;
    Print_Template(page, unit, 0, (mask >> m) & 1 ? set.fitted : "nrvqel4e.html");
  }
  Print_Template(page, unit, 0, "nrvqel4b.html");
  for (unsigned m = 0; m < MODULES; m++) {
    if (!((mask >> m) & 1)) continue;
    current_module = m;
    // The check slot is the last slot of the module: with three slots, module 1 checks slot 5, and
    // with ten slots, module 1 checks slot 19.
    unsigned check = set.slots * m + (set.slots == 3 ? 2 : 9);
    Print_Template(page, unit, 0, View_Status(unit, check) == 20 ? set.detail_a : set.detail_b);
  }
  Print_Template(page, unit, 0, "nrvqel4c.html");
}

bool Module_Fitted(unsigned unit) {
  // A current_module of 4 or more counts as not fitted rather than reading a bit past the four
  // modules.
  return current_module < MODULES && ((cgi_image.unit_config[unit].module_mask >> current_module) & 1);
}

int32_t Slot_Setting(unsigned unit, unsigned slot) {
  int32_t v = 0;
  if (slot < UNIT_SENSORS) {
    // memcpy reads the four bytes from their byte offset without assuming alignment. For example,
    // slot 3 reads from offset 3004 of the configuration.
    memcpy(&v, reinterpret_cast<const uint8_t*>(&cgi_image.unit_config[unit]) + POWER_SETTING_AT + 4 * slot, sizeof v);
  }
  return v;
}

// The option that shows the phase sums of a power main unit.
bool Phase_Sums() { return cgi_image.system_state.qel_ravid == 1; }

bool Low_Or_High(unsigned status) { return status == 7 || status == 8; }

void Place_Class_Word(PageLine& line, unsigned status) {
  // Status 7 and 8 get their own class word, and every other status, including 0 for an
  // out-of-range slot, gets "sts_ok".
  Place_Text(line, status == 7 ? "sts_low" : status == 8 ? "sts_high" : "sts_ok");
}

void Place_Status_Colour(PageLine& line, unsigned status) {
  Place_Text(line, Page_Colour(Status_Colour_Index(status)));
}

// Only bit 0 of the output word is shown, as "1" or "0".
void Place_Switch(PageLine& line, unsigned unit, unsigned item) { Place_Text(line, View_Word(unit, item) & 1 ? "1" : "0"); }

// Codes 1586/1640..1647 and 1587/1630..1637: the mark of a slot.
void Place_Setting(PageLine& line, unsigned unit, unsigned slot, bool style) {
  int32_t setting = Slot_Setting(unit, slot);
  // A setting of 0 shows nothing in either style.
  if (!setting) return;
  if (style) {
    Place_Format(line, "style=\"color:%s\"", TEXT_ORANGE);
  } else {
    Place_Format(line, "%s %u.", Get_Text(697), static_cast<unsigned>(setting));
  }
}

// The phase values of a power main unit: 1400..1461 (and the sums).
bool Place_Main_Code(PageLine& line, unsigned code, unsigned unit) {
  if (code >= 1400 && code <= 1420) {
    unsigned n = code - 1400;
    // n = code - 1400. Even n from 4 to 14 give the colour of status slot (n - 4) / 2, that is
    // 0..5, and every other n shows the value of slot n in tenths. So 1406 colours by slot 1, and
    // 1405 shows slot 5's value.
    if (n >= 4 && n <= 14 && n % 2 == 0) {
      Place_Text(line, Low_Or_High(View_Status(unit, (code - 1404) / 2)) ? TEXT_RED : TEXT_GREEN);
    } else {
      Place_Tenths(line, View_Value(unit, n));
    }
  } else if (code >= 1424 && code <= 1444) {
    unsigned n = code - 1400;
    if (n >= 28 && n <= 38 && n % 2 == 0) {
      // The same split for the second block: even n from 28 to 38 colour by slots 6..11 (1430 uses
      // slot 7), and other n show the value of slot n.
      Place_Text(line, Low_Or_High(View_Status(unit, (code - 1428) / 2 + 6)) ? TEXT_RED : TEXT_GREEN);
    } else {
      Place_Tenths(line, View_Value(unit, n));
    }
  } else if (code == 1421 || code == 1445) {
    if (Phase_Sums()) {
      unsigned first = code == 1421 ? 9 : 33;
      uint16_t sum = 0;
      // Adds the low 16 bits of the three values at first, first + 2 and first + 4 in 16-bit
      // arithmetic, so the sum wraps at 65536. For example, 123 + 130 + 127 = 380 prints "38.0".
      for (unsigned k = 0; k < 3; k++) sum = static_cast<uint16_t>(sum + (View_Value(unit, first + 2 * k) & 0xFFFF));
      Place_Format(line, "%u.%.1u", sum / 10u, sum % 10u);
    }
  } else if (code == 1422 || code == 1446) {
    if (Phase_Sums()) Place_Text(line, "A");
  } else if (code >= 1450 && code <= 1461) {
    Place_Class_Word(line, View_Status(unit, code - 1450));
  } else if (code >= 1470 && code <= 1481) {
    Place_Slot_Name_Of(line, unit, code - 1470);
  } else {
    return false;
  }
  return true;
}

// The codes of a module of three slots, 1500..1514.
bool Place_Module_Code(PageLine& line, unsigned code, unsigned unit) {
  bool fitted = Module_Fitted(unit);
  // The mask keeps the module in 0..3. Module 2 uses slots 6 and 7, which codes 1501 and 1506
  // print as "07" and "08".
  unsigned m = current_module & 3;
  unsigned a = 3 * m, b = a + 1;
  unsigned sa = View_Status(unit, a), sb = View_Status(unit, b);
  switch (code) {
    case 1500: Place_Format(line, "%d", static_cast<int>(m + 1)); break;
    case 1501: Place_Format(line, "%.2u", a + 1); break;
    case 1506: Place_Format(line, "%.2u", a + 2); break;
    case 1502:
      if (fitted) Place_Slot_Name_Of(line, unit, a); else Place_Text(line, Get_Text(1062));
      break;
    case 1503:
      if (fitted) Place_Class_Word(line, sa); else Place_Text(line, "sts_ok");
      break;
    case 1504: Place_Text(line, !fitted ? BLACK : Low_Or_High(sa) ? TEXT_RED : TEXT_GREEN); break;
    case 1505: if (fitted) Place_Tenths(line, View_Value(unit, a)); break;
    case 1507: if (fitted) Place_Slot_Name_Of(line, unit, b); break;
    case 1508: if (fitted) Place_Status_Colour(line, sb); else Place_Text(line, BLACK); break;
    case 1509:
      if (!fitted) break;
      if (sb == 5) Place_Text(line, Get_Text(694)); else Place_Status_Name(line, sb);
      break;
    case 1510: if (fitted) Place_Switch(line, unit, a); break;
    case 1511:
      // The colour is red for status 7 or 8 on slot a. Otherwise it is green only when slot b's
      // status is 4, 9 or 10, and red for any other value of b.
      Place_Text(line, !fitted                          ? BLACK
                       : Low_Or_High(sa)                  ? TEXT_RED
                       : (sb == 4 || sb == 9 || sb == 10) ? TEXT_GREEN
                                                          : TEXT_RED);
      break;
    case 1512:
      if (!fitted) break;
      if (sb == 5) Place_Text(line, "nP"); else Place_Tenths(line, View_Value(unit, a));
      break;
    case 1513:
      if (!fitted) break;
      // A slot with a setting shows the orange style attribute instead of its switch state.
      if (Slot_Setting(unit, a) == 0) Place_Switch(line, unit, a); else Place_Format(line, "style=\"color:%s\"", TEXT_ORANGE);
      break;
    case 1514: if (fitted) Place_Setting(line, unit, a, false); break;
    default: return false;
  }
  return true;
}

// The codes of a power strip module of ten slots, 1520..1647.
bool Place_Strip_Code(PageLine& line, unsigned code, unsigned unit) {
  bool fitted = Module_Fitted(unit);
  unsigned m = current_module & 3;
  // The strip's slots start at 10 * module, and slot 8 of them is the meter. For module 1 the
  // meter is slot 18, which code 1551 prints as "19".
  unsigned base = 10 * m, meter = base + 8;
  unsigned sm = View_Status(unit, meter);
  // Limited to 0..7 so that base + k stays among the module's first eight slots.
  unsigned k = current_outlet & 7;
  if (code >= 1520 && code <= 1527) {
    if (fitted) Place_Data(line, cgi_image.unit_config[unit].output_name[base + code - 1520], CONFIG_TEXT_SIZE);
  } else if (code >= 1530 && code <= 1537) {
    if (fitted) Place_Switch(line, unit, base + code - 1530);
  } else if (code >= 1540 && code <= 1547) {
    // Outlet numbers are printed even for a module that is not fitted.
    Place_Format(line, "%u", base + code - 1540 + 1);
  } else if (code == 1551) {
    Place_Format(line, "%.2u", base + 9);
  } else if (code == 1552) {
    if (fitted) Place_Slot_Name_Of(line, unit, meter); else Place_Text(line, Get_Text(1062));
  } else if (code == 1553) {
    if (fitted) Place_Class_Word(line, sm); else Place_Text(line, "sts_ok");
  } else if (code == 1554) {
    Place_Text(line, !fitted ? BLACK : Low_Or_High(sm) ? TEXT_RED : TEXT_GREEN);
  } else if (code == 1555) {
    if (fitted) Place_Tenths(line, View_Value(unit, meter));
  } else if (code == 1558) {
    if (fitted) Place_Status_Colour(line, sm); else Place_Text(line, BLACK);
  } else if (code == 1559) {
    if (fitted) {
      if (sm == 5) Place_Text(line, Get_Text(694)); else Place_Status_Name(line, sm);
    }
  } else if (code == 1561) {
    Place_Text(line, !fitted                          ? BLACK
                     : sm == 6                          ? TEXT_ORANGE
                     : (sm == 4 || sm == 9 || sm == 10) ? TEXT_GREEN
                                                        : TEXT_RED);
  } else if (code == 1562) {
    if (fitted) {
      if (sm == 5) Place_Text(line, "nP"); else Place_Tenths(line, View_Value(unit, meter));
    }
  } else if (code >= 1570 && code <= 1577) {
    // Prints nothing; it only sets the outlet that the later codes of the same template read.
    current_outlet = code - 1570;
  } else if (code == 1580) {
    if (fitted) Place_Slot_Name_Of(line, unit, base + k);
  } else if (code == 1581) {
    if (fitted) Place_Tenths(line, View_Value(unit, base + k));
  } else if (code == 1582 || code == 1585) {
    Place_Format(line, code == 1582 ? "%u" : "%.2u", base + k + 1);
  } else if (code == 1583) {
    Place_Text(line, View_Status(unit, base + k) == 9 ? "0" : "1");
  } else if (code == 1584) {
    unsigned s = View_Status(unit, base + k);
    // Maps status 4, 6, 7 and 8 to their pictures; any other status, or a module that is not
    // fitted, gives "dtoff".
    Place_Text(line, !fitted ? "dtoff" : s == 4 ? "dtgrn" : s == 6 ? "dtorg" : s == 7 ? "dtgrb" : s == 8 ? "dtred" : "dtoff");
  } else if (code == 1586 || code == 1587) {
    if (fitted) Place_Setting(line, unit, base + k, code == 1586);
  } else if (code >= 1630 && code <= 1637) {
    if (fitted) Place_Setting(line, unit, base + code - 1630, false);
  } else if (code >= 1640 && code <= 1647) {
    if (fitted) Place_Setting(line, unit, base + code - 1640, true);
  } else {
    return false;
  }
  return true;
}

bool Power_Code_Known(unsigned code) {
  // These ranges decide which codes Place_Power claims. A code inside them that no sub-handler
  // writes still ends the chain with empty text.
  static const uint16_t ranges[][2] = {{1400, 1422}, {1424, 1446}, {1450, 1461}, {1470, 1481}, {1500, 1514},
                                       {1520, 1527}, {1530, 1537}, {1540, 1547}, {1551, 1555}, {1558, 1559},
                                       {1561, 1562}, {1570, 1587}, {1630, 1637}, {1640, 1647}};
  for (const auto& r : ranges) {
    if (code >= r[0] && code <= r[1]) return true;
  }
  return false;
}

// Only a monitoring value of 2 counts as fitted; p & 1 keeps the index at 0 or 1.
bool Supply_Fitted(unsigned p) { return cgi_image.general_settings.supply_monitoring[p & 1] == 2; }

}  // namespace

void Show_Power_Main(unsigned page, unsigned unit, unsigned variant) {
  Print_Template(page, unit, 0, variant == 0 ? "nrvqelm.html" : "nrvqel32.html");
}

// A unit type with no row in module_sets prints nothing at all.
void Show_Power_Modules(unsigned page, unsigned unit) {
  if (!Unit_Is_Bus(unit)) return;
  unsigned type = cgi_image.unit_config[unit].unit_type;
  for (const ModuleSet& set : module_sets) {
    if (set.type == type) {
      Print_Module_Page(page, unit, set);
      return;
    }
  }
}

void Show_Power_Modules_S(unsigned page, unsigned unit, unsigned variant) {
  if (!Unit_Is_Bus(unit)) return;
  // Variant 0 uses the QEL_S row (index 3), and any other variant uses the QEL_SB row (index 4).
  Print_Module_Page(page, unit, module_sets[variant == 0 ? 3 : 4]);
}

void Show_Supply_Units(unsigned page) {
  Print_Template(page, 0, 0, "nrvvolt1.html");
  for (unsigned p = 0; p < 2; p++) {
    // Each fitted supply prints nrvvolt3 with its number 0 or 1 passed as the unit, which
    // Place_Supply reads as the supply.
    if (Supply_Fitted(p)) Print_Template(page, p, 0, "nrvvolt3.html");
  }
  Print_Template(page, 0, 0, "nrvvolt2.html");
}

// The sub-handlers run in order: main, then module, then strip. The code ranges of the three do
// not overlap, so the first one that knows a code writes it.
bool Place_Power(PageLine& line, unsigned code, unsigned unit, unsigned) {
  if (!Power_Code_Known(code)) return false;
  if (!Unit_Is_Bus(unit)) return true;
  if (Place_Main_Code(line, code, unit)) return true;
  if (Place_Module_Code(line, code, unit)) return true;
  return Place_Strip_Code(line, code, unit);
}

bool Place_Supply(PageLine& line, unsigned code, unsigned unit, unsigned) {
  if (code < 1800 || code > 1829) return false;
  const GeneralSettings& settings = cgi_image.general_settings;
  const SystemState& state = cgi_image.system_state;
  unsigned p = unit & 1;  // the supply page passes 0 or 1
  // j is used only by codes 1804..1806. For smaller codes the unsigned subtraction wraps, but the
  // result is not read. For example, supply 1 and code 1805 give sensor 4, printed "05".
  unsigned j = (code - 1804) % 3;
  unsigned sensor = 3 * p + j;
  uint8_t unit_state = state.supply_state[p];
  switch (code) {
    // The supplies are numbered 5 and 6 on the page.
    case 1800: Place_Format(line, "%u", p + 5); break;
    case 1801: Place_Data(line, settings.supply_name[p], sizeof settings.supply_name[p]); break;
    case 1804: case 1805: case 1806: Place_Format(line, "%.2u", sensor + 1); break;
    case 1807: case 1808: case 1809:
      Place_Data(line, settings.voltage_input_name[3 * p + code - 1807], CONFIG_TEXT_SIZE);
      break;
    case 1810: case 1811: case 1812: {
      uint8_t s = state.voltage_state[3 * p + code - 1810];
      Place_Text(line, s == 5 ? "sts_low" : s == 6 ? "sts_high" : "sts_ok");
      break;
    }
    case 1813: case 1814: case 1815: {
      uint8_t s = state.voltage_state[3 * p + code - 1813];
      Place_Text(line, s == 5 || s == 6 ? TEXT_RED : TEXT_GREEN);
      break;
    }
    case 1816: case 1817: case 1818:
      Place_Format(line, "%d", static_cast<int>(state.voltage[3 * p + code - 1816]));
      break;
    case 1821:
      // States 5 and 6 take the configuration picture ahead of any alarm, and a supply with
      // neither gets a plain green background.
      if (unit_state == 5 || unit_state == 6) {
        Place_Text(line, "background-image: url(images/b_config.gif);");
      } else if (Supply_Has_Alarm(p)) {
        Place_Text(line, "background-image: url(images/b_alarm.gif);");
      } else {
        Place_Text(line, "background-color:#009900;");  // a row, black on green
      }
      break;
    case 1822:
      Place_Text(line, Get_Text(unit_state == 6 ? 204 : unit_state == 5 ? 1014 : Supply_Has_Alarm(p) ? 201 : 202));
      break;
    // Passes code 1297 on to Place_General with the same unit.
    case 1829: Place_General(line, 1297, unit, 0); break;
    default: return false;
  }
  return true;
}
