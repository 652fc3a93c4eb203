// A unit's status from its bus image: the unit state and name, the sensor
// and output values by unit kind (scaled, offset and held in range), and the
// sensor slots' texts. The acquisition frame of every unit kind and the rack
// controllers' tag processing take their values through here.
#pragma once
#include <cstdint>

#include "common/segment.h"

constexpr int GROUP_TRANSFER_FLAGS = 4;

// Per unit four group-transfer flags with their stamps: set when a group of
// outputs went to a power unit; the message evaluations clear them once the
// unit has had time to report the group back. Until then the group's values
// are not taken from the bus image, which still holds the old ones.
extern uint8_t group_transfer_flag[UNIT_COUNT][GROUP_TRANSFER_FLAGS];
extern uint32_t group_transfer_stamp[UNIT_COUNT][GROUP_TRANSFER_FLAGS];

// The unit state the bus reports (4 keeps it, 5 becomes 8); the name too
// unless a client has locked it.
void Take_Unit_State(uint8_t unit);
void Take_Unit_Name_And_State(uint8_t unit);

// Whether a slot of this sensor type has its limits sent to a power unit.
bool Limits_Go_To_Unit(uint8_t sensor_type, bool strip);

// Values of the bus image into the unit status, by kind (the limits the
// power units report are the monitor's: daemon/monitor/limit_transfer.h).
void Take_Sensor_Values(uint8_t unit);
void Take_Module_Values(uint8_t unit);
void Take_Strip_Values(uint8_t unit);
void Take_Main_Unit_Values(uint8_t unit);

// Output j as the unit status holds it, from the bus image: whole degrees in
// quarters, the inverted switch types turned round.
int32_t Bus_Output_Value(uint8_t unit, uint8_t j);

// An analog input's percent into its configured range (types 11 and 106).
int32_t Scale_Analog_Value(int32_t raw, uint8_t unit, uint8_t slot);

// The configured offset added and the result held inside the kind's range.
int32_t Offset_And_Clamp_Value(int32_t value, uint8_t unit, uint8_t slot);

// Forgets the last output values of the multi-module kinds (unit reset).
void Forget_Output_History(uint8_t unit);

// Empties the two short texts of a sensor slot.
void Clear_Sensor_Texts(uint8_t unit, uint8_t slot);
