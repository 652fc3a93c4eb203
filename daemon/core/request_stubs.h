// Stand-ins for the record-file savers and defaults that the request
// processor calls while their modules are built on other branches. Only the
// request processor includes this header; each saver writes its file in the
// working folder /home/hb2 so that a save can be seen.
#pragma once
#include <cstdint>

// Unit configuration: defaults and "NRV.CFG".
void Set_Config_Defaults();
void Save_Config();

// Access codes "NRV.ACC" and users "NRV.PWD".
void Set_Access_Defaults();
void Save_Access_Codes();
void Save_Users();

// Combinations: defaults of a group (0..3 a unit's, 4 all) and "NRV.CMB".
void Set_Combination_Defaults(uint8_t group);
void Save_Combinations();

// Empties the alarm history of the working copy.
void Clear_Alarm_History();
