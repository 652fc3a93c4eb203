// The access, liquid-cooling and cooling unit pages and the cooling
// placeholders (1300..1398 liquid cooling, 1900..1943 cooling devices).
#include <cstdio>

#include "common/segment.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/temperature.h"
#include "common/text_table.h"
#include "web/common/cgi_display.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/status_colours.h"
#include "web/common/web_rights.h"
#include "web/status/status_format.h"
#include "web/status/status_later.h"
#include "web/status/view_common.h"

namespace {

constexpr const char* GREY = "#cccccc";
// Readings are in quarter degrees, and any value above 240 is shown as "--" instead of a number.
constexpr int32_t NO_READING = 240;  // quarter degrees above this: no reading
constexpr unsigned COOLING_DEVICES = 10;

// Indexed by device number 0..9, with the master first; also used for the tab titles.
const char* const device_names[COOLING_DEVICES] = {"Master",  "Slave 1", "Slave 2", "Slave 3", "Slave 4",
                                                   "Slave 5", "Slave 6", "Slave 7", "Slave 8", "Slave 9"};

char Degree_Letter() { return cgi_image.general_settings.temperature_unit == 1 ? 'F' : 'C'; }

// Converts a quarter-degree reading into the page's chosen unit through the general settings of
// the snapshot.
int32_t Display(int32_t quarter) { return Quarter_Deg_To_Display(quarter, cgi_image.general_settings); }

void Place_Temperature(PageLine& line, int32_t v) {
  if (v > NO_READING) {
    Place_Format(line, "--&deg;%c", Degree_Letter());
  } else {
    Place_Format(line, "%d&deg;%c", static_cast<int>(Display(v)), Degree_Letter());
  }
}

void Place_Plain_Temperature(PageLine& line, int32_t v) {
  if (v > NO_READING) {
    Place_Text(line, "--");
  } else {
    Place_Format(line, "%d", static_cast<int>(Display(v)));
  }
}

// Number of devices of a cooling unit: four slots each, at most ten.
unsigned Device_Count(unsigned unit) { return Cooling_Device_Count(cgi_image.unit_status[unit].sensor_count); }

// The device shown: the stored choice when it exists, else the master.
unsigned Selected_Device(unsigned unit) {
  // Read from the CGI slot of the shared segment, where Show_Cooling stored it before the template
  // was printed, and checked against the unit's current sensor count.
  uint8_t s = Shm_Get_Byte(&shared_segment->set_requests[unit][SLOT_CGI].device_select);
  return Cooling_Device_Shown(s, cgi_image.unit_status[unit].sensor_count);
}

// Device tab picture: alarm beats warning beats ok over the device's first three slots.
const char* Device_Picture(unsigned unit, unsigned d) {
  // Any status of 5, 7 or 8 returns at once, while status 6 only remembers the warning picture, so
  // an alarm in a later slot still wins.
  const char* picture = "wem_g";
  for (unsigned k = 0; k < 3; k++) {
    unsigned status = View_Status(unit, 4 * d + k);
    if (status == 5 || status == 7 || status == 8) return "wem_a";
    if (status == 6) picture = "wem_w";
  }
  return picture;
}

// Devices past the unit's count get a blank picture without a link.
void Place_Device_Tab(PageLine& line, unsigned unit, unsigned d) {
  if (d >= Device_Count(unit)) {
    Place_Text(line, "<img src=\"images/wem_b.gif\" border=0>");
    return;
  }
  // The link query is "114", then unit + 1, d + 17 and the user slot as two digits each, then the
  // session as ten digits, 19 digits in all. For example, unit 0, device 2, user 3 and session 42
  // give "1140119030000000042".
  Place_Format(line, "<a href=\"nrvstatus.cgi?114%.2u%.2u%.2u%.10u\" title=\"%s %s\"><img src=\"images/%s.gif\" border=0></a>",
               unit + 1, d + 17, static_cast<unsigned>(request_user_slot), request_session, Get_Text(693),
               device_names[d], Device_Picture(unit, d));
}

bool Place_Device_Code(PageLine& line, unsigned code, unsigned unit) {
  // Each device owns four consecutive slots, so device 2 starts at slot 8 and code 1931 names slot
  // 9.
  unsigned s = Selected_Device(unit);
  unsigned first = 4 * s;
  if (code >= 1900 && code <= 1909) {
    Place_Text(line, code - 1900 == s ? "#666666" : "#ffffff");
  } else if (code >= 1910 && code <= 1919) {
    Place_Device_Tab(line, unit, code - 1910);
  } else if (code == 1920) {
    Place_Text(line, device_names[s]);
  } else if (code >= 1930 && code <= 1933) {
    Place_Slot_Name_Of(line, unit, first + code - 1930);
  } else if (code >= 1934 && code <= 1937) {
    Place_Text(line, Page_Colour(Status_Colour_Index(View_Status(unit, first + code - 1934))));
  } else if (code == 1938 || code == 1939) {
    Place_Status_Name(line, View_Status(unit, first + code - 1938));
  } else if (code == 1940 || code == 1941) {
    SensorLook look;
    // Codes 1940 and 1941 take the look of the device's third and fourth slots, because code -
    // 1938 gives 2 or 3.
    Sensor_Format(unit, first + code - 1938, &look);
    Place_Format(line, "%s%s", look.cooling_device ? "wem_" : "sts_", look.class_word);
  } else if (code == 1942) {
    Place_Format(line, "%d", static_cast<int>(Sensor_Value_To_Display(View_Value(unit, first + 2), unit, first + 2)));
  } else if (code == 1943) {
    // The integer division by 4 drops the remainder, so a value of 87 prints as 21.
    Place_Format(line, "%d", static_cast<int>(View_Value(unit, first + 3) / 4));
  } else {
    return false;
  }
  return true;
}

// The liquid-cooling codes; v is the unit's value array.
bool Place_Liquid_Code(PageLine& line, unsigned code, unsigned unit, unsigned index) {
  // Bits 0..2 of v[27] mark which of the three circuits are fitted, and v[2] and v[3] are read as
  // bit sets of faults and warnings.
  const int32_t* v = cgi_image.unit_status[unit].sensor_value;
  uint32_t fitted = static_cast<uint32_t>(v[27]);
  uint32_t faults = static_cast<uint32_t>(v[2]);
  uint32_t warnings = static_cast<uint32_t>(v[3]);
  auto circuit = [fitted](unsigned c) { return (fitted >> c) & 1; };
  auto red_green = [&line](bool red) { Place_Text(line, red ? TEXT_RED : TEXT_GREEN); };
  auto orange_green = [&line](bool orange) { Place_Text(line, orange ? TEXT_ORANGE : TEXT_GREEN); };
  if (code >= 1300 && code <= 1305) {
    // Codes come in pairs per circuit, so 1303 belongs to circuit 1 and shows v[15]; an unfitted
    // circuit shows nothing.
    if (circuit((code - 1300) / 2)) Place_Temperature(line, v[12 + code - 1300]);
  } else if (code >= 1306 && code <= 1311) {
    if (circuit((code - 1306) / 2)) Place_Format(line, "%d", static_cast<int>(v[4 + code - 1306]));
  } else if (code == 1312 || code == 1313) {
    Place_Temperature(line, v[22 + code - 1312]);
  } else if (code == 1314) {
    Place_Format(line, "%d", static_cast<int>(v[24]));
  } else if (code == 1315) {
    if (v[25] >= 1 && v[25] <= 4) {
      Place_Format(line, "%.1u", static_cast<unsigned>(v[25]));
    } else {
      Place_Text(line, Get_Text(1043));
    }
  } else if (code >= 1317 && code <= 1319) {
    if (circuit(code - 1317)) red_green((faults >> (code - 1317)) & 1);
  } else if (code >= 1320 && code <= 1322) {
    if (circuit(code - 1320)) {
      // Fault bits 10..12 belong to circuits 0..2 here, while codes 1317..1319 use bits 0..2.
      red_green((faults >> (code - 1320 + 10)) & 1);
    } else {
      Place_Text(line, GREY);
    }
  } else if (code >= 1323 && code <= 1328) {
    if (circuit((code - 1323) / 2)) {
      // There are six warning bits, two per circuit: code 1326 tests warning bit 3 of circuit 1.
      orange_green((warnings >> (code - 1323)) & 1);
    } else {
      Place_Text(line, GREY);
    }
  } else if (code == 1329 || code == 1330) {
    red_green(faults & (code == 1329 ? 0x10u : 0x20u));
  } else if (code == 1331) {
    orange_green(warnings & 0x400u);
  } else if (code == 1332) {
    Place_Text(line, (warnings & 0x200u) ? "valve_w" : (v[26] & 1) ? "valve_c" : "valve_o");
  } else if (code >= 1333 && code <= 1338) {
    unsigned j = code - 1333;
    Place_Text(line, !circuit(j / 2) ? "fan_b" : ((warnings >> j) & 1) ? "fan_w" : "fan_g");
  } else if (code == 1339) {
    Place_Plain_Temperature(line, v[0]);
  } else if (code == 1340) {
    // One sign, then the magnitude: -1500 reads "-1.5", not "-1.-5".
    uint32_t magnitude = v[1] < 0 ? 0u - static_cast<uint32_t>(v[1]) : static_cast<uint32_t>(v[1]);
    // v[1] is read in thousandths and shown with one truncated decimal, so 2375 reads "2.3".
    Place_Format(line, "%s%u.%.1u", v[1] < 0 ? "-" : "", magnitude / 1000, (magnitude % 1000) / 100);
  } else if (code == 1343 || code == 1373 || code == 1376) {
    Place_Plain_Temperature(line, v[code == 1343 ? 21 : code == 1373 ? 22 : 23]);
  } else if (code == 1347) {
    Place_Format(line, "%d", static_cast<int>(Display(static_cast<int32_t>(View_Word(unit, 0)))));
  } else if (code == 1354 || code == 1365) {
    SensorLook look;
    // An index outside the sensor range falls back to slot 0, so the look array is never read past
    // its end.
    Sensor_Format(unit, index < UNIT_SENSORS ? index : 0, &look);
    if (code == 1354) {
      Place_Text(line, Page_Colour(look.colour));
    } else {
      Place_Format(line, "%s%s", look.cooling_device ? "wem_" : "sts_", look.class_word);
    }
  } else if (code == 1355) {
    Place_Text(line, TEXT_GREEN);
  } else if (code == 1358) {
    red_green(v[21] > NO_READING);
  } else if (code == 1359) {
    orange_green(warnings & 0x200u);
  } else if (code == 1360) {
    Place_Text(line, Get_Text((faults & 0x80u) ? 201 : 692));
  } else if (code == 1361) {
    red_green(faults & 0x80u);
  } else if (code == 1362) {
    Place_Text(line, Get_Text(63 + (v[26] & 1)));
  } else if (code == 1363) {
    // The same test on output word 3, above 255 or not, chooses both the text here and the colour
    // of code 1364.
    Place_Text(line, Get_Text(View_Word(unit, 3) > 255 ? 696 : 48));
  } else if (code == 1364) {
    Place_Text(line, View_Word(unit, 3) > 255 ? TEXT_GREEN : TEXT_ORANGE);
  } else if (code == 1366 || code == 1368 || code == 1380) {
    Place_Slot_Name_Of(line, unit, code == 1366 ? 0 : code == 1368 ? 1 : 2);
  } else if (code >= 1381 && code <= 1383) {
    Place_Text(line, circuit(code - 1381) ? "zob1" : "zob2");
  } else if (code == 1398) {
    // Faults win over warnings: any fault bit gives "03" even when warnings are set.
    Place_Text(line, faults ? "03" : warnings ? "04" : "06");
  } else {
    return false;
  }
  return true;
}

bool Is_Liquid_Code(unsigned code) {
  // Has to list the same codes that Place_Liquid_Code handles. 1316, 1341, 1342 and the others
  // left out fall through to later handlers.
  return (code >= 1300 && code <= 1315) || (code >= 1317 && code <= 1340) || code == 1343 || code == 1347 ||
         code == 1354 || code == 1355 || (code >= 1358 && code <= 1366) || code == 1368 || code == 1373 ||
         code == 1376 || (code >= 1380 && code <= 1383) || code == 1398;
}

bool Is_Device_Code(unsigned code) {
  return (code >= 1900 && code <= 1920) || (code >= 1930 && code <= 1943);
}

}  // namespace

