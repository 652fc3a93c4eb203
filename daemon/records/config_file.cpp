#include "daemon/records/config_file.h"

#include <cstdio>
#include <cstring>

#include "daemon/records/config_convert.h"
#include "daemon/records/record_file.h"
#include "daemon/records/record_saves.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/transfer_files.h"

namespace {

constexpr int SCHEDULES = 8;
constexpr uint8_t VOLTAGE_INPUTS = 6;
constexpr uint8_t PING_ADDRESSES = 4;  // the network record's ping address list

// Cuts a text at the end of its field, so a reader that takes it as a
// NUL-terminated string stops inside the field.
template <size_t N>
void End_Text(char (&field)[N]) {
  field[N - 1] = 0;
}

template <size_t M, size_t N>
void End_Texts(char (&fields)[M][N]) {
  for (auto& field : fields) End_Text(field);
}

template <size_t N>
void Put_Text(char (&field)[N], const char* text) {
  Put_Config_Text(field, N, text);
}

RecordFileHeader Config_Header() {
  return {CONFIG_DATE, CONFIG_FORMAT, CONFIG_MAGIC, CONFIG_RECORD_SIZE_WORD};
}

// The reading step of Load_Config: FS_OK, or the status to report.
FileStatus Read_Config(uint8_t* run_defaults) {
  FILE* file;
  RecordFileHeader header;
  FileStatus status = Open_Record_File(CONFIG_PATH, &file, &header);
  if (status == FS_READ_FAILED) *run_defaults = 1;
  if (status != FS_OK) return status;

  if (header.magic != CONFIG_MAGIC) {
    status = FS_INVALID;
  } else if (header.Date_Code != CONFIG_DATE || header.format != CONFIG_FORMAT) {
    // Any other date code is an older layout we know, or nothing we can read.
    printf("NRV.CFG act. Version, Date:%x\n\r", header.Date_Code);
    const OldConfigLayout* layout = Find_Old_Config_Layout(header.Date_Code);
    status = layout ? Convert_Old_Config(file, *layout, run_defaults) : FS_INCOMPATIBLE;
  } else {
    RecordBlock blocks[] = {
        {nrv_work.unit_config, sizeof nrv_work.unit_config},
        {&nrv_work.general_settings, sizeof nrv_work.general_settings},
    };
    status = Read_Record_Blocks(file, blocks, 2);
    if (status != FS_OK) *run_defaults = 1;
  }
  fclose(file);
  return status;
}

}  // namespace

void Put_Config_Text(char* field, size_t width, const char* text) {
  if (width == 0) return;
  size_t n = strnlen(text, width - 1);
  memcpy(field, text, n);
  memset(field + n, 0, width - n);
}

void Set_Config_Defaults() {
  GeneralSettings& gs = nrv_work.general_settings;
  gs.temperature_unit = 0;
  gs.level_b_switch = 1;
  gs.relay_acknowledge = 0;
  gs.relay_mode = 1;
  gs.web_mode = 1;
  gs.setting_528 = 127;
  gs.setting_368 = 0;
  for (UnitConfig& config : nrv_work.unit_config) {
    config.unit_type = 1;  // UNIT_TYPE_NONE
    config.unit_byte = 255;
  }
  gs.supply_monitoring[0] = 1;
  gs.supply_monitoring[1] = 1;
  for (int i = 0; i < SCHEDULES; ++i) {
    gs.schedule_switch[i] = 0;
    gs.schedule_action[i] = 0;
    gs.schedule_day[i] = 0;
    Put_Text(gs.schedule_start[i], "00:00");
    Put_Text(gs.schedule_end[i], "00:00");
  }
  Put_Text(gs.service_centre, CONFIG_SERVICE_CENTRE);
  Put_Text(gs.text_524, "");
  Put_Text(gs.text_530, " ");
}

void Save_Config() {
  RecordBlock blocks[] = {
      {nrv_work.unit_config, sizeof nrv_work.unit_config},
      {&nrv_work.general_settings, sizeof nrv_work.general_settings},
  };
  Note_Record_Save(SAVED_CONFIG, Write_Record_File(CONFIG_PATH, "NRV.CFG", Config_Header(), blocks, 2,
                                                    RECORD_MODE_SHARED));
  Export_Config_File();
}

void Load_Config() {
  Set_Config_Defaults();
  uint8_t run_defaults = 0;
  FileStatus status = Read_Config(&run_defaults);
  for (UnitConfig& config : nrv_work.unit_config) Sanitise_Unit_Config(config);
  Sanitise_General_Settings(nrv_work.general_settings);
  if (status != FS_OK) {
    Print_File_Status("NRV.CFG", status);
    if (run_defaults) Set_Config_Defaults();
    Save_Config();
  }
  fflush(stdout);
}

void Sanitise_Unit_Config(UnitConfig& config) {
  if (config.message_count > CONFIG_MESSAGES) config.message_count = CONFIG_MESSAGES;
  End_Texts(config.sensor_name);
  End_Texts(config.unit_text);
  End_Texts(config.output_name);
  End_Texts(config.message_text);
  End_Texts(config.short_text_a);
  End_Texts(config.short_text_b);
}

// Texts 332, 369 and 493 are left exactly as stored: nothing in the system
// reads them as strings, and their owners may use the whole field.
void Sanitise_General_Settings(GeneralSettings& settings) {
  if (settings.voltage_input_count > VOLTAGE_INPUTS) settings.voltage_input_count = VOLTAGE_INPUTS;
  // The ping task takes the address by this number; one past the list is none.
  if (settings.ping_target > PING_ADDRESSES) settings.ping_target = 0;
  End_Texts(settings.supply_name);
  End_Texts(settings.voltage_input_name);
  End_Texts(settings.schedule_start);
  End_Texts(settings.schedule_end);
  End_Text(settings.service_centre);
  End_Text(settings.text_524);
  End_Text(settings.text_530);
  End_Text(settings.text_538);
}
