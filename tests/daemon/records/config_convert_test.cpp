// NRV.CFG files of the older releases: a generator writes each old layout
// with a marker in every field its map takes, and the converted working
// copies must hold each marker at its new place, the numbered steps' values,
// and nothing else.
#include <string>

#include "tests/daemon/records/config_fixture.h"

namespace {

using namespace config_test;

// The unit record maps of the older layouts, one column per map (M1..M4);
// -1: the map does not take the field.
struct MapField {
  // Byte offset of entry 0 in the current UnitConfig; Expected_Unit places entry i at new_offset +
  // i * width.
  size_t new_offset;
  // Bytes per entry: old and new positions of entry i both step by this width, and Marker fills
  // exactly this many bytes.
  size_t width;
  // Text fields get a printable marker that snprintf cuts to width - 1 characters plus a
  // terminator; the other fields get byte patterns.
  bool text;
  // Offset of entry 0 in the old unit record for each map; -1 only where that map's count is 0, so
  // the loops never read it.
  int old_offset[4];
  // Entries each map holds; 0 leaves the field at its value from before the load.
  int count[4];
};

// Sensor counts of the four maps, used in the count columns of the rows below.
constexpr int N1 = 40, N2 = 50, N3 = 50, N4 = 60;  // sensors taken
// Worked row: the sensor name field (width 21) under M1 has entry 2 written at old offset 50 + 2 *
// 21 = 92 and expected at new offset 70 + 2 * 21 = 112.
const MapField map_fields[] = {
    {4, 4, false, {4, 4, 4, 4}, {1, 1, 1, 1}},
    {8, 1, false, {8, 8, 8, 8}, {1, 1, 1, 1}},
    {9, 1, false, {9, 9, 9, 9}, {1, 1, 1, 1}},
    {10, 1, false, {10, 10, 10, 10}, {N1, N2, N3, N4}},
    {70, 21, true, {50, 70, 60, 70}, {N1, N2, N3, N4}},
    {1332, 4, false, {892, 1332, 1112, 1332}, {N1, N2, N3, N4}},
    {1572, 4, false, {1052, 1572, 1312, 1572}, {N1, N2, N3, N4}},
    {1812, 4, false, {1212, 1812, 1512, 1812}, {N1, N2, N3, N4}},
    {2052, 1, false, {-1, -1, -1, 2052}, {0, 0, 0, 60}},
    {2112, 4, false, {-1, -1, -1, 2112}, {0, 0, 0, 60}},
    {2352, 4, false, {-1, -1, -1, 2352}, {0, 0, 0, 60}},
    {2592, 4, false, {-1, -1, -1, 2592}, {0, 0, 0, 60}},
    {2832, 10, true, {-1, -1, -1, 2832}, {0, 0, 0, 60}},
    {3672, 21, true, {1372, 2052, 2864, 3432}, {40, 40, 40, 40}},
    {4512, 4, false, {2212, 2892, 3704, 4272}, {40, 40, 40, 40}},
    {4672, 4, false, {2372, 3052, 3864, 4432}, {40, 40, 40, 40}},
    {4832, 4, false, {2532, 3212, 4024, 4592}, {40, 40, 40, 40}},
    {5152, 1, false, {2692, 3372, 4184, 4752}, {1, 1, 1, 1}},
    {5153, 21, true, {2693, 3373, 4185, 4753}, {40, 40, 40, 60}},
    {6413, 1, false, {3953, 4633, 5025, 6013}, {40, 40, 40, 60}},
    {6473, 1, false, {4013, 4693, 5065, 6073}, {40, 40, 40, 60}},
    {6533, 4, false, {4073, 4753, 5105, 6133}, {40, 40, 40, 60}},
    {6773, 1, false, {4313, 4993, 5265, 6373}, {40, 40, 40, 60}},
    {6833, 1, false, {4373, 5053, 5305, 6433}, {40, 40, 40, 60}},
    {6896, 4, false, {-1, -1, -1, 6496}, {0, 0, 0, 60}},
    {7136, 8, true, {4433, 5113, 5508, 6736}, {60, 60, 40, 60}},
    {7616, 1, false, {4913, 5593, 5828, 7216}, {1, 1, 1, 1}},
    {7617, 1, false, {4914, 5594, 5829, 7217}, {1, 1, 1, 1}},
    {7618, 8, true, {-1, -1, -1, 7218}, {0, 0, 0, 60}},
};
// Index of the one-byte row at new offset 10, which gets real type codes so the type-driven
// defaults in Expected_Unit are exercised.
constexpr size_t SENSOR_TYPE_FIELD = 3;
// Index of the one-byte row at new offset 5152; it gets the small value 10 + u instead of the byte
// pattern, since the loader clamps this count (the file tests expect 200 to read back as 60).
constexpr size_t MESSAGE_COUNT_FIELD = 17;

// One old file release: how its header looks, which map its unit records use, the sizes of its
// blocks, and which numbered steps the loader runs on it.
struct OldLayout {
  // Written into the header, and printed in hex in the first console line.
  uint32_t date;
  // Printed in each of the two "Update NRV.CFG(part) (from ...)" lines.
  const char* from;
  int map;  // 0..3 for M1..M4
  // Bytes of one old unit record; bytes that no map field covers keep the 0xEE fill.
  size_t record;
  // Bytes of the old settings block; after the oldest layout it is a prefix of the current
  // GeneralSettings.
  size_t settings;
  // The loader runs steps first_step through 7 in each of the two parts; the Expected_ functions
  // apply the default of every step numbered at or above first_step.
  int first_step;
  uint32_t format;  // any word: an old file is known by its date code alone
};

// Several entries share a map but start at different steps, so the same record bytes are checked
// against different step defaults.
const OldLayout old_layouts[] = {
    {0x20040315, "V2.10 to V2.16", 0, 4916, 528, 1, 7},
    {0x20060906, "V2.31", 0, 4916, 528, 2, 23},
    {0x20060403, "V2.31", 0, 4916, 528, 2, 11},
    {0x20070222, "V2.42", 1, 5596, 540, 3, 23},
    {0x20070524, "V2.45", 1, 6076, 548, 4, 15},
    {0x20080212, "V2.51", 1, 6076, 548, 5, 23},
    {0x20070720, "V5.31", 0, 5396, 548, 5, 20},
    {0x20080606, "V2.60", 2, 6152, 572, 6, 23},
    {0x20090305, "V2.70", 3, 7700, 572, 7, 22},
};

// Cycles through nine type codes by (i + u) % 9, so each unit sees every code at some entry; for
// example u = 1, i = 2 gives types[3] = 73.
uint8_t Sensor_Type_Marker(int u, int i) {
  static const uint8_t types[] = {8, 11, 30, 73, 81, 82, 10, 72, 1};
  return types[(i + u) % 9];
}

// The bytes of entry i of field f of unit u as the generator writes them.
Bytes Marker(int u, size_t f, int i) {
  // The new position and the old position both go through this one function, so a marker written
  // at the old place can be compared byte for byte at the new one.
  const MapField& field = map_fields[f];
  // The zero fill leaves the bytes after a short text marker zeroed, which matches what the loader
  // must produce.
  Bytes bytes(field.width, 0);
  if (field.text) {
    // The letter is 'A' + f, followed by u.i; for example f = 4, u = 0, i = 59 gives "E0.59".
    snprintf(reinterpret_cast<char*>(bytes.data()), field.width, "%c%d.%d", 'A' + static_cast<int>(f), u, i);
  } else if (f == SENSOR_TYPE_FIELD) {
    bytes[0] = Sensor_Type_Marker(u, i);
  } else if (f == MESSAGE_COUNT_FIELD) {
    bytes[0] = static_cast<uint8_t>(10 + u);
  } else {
    // The pattern differs for each unit, field, entry and byte, and wraps modulo 256; for example
    // u = 0, f = 0, i = 0 gives 1, 4, 7, 10.
    for (size_t b = 0; b < field.width; ++b) bytes[b] = static_cast<uint8_t>(1 + u * 53 + f * 29 + i * 7 + b * 3);
  }
  return bytes;
}

Bytes Old_Unit_Record(const OldLayout& layout, int u) {
  Bytes record(layout.record, 0xEE);  // bytes no map names are dropped
  for (size_t f = 0; f < std::size(map_fields); ++f) {
    const MapField& field = map_fields[f];
    for (int i = 0; i < field.count[layout.map]; ++i) {
      Bytes m = Marker(u, f, i);
      // Entry i goes to old_offset + i * width; rows whose count is 0 for this map are skipped by
      // the loop bound.
      memcpy(record.data() + field.old_offset[layout.map] + i * field.width, m.data(), m.size());
    }
  }
  return record;
}

// Every settings field holds a value other than its default, so both a field the loader takes and
// a field that a step resets can be seen.
GeneralSettings Settings_Marker() {
  GeneralSettings gs;
  // The zero fill makes the bytes no field names compare equal in the byte-wise checks.
  memset(&gs, 0, sizeof gs);
  gs.changed = 1;
  gs.temperature_unit = 1;
  gs.level_b_switch = 0;
  gs.relay_acknowledge = 1;
  gs.relay_mode = 2;
  gs.web_mode = 3;
  gs.supply_monitoring[0] = 2;
  gs.supply_monitoring[1] = 0;
  strcpy(gs.supply_name[0], "Unit 1");
  strcpy(gs.supply_name[1], "Unit 2");
  gs.supply_switch_30 = 1;
  gs.supply_switch_31 = 1;
  for (int i = 0; i < 4; ++i) gs.supply_switches[i] = static_cast<uint8_t>(i & 1);
  gs.voltage_input_count = 3;
  for (int i = 0; i < 6; ++i) {
    // i / 3 + 1 yields 1 for the first three inputs and 2 for the rest, so entry 5 reads "Voltage
    // 2:6".
    snprintf(gs.voltage_input_name[i], sizeof gs.voltage_input_name[i], "Voltage %d:%d", i / 3 + 1, i + 1);
    gs.voltage_word_a[i] = 250 - i;
    gs.voltage_word_b[i] = 10 + i;
  }
  for (int i = 0; i < 8; ++i) {
    gs.schedule_day[i] = static_cast<uint8_t>(i + 1);
    // Each buffer holds 6 bytes; a return value below 6 shows "0i:15" fit its five characters.
    EXPECT_LT(snprintf(gs.schedule_start[i], 6, "0%d:15", i), 6);
    EXPECT_LT(snprintf(gs.schedule_end[i], 6, "1%d:45", i), 6);
    gs.schedule_switch[i] = 1;
    gs.schedule_action[i] = static_cast<uint8_t>(16 + i);
  }
  strcpy(gs.text_332, "PIN1");
  strcpy(gs.service_centre, "+4930999");
  gs.setting_368 = 4;
  for (int i = 0; i < 4; ++i) snprintf(gs.texts_369[i], 31, "text %d", i);
  strcpy(gs.text_493, "text 493");
  strcpy(gs.text_524, "ab");
  gs.ping_target = 3;
  gs.setting_528 = 60;
  gs.setting_529 = 5;
  strcpy(gs.text_530, "t530");
  strcpy(gs.text_538, "t538");
  gs.page_background = 2;
  gs.option_bits = 0x81;
  for (int i = 0; i < 6; ++i) {
    gs.words_548[i] = 5 + i;
    gs.words_572[i] = -3 - i;
  }
  return gs;
}

// The oldest settings block: the same values at their old places.
Bytes Old_Settings_2004(const GeneralSettings& gs) {
  // Offsets 0 and 163 are outside every take() call below, so they keep the 0xEE fill.
  Bytes block(528, 0xEE);
  const auto* g = reinterpret_cast<const uint8_t*>(&gs);
  // Copies n bytes from offset new_at of the current struct to offset old_at of the old block.
  auto take = [&](size_t old_at, size_t new_at, size_t n) { memcpy(block.data() + old_at, g + new_at, n); };
  take(1, 1, 7);     // bytes 1..7
  take(8, 8, 22);    // two supply names
  take(30, 30, 7);   // switches and the count
  take(37, 37, 126); // six voltage names
  take(164, 164, 48);
  take(212, 212, 120);  // schedules
  take(332, 332, 192);  // texts 332..523
  // The three bytes that start at current offset 527 sit at 524 in this block; these are the three
  // bytes from ping_target that Expected_Settings takes for this layout.
  take(524, 527, 3);
  return block;
}

// The settings an old file of this layout converts to, from the settings
// before the load (defaults already in them).
GeneralSettings Expected_Settings(const OldLayout& layout, GeneralSettings gs) {
  GeneralSettings marker = Settings_Marker();
  if (layout.first_step == 1) {
    gs.temperature_unit = marker.temperature_unit;
    gs.level_b_switch = marker.level_b_switch;
    gs.relay_acknowledge = marker.relay_acknowledge;
    gs.relay_mode = marker.relay_mode;
    gs.web_mode = marker.web_mode;
    memcpy(gs.supply_monitoring, marker.supply_monitoring, 2);
    memcpy(gs.supply_name, marker.supply_name, sizeof gs.supply_name);
    gs.supply_switch_30 = marker.supply_switch_30;
    gs.supply_switch_31 = marker.supply_switch_31;
    memcpy(gs.supply_switches, marker.supply_switches, 4);
    gs.voltage_input_count = marker.voltage_input_count;
    // Only the first voltage_input_count entries (3 in the marker) come from the file, even though
    // the old block holds all six names; the others keep their value from before the load.
    for (int i = 0; i < marker.voltage_input_count; ++i) {
      memcpy(gs.voltage_input_name[i], marker.voltage_input_name[i], 21);
      gs.voltage_word_a[i] = marker.voltage_word_a[i];
      gs.voltage_word_b[i] = marker.voltage_word_b[i];
    }
    memcpy(gs.schedule_day, marker.schedule_day, 8);
    memcpy(gs.schedule_start, marker.schedule_start, sizeof gs.schedule_start);
    memcpy(gs.schedule_end, marker.schedule_end, sizeof gs.schedule_end);
    memcpy(gs.schedule_switch, marker.schedule_switch, 8);
    memcpy(gs.schedule_action, marker.schedule_action, 8);
    memcpy(gs.text_332, marker.text_332, 5);
    memcpy(gs.service_centre, marker.service_centre, 31);
    gs.setting_368 = marker.setting_368;
    memcpy(gs.texts_369, marker.texts_369, sizeof gs.texts_369);
    memcpy(gs.text_493, marker.text_493, 31);
    // The oldest layout had no text 524: its three bytes there moved up.
    memcpy(&gs.ping_target, &marker.ping_target, 3);
  } else {
    // For example, 548 bytes for the layouts that start at steps 4 and 5.
    memcpy(&gs, &marker, layout.settings);
  }
  auto put = [](char* field, size_t width, const char* text) {
    memset(field, 0, width);
    strcpy(field, text);
  };
  // Each condition covers the files older than the step that added the field, and resets that
  // field to the value the step fills in.
  if (layout.first_step <= 1) put(gs.text_524, 3, " ");
  if (layout.first_step <= 2) put(gs.text_530, 8, " ");
  if (layout.first_step <= 3) put(gs.text_538, 8, " ");
  if (layout.first_step <= 4) gs.page_background = 0;
  if (layout.first_step <= 5) {
    for (int32_t& w : gs.words_548) w = 2;
    gs.option_bits = 0;
  }
  // Cleared for every layout, even though the working copy held 99 before the load.
  for (int32_t& w : gs.words_572) w = 0;
  return gs;
}

// Builds on the copy taken after the defaults: it lays each marker at its new offset for the
// entries this map holds, then applies the step defaults.
UnitConfig Expected_Unit(const OldLayout& layout, int u, UnitConfig before) {
  UnitConfig c = before;
  auto* bytes = reinterpret_cast<uint8_t*>(&c);
  for (size_t f = 0; f < std::size(map_fields); ++f) {
    const MapField& field = map_fields[f];
    for (int i = 0; i < field.count[layout.map]; ++i) {
      Bytes m = Marker(u, f, i);
      memcpy(bytes + field.new_offset + i * field.width, m.data(), m.size());
    }
  }
  // The first four short_text_b entries become " " for files from step 3 or earlier.
  if (layout.first_step <= 3)
    for (int i = 0; i < 4; ++i) {
      memset(c.short_text_b[i], 0, 8);
      c.short_text_b[i][0] = ' ';
    }
  // The sensor type is read after the markers are laid over it, so each default follows the type
  // from the file. Entries past the map's count keep the type from before the load. Type 11 gives
  // scale_high 100 and unit "%", type 8 gives delay 10, and type 30 or 73..81 gives sensor_setting
  // 10.
  if (layout.first_step <= 5)
    for (int i = 0; i < 60; ++i) {
      uint8_t t = c.sensor_type[i];
      c.hysteresis[i] = 5;
      c.sensor_setting[i] = (t == 30 || (t >= 73 && t <= 81)) ? 10 : 1;
      c.scale_low[i] = 0;
      c.scale_high[i] = t == 11 ? 100 : 0;
      memset(c.unit_text[i], 0, 10);
      if (t == 11) c.unit_text[i][0] = '%';
      c.delay[i] = t == 8 ? 10 : 0;
    }
  // Every layout ends with these cleared, overriding the 99 that Fill_Working_Copies put there.
  for (int32_t& w : c.offset) w = 0;
  for (int32_t& w : c.output_link) w = 0;
  return c;
}

// For a layout that starts at step 7 this gives the version line, then "(1) (from ...)" and
// "(1.7)", then the same for part 2, then "'NRV.CFG' Updated", as the short-settings test spells
// out.
std::string Expected_Lines(const OldLayout& layout) {
  char line[80];
  snprintf(line, sizeof line, "NRV.CFG act. Version, Date:%x\n\r", layout.date);
  std::string out = line;
  for (int part = 1; part <= 2; ++part) {
    snprintf(line, sizeof line, "Update NRV.CFG(%d) (from %s)\n\r", part, layout.from);
    out += line;
    for (int step = layout.first_step; step <= 7; ++step) {
      snprintf(line, sizeof line, "Update NRV.CFG(%d.%d)\n\r", part, step);
      out += line;
    }
  }
  return out + "'NRV.CFG' Updated\n\r";
}

Bytes Old_File(const OldLayout& layout) {
  // The header comes first, then UNIT_COUNT old records back to back, then the settings block; the
  // loader reads the file in this order.
  Bytes file = Header(layout.date, layout.format, CONFIG_MAGIC, 1234);
  for (int u = 0; u < UNIT_COUNT; ++u) {
    Bytes record = Old_Unit_Record(layout, u);
    file.insert(file.end(), record.begin(), record.end());
  }
  GeneralSettings gs = Settings_Marker();
  // The oldest layout needs its fields rearranged; the later ones are just the first
  // layout.settings bytes of the marker.
  Bytes settings = layout.first_step == 1
                       ? Old_Settings_2004(gs)
                       : Bytes(reinterpret_cast<uint8_t*>(&gs), reinterpret_cast<uint8_t*>(&gs) + layout.settings);
  file.insert(file.end(), settings.begin(), settings.end());
  return file;
}

class ConfigConvert : public ConfigBoard {
 protected:
  // Values in the working copies that no old file holds, so the steps that
  // clear them show.
  static void Fill_Working_Copies() {
    // Values of 99 differ from any value a step writes, so a step that fails to clear them makes
    // the comparison fail.
    for (UnitConfig& c : nrv_work.unit_config) {
      for (int32_t& w : c.offset) w = 99;
      for (int32_t& w : c.output_link) w = 99;
    }
    for (int32_t& w : nrv_work.general_settings.words_572) w = 99;
  }
};

TEST_F(ConfigConvert, EveryOldLayoutLandsAtTheNewOffsets) {
  for (const OldLayout& layout : old_layouts) {
    SCOPED_TRACE(layout.from);
    // SetUp is called again for each layout, because gtest runs it only once per TEST_F.
    SetUp();
    Write_File(Old_File(layout));
    // The order matters: the file is written, the working copies get the 99s, the defaults run,
    // and only then is the snapshot taken that the expected values build on.
    Fill_Working_Copies();
    Set_Config_Defaults();
    UnitConfig before[UNIT_COUNT];
    memcpy(before, nrv_work.unit_config, sizeof before);
    GeneralSettings settings_before = nrv_work.general_settings;

    EXPECT_EQ(Load(), Expected_Lines(layout));
    for (int u = 0; u < UNIT_COUNT; ++u) {
      SCOPED_TRACE(u);
      UnitConfig expected = Expected_Unit(layout, u, before[u]);
      const auto* want = reinterpret_cast<const uint8_t*>(&expected);
      const auto* got = reinterpret_cast<const uint8_t*>(&nrv_work.unit_config[u]);
      size_t at = 0;
      while (at < sizeof expected && want[at] == got[at]) ++at;
      EXPECT_EQ(at, sizeof expected) << "first difference at unit offset " << at;
    }
    GeneralSettings expected = Expected_Settings(layout, settings_before);
    const auto* want = reinterpret_cast<const uint8_t*>(&expected);
    const auto* got = reinterpret_cast<const uint8_t*>(&nrv_work.general_settings);
    size_t at = 0;
    while (at < sizeof expected && want[at] == got[at]) ++at;
    EXPECT_EQ(at, sizeof expected) << "first difference at settings offset " << at;
    Expect_Current_File();
  }
}

TEST_F(ConfigConvert, ShortSettingsBlockKeepsUnitsUnderDefaults) {
  const OldLayout& layout = old_layouts[8];  // 0x20090305
  Bytes file = Old_File(layout);
  // Cutting 100 bytes leaves 472 of the 572 settings bytes, which the console line reports.
  file.resize(file.size() - 100);
  Write_File(file);
  EXPECT_EQ(Load(),
            "NRV.CFG act. Version, Date:20090305\n\r"
            "Update NRV.CFG(1) (from V2.70)\n\r"
            "Update NRV.CFG(1.7)\n\r"
            "NRV.CFG(2) size:472, in file:572\n\r"
            "'NRV.CFG' read failed\n\r");
  for (int u = 0; u < UNIT_COUNT; ++u) {
    const UnitConfig& c = nrv_work.unit_config[u];
    // unit_type 1 and unit_byte 255 are the defaults; the markers that remain show the unit
    // records were kept when the defaults ran again after the short read.
    EXPECT_EQ(c.unit_type, 1);  // the defaults ran again
    EXPECT_EQ(c.unit_byte, 255);
    EXPECT_EQ(Bytes(c.sensor_name[59], c.sensor_name[59] + 21), Marker(u, 4, 59));
    // The serial is field 0 (4 bytes), so it reads back as the first four bytes of that marker.
    EXPECT_EQ(c.serial, *reinterpret_cast<const uint32_t*>(Marker(u, 0, 0).data()));
  }
  // The marker value was 3; 1 is the default that the second defaults pass restores.
  EXPECT_EQ(nrv_work.general_settings.web_mode, 1);
  Expect_Current_File();
}

TEST_F(ConfigConvert, ShortUnitBlockTakesNothing) {
  const OldLayout& layout = old_layouts[3];  // 0x20070222
  Bytes file = Old_File(layout);
  // The file is cut one byte before the four unit records end: 4 * 5596 = 22384 bytes expected,
  // 22383 present.
  file.resize(16 + 4 * layout.record - 1);
  Write_File(file);
  EXPECT_EQ(Load(),
            "NRV.CFG act. Version, Date:20070222\n\r"
            "NRV.CFG(1) size:22383, in file:22384\n\r"
            "NRV.CFG(2) size:0, in file:540\n\r"
            "'NRV.CFG' read failed\n\r");
  UnitConfig defaults{};
  defaults.unit_type = 1;
  defaults.unit_byte = 255;
  // Every unit equals zeroed memory plus the two defaults, so no byte of the partial block was
  // kept.
  for (const UnitConfig& c : nrv_work.unit_config) EXPECT_EQ(memcmp(&c, &defaults, sizeof c), 0);
  Expect_Current_File();
}

TEST_F(ConfigConvert, OldNamesAreTakenByTheirWidth) {
  const OldLayout& layout = old_layouts[3];  // M2
  Bytes file = Old_File(layout);
  // Unit 0's record starts right after the 16-byte header; the offsets below are M2's old offsets
  // for the sensor name, output name, message text and short text fields.
  uint8_t* unit0 = file.data() + 16;
  memset(unit0 + 70, 'N', 21);           // sensor name 0 fills its field
  memset(unit0 + 2052 + 21 * 39, 'O', 21);  // the last output name runs on into the words
  memset(unit0 + 3373 + 21 * 39, 'M', 21);
  memset(unit0 + 5113 + 8 * 59, 'S', 8);
  Write_File(file);
  Load();
  const UnitConfig& c = nrv_work.unit_config[0];
  EXPECT_EQ(std::string(c.sensor_name[0]), std::string(20, 'N'));
  EXPECT_EQ(Bytes(c.sensor_name[1], c.sensor_name[1] + 21), Marker(0, 4, 1));
  EXPECT_EQ(std::string(c.output_name[39]), std::string(20, 'O'));
  EXPECT_EQ(std::string(c.message_text[39]), std::string(20, 'M'));
  EXPECT_EQ(std::string(c.short_text_a[59]), std::string(7, 'S'));
  // The 'S' run ends at 5113 + 8 * 60 = 5593, where the M2 record holds field 26; that byte must
  // still carry its own marker.
  EXPECT_EQ(c.unit_byte, Marker(0, 26, 0)[0]);
}

TEST_F(ConfigConvert, OldestVoltageCountNeverReadsPastSixInputs) {
  const OldLayout& layout = old_layouts[0];  // 0x20040315
  Bytes file = Old_File(layout);
  // Byte 36 of the oldest settings block is the voltage input count, inside take(30, 30, 7).
  size_t settings_at = 16 + 4 * layout.record;
  file[settings_at + 36] = 200;
  Write_File(file);
  Load();
  const GeneralSettings& gs = nrv_work.general_settings;
  // A count of 200 is clamped to 6, and all six names and words are then taken.
  EXPECT_EQ(gs.voltage_input_count, 6);
  EXPECT_STREQ(gs.voltage_input_name[5], "Voltage 2:6");
  EXPECT_EQ(gs.voltage_word_b[5], 15);
  EXPECT_STREQ(gs.schedule_start[0], "00:15");  // the schedules after them are whole
}

}  // namespace
