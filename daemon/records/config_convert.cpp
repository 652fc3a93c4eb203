// Conversion of NRV.CFG files written by older releases. Each older layout is
// a row of data: its date codes, the version named in the console lines, the
// sizes of its blocks, the map of its unit record and the first numbered step
// it still needs. The maps and steps are tables too, so a new layout is a few
// rows, not another copy of the loader.
#include "daemon/records/config_convert.h"

#include <cstring>

#include "common/segment.h"
#include "daemon/records/config_file.h"
#include "daemon/base/shared_copy.h"

namespace {

enum MapKind : uint8_t {
  MAP_BYTES,  // numbers and bytes as they are
  MAP_TEXT,   // a text, taken by the field's width and never further
};

// count INPUT_COUNT: as many entries as the old file's voltage input count.
constexpr uint8_t INPUT_COUNT = 0;
constexpr uint8_t VOLTAGE_INPUTS = 6;
constexpr size_t OLD_INPUT_COUNT_OFFSET = 36;  // in the oldest settings block

// One field of an old record: count entries of width bytes each, old entries
// stride bytes apart, new entries back to back.
struct FieldMapRow {
  uint16_t new_offset;
  uint16_t old_offset;
  uint8_t width;
  uint8_t count;
  uint8_t stride;
  MapKind kind;
};

struct FieldMap {
  const FieldMapRow* rows;
  size_t row_count;
  uint16_t old_size;  // smallest old record the map reads from
  uint16_t new_size;
};

#define UC(field) static_cast<uint16_t>(offsetof(UnitConfig, field))
#define GS(field) static_cast<uint16_t>(offsetof(GeneralSettings, field))

// M1: records of 4916 and 5396 bytes; 40 sensors, 40 messages.
constexpr FieldMapRow map_m1_rows[] = {
    {UC(serial), 4, 4, 1, 4, MAP_BYTES},
    {UC(version), 8, 1, 2, 1, MAP_BYTES},  // version and unit_type
    {UC(sensor_type), 10, 1, 40, 1, MAP_BYTES},
    {UC(sensor_name), 50, 21, 40, 21, MAP_TEXT},
    {UC(high_limit), 892, 4, 40, 4, MAP_BYTES},
    {UC(low_limit), 1052, 4, 40, 4, MAP_BYTES},
    {UC(warning_limit), 1212, 4, 40, 4, MAP_BYTES},
    {UC(output_name), 1372, 21, 40, 21, MAP_TEXT},
    {UC(output_switch), 2212, 4, 40, 4, MAP_BYTES},
    {UC(output_time), 2372, 4, 40, 4, MAP_BYTES},
    {UC(output_mode), 2532, 4, 40, 4, MAP_BYTES},
    {UC(message_count), 2692, 1, 1, 1, MAP_BYTES},
    {UC(message_text), 2693, 21, 40, 21, MAP_TEXT},
    {UC(relay_flag), 3953, 1, 40, 1, MAP_BYTES},
    {UC(buzzer_flag), 4013, 1, 40, 1, MAP_BYTES},
    {UC(report_flag), 4073, 4, 40, 4, MAP_BYTES},
    {UC(latch_flag), 4313, 1, 40, 1, MAP_BYTES},
    {UC(schedule_mask), 4373, 1, 40, 1, MAP_BYTES},
    {UC(short_text_a), 4433, 8, 60, 8, MAP_TEXT},
    {UC(unit_byte), 4913, 1, 2, 1, MAP_BYTES},  // unit byte and module mask
};

// M2: records of 5596 and 6076 bytes; 50 sensors, 40 messages.
constexpr FieldMapRow map_m2_rows[] = {
    {UC(serial), 4, 4, 1, 4, MAP_BYTES},
    {UC(version), 8, 1, 2, 1, MAP_BYTES},
    {UC(sensor_type), 10, 1, 50, 1, MAP_BYTES},
    {UC(sensor_name), 70, 21, 50, 21, MAP_TEXT},
    {UC(high_limit), 1332, 4, 50, 4, MAP_BYTES},
    {UC(low_limit), 1572, 4, 50, 4, MAP_BYTES},
    {UC(warning_limit), 1812, 4, 50, 4, MAP_BYTES},
    {UC(output_name), 2052, 21, 40, 21, MAP_TEXT},
    {UC(output_switch), 2892, 4, 40, 4, MAP_BYTES},
    {UC(output_time), 3052, 4, 40, 4, MAP_BYTES},
    {UC(output_mode), 3212, 4, 40, 4, MAP_BYTES},
    {UC(message_count), 3372, 1, 1, 1, MAP_BYTES},
    {UC(message_text), 3373, 21, 40, 21, MAP_TEXT},
    {UC(relay_flag), 4633, 1, 40, 1, MAP_BYTES},
    {UC(buzzer_flag), 4693, 1, 40, 1, MAP_BYTES},
    {UC(report_flag), 4753, 4, 40, 4, MAP_BYTES},
    {UC(latch_flag), 4993, 1, 40, 1, MAP_BYTES},
    {UC(schedule_mask), 5053, 1, 40, 1, MAP_BYTES},
    {UC(short_text_a), 5113, 8, 60, 8, MAP_TEXT},
    {UC(unit_byte), 5593, 1, 2, 1, MAP_BYTES},
};

// M3: records of 6152 bytes; 50 sensors, 40 messages, 40 short texts.
constexpr FieldMapRow map_m3_rows[] = {
    {UC(serial), 4, 4, 1, 4, MAP_BYTES},
    {UC(version), 8, 1, 2, 1, MAP_BYTES},
    {UC(sensor_type), 10, 1, 50, 1, MAP_BYTES},
    {UC(sensor_name), 60, 21, 50, 21, MAP_TEXT},
    {UC(high_limit), 1112, 4, 50, 4, MAP_BYTES},
    {UC(low_limit), 1312, 4, 50, 4, MAP_BYTES},
    {UC(warning_limit), 1512, 4, 50, 4, MAP_BYTES},
    {UC(output_name), 2864, 21, 40, 21, MAP_TEXT},
    {UC(output_switch), 3704, 4, 40, 4, MAP_BYTES},
    {UC(output_time), 3864, 4, 40, 4, MAP_BYTES},
    {UC(output_mode), 4024, 4, 40, 4, MAP_BYTES},
    {UC(message_count), 4184, 1, 1, 1, MAP_BYTES},
    {UC(message_text), 4185, 21, 40, 21, MAP_TEXT},
    {UC(relay_flag), 5025, 1, 40, 1, MAP_BYTES},
    {UC(buzzer_flag), 5065, 1, 40, 1, MAP_BYTES},
    {UC(report_flag), 5105, 4, 40, 4, MAP_BYTES},
    {UC(latch_flag), 5265, 1, 40, 1, MAP_BYTES},
    {UC(schedule_mask), 5305, 1, 40, 1, MAP_BYTES},
    {UC(short_text_a), 5508, 8, 40, 8, MAP_TEXT},
    {UC(unit_byte), 5828, 1, 2, 1, MAP_BYTES},
};

// M4: records of 7700 bytes; today's record without the offsets and the
// fourth output word.
constexpr FieldMapRow map_m4_rows[] = {
    {UC(serial), 4, 4, 1, 4, MAP_BYTES},
    {UC(version), 8, 1, 2, 1, MAP_BYTES},
    {UC(sensor_type), 10, 1, 60, 1, MAP_BYTES},
    {UC(sensor_name), 70, 21, 60, 21, MAP_TEXT},
    {UC(high_limit), 1332, 4, 60, 4, MAP_BYTES},
    {UC(low_limit), 1572, 4, 60, 4, MAP_BYTES},
    {UC(warning_limit), 1812, 4, 60, 4, MAP_BYTES},
    {UC(hysteresis), 2052, 1, 60, 1, MAP_BYTES},
    {UC(sensor_setting), 2112, 4, 60, 4, MAP_BYTES},
    {UC(scale_low), 2352, 4, 60, 4, MAP_BYTES},
    {UC(scale_high), 2592, 4, 60, 4, MAP_BYTES},
    {UC(unit_text), 2832, 10, 60, 10, MAP_TEXT},
    {UC(output_name), 3432, 21, 40, 21, MAP_TEXT},
    {UC(output_switch), 4272, 4, 40, 4, MAP_BYTES},
    {UC(output_time), 4432, 4, 40, 4, MAP_BYTES},
    {UC(output_mode), 4592, 4, 40, 4, MAP_BYTES},
    {UC(message_count), 4752, 1, 1, 1, MAP_BYTES},
    {UC(message_text), 4753, 21, 60, 21, MAP_TEXT},
    {UC(relay_flag), 6013, 1, 60, 1, MAP_BYTES},
    {UC(buzzer_flag), 6073, 1, 60, 1, MAP_BYTES},
    {UC(report_flag), 6133, 4, 60, 4, MAP_BYTES},
    {UC(latch_flag), 6373, 1, 60, 1, MAP_BYTES},
    {UC(schedule_mask), 6433, 1, 60, 1, MAP_BYTES},
    {UC(delay), 6496, 4, 60, 4, MAP_BYTES},
    {UC(short_text_a), 6736, 8, 60, 8, MAP_TEXT},
    {UC(unit_byte), 7216, 1, 2, 1, MAP_BYTES},
    {UC(short_text_b), 7218, 8, 60, 8, MAP_TEXT},
};

// The settings of the oldest layout (528 bytes) go field by field; the later
// ones are copied whole onto the start of the record.
constexpr FieldMapRow settings_2004_rows[] = {
    {GS(temperature_unit), 1, 1, 5, 1, MAP_BYTES},  // bytes 1..5
    {GS(supply_monitoring), 6, 1, 2, 1, MAP_BYTES},
    {GS(supply_name), 8, 11, 2, 11, MAP_TEXT},
    {GS(supply_switch_30), 30, 1, 2, 1, MAP_BYTES},
    {GS(supply_switches), 32, 1, 4, 1, MAP_BYTES},
    {GS(voltage_input_count), 36, 1, 1, 1, MAP_BYTES},
    {GS(voltage_input_name), 37, 21, INPUT_COUNT, 21, MAP_TEXT},
    {GS(voltage_word_a), 164, 4, INPUT_COUNT, 4, MAP_BYTES},
    {GS(voltage_word_b), 188, 4, INPUT_COUNT, 4, MAP_BYTES},
    {GS(schedule_day), 212, 1, 8, 1, MAP_BYTES},
    {GS(schedule_start), 220, 6, 8, 6, MAP_TEXT},
    {GS(schedule_end), 268, 6, 8, 6, MAP_TEXT},
    {GS(schedule_switch), 316, 1, 8, 1, MAP_BYTES},
    {GS(schedule_action), 324, 1, 8, 1, MAP_BYTES},
    {GS(text_332), 332, 5, 1, 5, MAP_TEXT},
    {GS(service_centre), 337, 31, 1, 31, MAP_TEXT},
    {GS(setting_368), 368, 1, 1, 1, MAP_BYTES},
    {GS(texts_369), 369, 31, 4, 31, MAP_TEXT},
    {GS(text_493), 493, 31, 1, 31, MAP_TEXT},
    {GS(ping_target), 524, 1, 3, 1, MAP_BYTES},  // old 524..526 to 527..529
};

template <size_t N>
constexpr FieldMap Make_Map(const FieldMapRow (&rows)[N], uint16_t old_size, uint16_t new_size) {
  return {rows, N, old_size, new_size};
}

constexpr FieldMap map_m1 = Make_Map(map_m1_rows, 4916, sizeof(UnitConfig));
constexpr FieldMap map_m2 = Make_Map(map_m2_rows, 5596, sizeof(UnitConfig));
constexpr FieldMap map_m3 = Make_Map(map_m3_rows, 6152, sizeof(UnitConfig));
constexpr FieldMap map_m4 = Make_Map(map_m4_rows, 7700, sizeof(UnitConfig));
constexpr FieldMap settings_2004 = Make_Map(settings_2004_rows, 528, sizeof(GeneralSettings));

// Every row reads inside the old record and writes inside the new one.
constexpr bool Map_Fits(const FieldMap& map) {
  for (size_t r = 0; r < map.row_count; ++r) {
    const FieldMapRow& row = map.rows[r];
    size_t count = row.count == INPUT_COUNT ? VOLTAGE_INPUTS : row.count;
    if (row.width == 0 || row.stride < row.width) return false;
    if (row.old_offset + row.stride * (count - 1) + row.width > map.old_size) return false;
    if (row.new_offset + row.width * count > map.new_size) return false;
  }
  return true;
}
static_assert(Map_Fits(map_m1) && Map_Fits(map_m2) && Map_Fits(map_m3) && Map_Fits(map_m4));
static_assert(Map_Fits(settings_2004));

}  // namespace

