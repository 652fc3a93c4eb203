// The alarm combinations, the shut-down logic and the shut-down servers:
// their defaults, the record file "NRV.CMB" (with the one older layout it
// converts) and the two text listings that operators download.
#pragma once
#include <cstdint>

#include "daemon/records/record_file.h"

constexpr char COMBINATION_FILE_PATH[] = "NRV.CMB";  // in the working directory /home/hb2
constexpr char COMBINATION_FILE_SOURCE[] = "/home/hb2/NRV.CMB";
constexpr char COMBINATION_FILE_COPY[] = "/home/nrv/download/nrv.cmb";
constexpr char COMBINATION_LISTING_PATH[] = "/home/nrv/download/combination.log";
constexpr char SHUTDOWN_LISTING_PATH[] = "/home/nrv/download/sd_combination.log";

constexpr uint32_t COMBINATION_FILE_DATE = 0x20080508;
constexpr uint32_t COMBINATION_FILE_FORMAT = 608;
constexpr uint32_t COMBINATION_FILE_MAGIC = 0x12348765;
constexpr uint32_t COMBINATION_FILE_OLD_DATE = 0x20010507;  // 160 entries of 8 bytes

// Groups of Set_Combination_Defaults besides a unit's 0..3.
constexpr uint8_t COMBINATION_GROUP_ALL = 4;      // every combination, logic and servers
constexpr uint8_t COMBINATION_GROUP_SERVERS = 10;  // logic and servers only

// Resets the working copies: group 0..3 the 40 combinations of that unit;
// COMBINATION_GROUP_ALL all 160 and then the logic entries and servers;
// COMBINATION_GROUP_SERVERS only the logic entries and servers.
void Set_Combination_Defaults(uint8_t group);
// Writes "NRV.CMB" from the working copies (status on the console), then the
// configuration transfer file and both listings, whatever the outcome.
void Save_Combinations();
// Start-up loader: defaults first, then the file; converts the old layout;
// any status ends in a rewritten file.
void Load_Combinations();
// "/home/nrv/download/combination.log", then the copy of the record file to
// "/home/nrv/download/nrv.cmb".
void Write_Combination_Listing();
// "/home/nrv/download/sd_combination.log".
void Write_Shutdown_Listing();

// Forces the loaded server names and addresses to end inside their room.
void Sanitise_Shutdown_Servers();
// Copies "/home/hb2/NRV.CMB" to "/home/nrv/download/nrv.cmb" through a
// temporary file and a rename; false when nothing was copied.
bool Copy_Combination_File();
