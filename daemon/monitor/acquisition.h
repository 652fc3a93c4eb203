// Acquisition: when the handshake sees a completed data fetch, the unit's bus
// image (and for some kinds unit_values, limit_reports and ext_unit_data)
// becomes its UnitStatus: unit state and name, sensor values and states,
// outputs and the per-sensor texts. The per-kind processors are one frame
// driven by a table of rules per unit kind.
#pragma once
#include <cstdint>

#include "common/segment.h"

// Per unit and output group: 1 while a switched output of the group is on.
extern uint8_t output_group_switched[UNIT_COUNT][4];

// The per-kind dispatch after a data fetch.
void Process_Unit_Data(uint8_t unit);

// Per-kind processors: 0 done, 1 rejected (a count over the kind's maximum).
uint8_t Process_Type2_Unit(uint8_t unit);   // I/O unit
uint8_t Process_Type3_Unit(uint8_t unit);   // access unit
uint8_t Process_Type4_Unit(uint8_t unit);   // climate unit
uint8_t Process_Type5_Unit(uint8_t unit);   // fan control
uint8_t Process_Type6_Unit(uint8_t unit);   // cooling unit
uint8_t Process_Type7_Unit(uint8_t unit);   // liquid cooling
uint8_t Process_Type8_Unit(uint8_t unit);   // power modules 8, 9, 12, 13, 22
uint8_t Process_Type10_Unit(uint8_t unit);  // power main units 10, 17, 23
uint8_t Process_Type11_Unit(uint8_t unit);  // wireless 11, 21
uint8_t Process_Type18_Unit(uint8_t unit);  // power strips 18, 19, 20

// First fetch after start: counts, raw values and the output types.
void Take_First_Unit_Data(uint8_t unit);

// Forgets the unit: status and configuration zeroed, type 1, state absent.
void Reset_Unit(uint8_t unit);

// Message defaults of the newly present messages (status 2). count 255 takes
// the sensor count; flag 1 also switches off type-1 sensors with an output.
void Set_New_Sensor_Defaults(uint8_t unit, uint8_t count, uint8_t flag);