struct OldConfigLayout {
  uint32_t date_code;
  uint32_t other_date_code;  // a second release with the same layout, or 0
  const char* from;          // the releases named in the update lines
  uint16_t record_size;      // one old unit record; the unit block is four
  const FieldMap* map;
  uint16_t settings_size;
  const FieldMap* settings_map;  // null: the settings block is copied whole
  uint8_t first_step;            // every step from here to the last one runs
};

namespace {

constexpr uint8_t LAST_STEP = 7;

// In the order the loader has always compared them.
constexpr OldConfigLayout old_layouts[] = {
    {0x20040315, 0, "V2.10 to V2.16", 4916, &map_m1, 528, &settings_2004, 1},
    {0x20060906, 0x20060403, "V2.31", 4916, &map_m1, 528, nullptr, 2},
    {0x20070222, 0, "V2.42", 5596, &map_m2, 540, nullptr, 3},
    {0x20070524, 0, "V2.45", 6076, &map_m2, 548, nullptr, 4},
    {0x20080212, 0, "V2.51", 6076, &map_m2, 548, nullptr, 5},
    {0x20070720, 0, "V5.31", 5396, &map_m1, 548, nullptr, 5},
    {0x20080606, 0, "V2.60", 6152, &map_m3, 572, nullptr, 6},
    {0x20090305, 0, "V2.70", 7700, &map_m4, 572, nullptr, 7},
};

constexpr size_t MAX_OLD_RECORD = 7700;
constexpr size_t MAX_OLD_SETTINGS = 572;

constexpr bool Layouts_Fit() {
  for (const OldConfigLayout& layout : old_layouts) {
    if (layout.record_size > MAX_OLD_RECORD || layout.record_size < layout.map->old_size) return false;
    if (layout.settings_size > MAX_OLD_SETTINGS || layout.settings_size > sizeof(GeneralSettings)) return false;
    if (layout.settings_map && layout.settings_size < layout.settings_map->old_size) return false;
    if (layout.first_step < 1 || layout.first_step > LAST_STEP) return false;
  }
  return true;
}
static_assert(Layouts_Fit());

// Old texts are taken by their field's width: a name that filled its field
// without a NUL never runs on into the next field.
void Copy_Field_Text(uint8_t* to, const uint8_t* from, size_t width) {
  size_t n = strnlen(reinterpret_cast<const char*>(from), width);
  memcpy(to, from, n);
  memset(to + n, 0, width - n);
}

void Apply_Field_Map(const FieldMap& map, const uint8_t* old, uint8_t* record, uint8_t input_count) {
  for (size_t r = 0; r < map.row_count; ++r) {
    const FieldMapRow& row = map.rows[r];
    size_t count = row.count == INPUT_COUNT ? input_count : row.count;
    for (size_t i = 0; i < count; ++i) {
      uint8_t* to = record + row.new_offset + i * row.width;
      const uint8_t* from = old + row.old_offset + i * row.stride;
      if (row.kind == MAP_TEXT) {
        Copy_Field_Text(to, from, row.width);
      } else {
        memcpy(to, from, row.width);
      }
    }
  }
}

// The numbered steps: what each one sets in a unit record or in the settings.
enum StepKind : uint8_t {
  STEP_TEXT,           // count texts of width bytes := text
  STEP_BYTES,          // count bytes := value
  STEP_WORDS,          // count 32-bit words := value
  STEP_SENSOR_RANGES,  // hysteresis, ranges, unit texts and delays by sensor type
};

struct StepRow {
  uint8_t step;
  uint16_t offset;
  uint8_t width;
  uint8_t count;
  StepKind kind;
  int32_t value;
  const char* text;
};

constexpr StepRow unit_steps[] = {
    {3, UC(short_text_b), 8, 4, STEP_TEXT, 0, " "},
    {5, 0, 0, CONFIG_SENSORS, STEP_SENSOR_RANGES, 0, nullptr},
    {7, UC(offset), 4, CONFIG_SENSORS, STEP_WORDS, 0, nullptr},
    {7, UC(output_link), 4, CONFIG_OUTPUTS, STEP_WORDS, 0, nullptr},
};

constexpr StepRow settings_steps[] = {
    {1, GS(text_524), 3, 1, STEP_TEXT, 0, " "},
    {2, GS(text_530), 8, 1, STEP_TEXT, 0, " "},
    {3, GS(text_538), 8, 1, STEP_TEXT, 0, " "},
    {4, GS(page_background), 1, 1, STEP_BYTES, 0, nullptr},
    {5, GS(words_548), 4, 6, STEP_WORDS, 2, nullptr},
    {5, GS(option_bits), 1, 1, STEP_BYTES, 0, nullptr},
    {7, GS(words_572), 4, 6, STEP_WORDS, 0, nullptr},
};

// Step 5 brought hysteresis, input ranges and delays; older units get the
// values their sensors always behaved with.
void Set_Sensor_Ranges(UnitConfig& config) {
  for (int i = 0; i < CONFIG_SENSORS; ++i) {
    uint8_t type = config.sensor_type[i];
    config.hysteresis[i] = 5;
    config.sensor_setting[i] = (type == SENSOR_TYPE_CURRENT || (type >= 73 && type <= 81)) ? 10 : 1;
    config.scale_low[i] = 0;
    bool analog = type == SENSOR_TYPE_ANALOG;
    config.scale_high[i] = analog ? 100 : 0;
    Put_Config_Text(config.unit_text[i], sizeof config.unit_text[i], analog ? "%" : "");
    config.delay[i] = type == SENSOR_TYPE_DELAYED ? 10 : 0;
  }
}

void Apply_Step_Row(const StepRow& row, uint8_t* record) {
  for (size_t i = 0; i < row.count; ++i) {
    uint8_t* to = record + row.offset + i * row.width;
    switch (row.kind) {
      case STEP_TEXT:
        Put_Config_Text(reinterpret_cast<char*>(to), row.width, row.text);
        break;
      case STEP_BYTES:
        *to = static_cast<uint8_t>(row.value);
        break;
      case STEP_WORDS:
        memcpy(to, &row.value, sizeof row.value);
        break;
      case STEP_SENSOR_RANGES:
        break;
    }
  }
}

}  // namespace

