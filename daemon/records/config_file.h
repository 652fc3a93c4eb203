// NRV.CFG: the unit configuration file. It holds the four UnitConfig records
// and the GeneralSettings record of nrv_main's working copy, so the operators'
// settings survive a restart. Files of the eight older layouts are converted
// on load; a load that fails in any way ends with defaults and a fresh file.
#pragma once
#include <cstdint>

#include "common/general_settings.h"
#include "common/unit_config.h"

constexpr char CONFIG_PATH[] = "NRV.CFG";  // in the working directory /home/hb2
constexpr uint32_t CONFIG_DATE = 0x20100302;
constexpr uint32_t CONFIG_FORMAT = 23;
constexpr uint32_t CONFIG_MAGIC = 0x43219877;
// The size word the header has always carried; readers never consult it.
constexpr uint32_t CONFIG_RECORD_SIZE_WORD = 8696;

// Neutral number of the message service centre until an operator sets one.
constexpr char CONFIG_SERVICE_CENTRE[] = "+490000000000";

// Writes the factory values into the working copies of unit_config and
// general_settings; every other field keeps what it holds.
void Set_Config_Defaults();

// Writes "NRV.CFG" from the working copies (console line on a failure), then
// the configuration transfer file, whatever the outcome.
void Save_Config();

// Start-up: reads "NRV.CFG" into the working copies, converting an older
// layout; any status is printed and ends in a rewritten file.
void Load_Config();

// Numbered conversion steps of an older file, on all four units resp. on the
// settings; each prints its line first. Used by Load_Config.
void Update_Unit_Config_Step(uint8_t step);
void Update_Settings_Step(uint8_t step);

// Makes a record safe to use after it came from a file: counts clamped to
// their arrays and every text ending inside its field. Also for imports.
void Sanitise_Unit_Config(UnitConfig& config);
void Sanitise_General_Settings(GeneralSettings& settings);