void Show_Access_Unit(unsigned page, unsigned unit) { Print_Template(page, unit, 0, "nrvacc.html"); }

void Show_Liquid_Cooling(unsigned page, unsigned unit) { Print_Template(page, unit, 0, "nrvzob.html"); }

void Show_Cooling(unsigned page, unsigned unit, unsigned index) {
  // Only an index above 15 carries a device choice, taken from its low four bits. A device past
  // the unit's count is stored as 0, the master, before the template's placeholders read it back.
  if (index > 15 && Unit_Is_Bus(unit)) {
    unsigned d = index & 15;
    if (d >= Device_Count(unit)) d = 0;
    Shm_Put_Byte(&shared_segment->set_requests[unit][SLOT_CGI].device_select, static_cast<uint8_t>(d));
  }
  Print_Template(page, unit, 0, "nrvwem.html");
}

bool Place_Cooling(PageLine& line, unsigned code, unsigned unit, unsigned index) {
  // A known code is claimed even for a unit that is not a bus unit, which leaves its text empty
  // and stops the chain at this handler.
  if (Is_Liquid_Code(code)) {
    if (Unit_Is_Bus(unit)) Place_Liquid_Code(line, code, unit, index);
    return true;
  }
  if (Is_Device_Code(code)) {
    if (Unit_Is_Bus(unit)) Place_Device_Code(line, code, unit);
    return true;
  }
  return false;
}