void Update_Unit_Config_Step(uint8_t step) {
  printf("Update NRV.CFG(1.%d)\n\r", step);
  for (UnitConfig& config : nrv_work.unit_config) {
    for (const StepRow& row : unit_steps) {
      if (row.step != step) continue;
      if (row.kind == STEP_SENSOR_RANGES) {
        Set_Sensor_Ranges(config);
      } else {
        Apply_Step_Row(row, reinterpret_cast<uint8_t*>(&config));
      }
    }
  }
}

void Update_Settings_Step(uint8_t step) {
  printf("Update NRV.CFG(2.%d)\n\r", step);
  for (const StepRow& row : settings_steps)
    if (row.step == step) Apply_Step_Row(row, reinterpret_cast<uint8_t*>(&nrv_work.general_settings));
}

const OldConfigLayout* Find_Old_Config_Layout(uint32_t date_code) {
  for (const OldConfigLayout& layout : old_layouts)
    if (date_code == layout.date_code || (layout.other_date_code && date_code == layout.other_date_code))
      return &layout;
  return nullptr;
}

FileStatus Convert_Old_Config(FILE* file, const OldConfigLayout& layout, uint8_t* run_defaults) {
  static uint8_t units[UNIT_COUNT * MAX_OLD_RECORD];
  static uint8_t settings[MAX_OLD_SETTINGS];
  FileStatus status;

  size_t want = UNIT_COUNT * layout.record_size;
  size_t got = fread(units, 1, want, file);
  if (got != want) {
    printf("NRV.CFG(1) size:%d, in file:%d\n\r", static_cast<int>(got), static_cast<int>(want));
    status = FS_READ_FAILED;
    *run_defaults = 1;
  } else {
    printf("Update NRV.CFG(1) (from %s)\n\r", layout.from);
    status = FS_UPDATED;
    for (int u = 0; u < UNIT_COUNT; ++u)
      Apply_Field_Map(*layout.map, units + u * layout.record_size,
                      reinterpret_cast<uint8_t*>(&nrv_work.unit_config[u]), 0);
    for (uint8_t step = layout.first_step; step <= LAST_STEP; ++step) Update_Unit_Config_Step(step);
  }

  want = layout.settings_size;
  got = fread(settings, 1, want, file);
  if (got != want) {
    printf("NRV.CFG(2) size:%d, in file:%d\n\r", static_cast<int>(got), static_cast<int>(want));
    status = FS_READ_FAILED;
    *run_defaults = 1;
  } else {
    printf("Update NRV.CFG(2) (from %s)\n\r", layout.from);
    status = FS_UPDATED;
    auto* record = reinterpret_cast<uint8_t*>(&nrv_work.general_settings);
    if (layout.settings_map) {
      // The count indexes the name and word arrays: never past their six.
      uint8_t inputs = settings[OLD_INPUT_COUNT_OFFSET];
      if (inputs > VOLTAGE_INPUTS) inputs = VOLTAGE_INPUTS;
      Apply_Field_Map(*layout.settings_map, settings, record, inputs);
    } else {
      memcpy(record, settings, want);
    }
    for (uint8_t step = layout.first_step; step <= LAST_STEP; ++step) Update_Settings_Step(step);
  }
  return status;
}
