// Unit defaults: when detection takes a new or changed unit, its
// configuration is set up from what the bus reported: type, name, sensor
// types with their limits and names, outputs, and the messages with their
// reactions. One setter per unit kind, each a sensor step and a message or
// output filler; the values come from tables by sensor and output type.
// Everything works on nrv_main's working copies, apart from the few words
// that unitbus must see at once (limit slots of the power units, the rack
// controller's reset word), which go straight into the segment.
#pragma once
#include <cstdint>

// Set to 1 when the defaults wrote limits of a power unit's slot into
// limit_reports; nothing clears it yet.
extern uint8_t limits_changed;

// The whole set-up of a unit (0..3) by the unit type on its bus image.
void Set_Unit_Defaults(uint8_t unit);

// Sensor and output slots from the bus image: types, names, limits, values.
// outputs_after_sensors 1 numbers the output messages after the sensors.
void Set_Sensor_Defaults(uint8_t unit, uint8_t outputs_after_sensors);

// Per-kind setters (the unit types each serves in brackets).
void Set_Type2_Unit_Defaults(uint8_t unit);   // I/O (2)
void Set_Type3_Unit_Defaults(uint8_t unit);   // access (3)
void Set_Type4_Unit_Defaults(uint8_t unit);   // climate (4)
void Set_Type5_Unit_Defaults(uint8_t unit);   // fan control (5)
void Set_Type6_Unit_Defaults(uint8_t unit);   // cooling (6)
void Set_Type7_Unit_Defaults(uint8_t unit);   // liquid cooling (7)
void Set_Type8_Unit_Defaults(uint8_t unit);   // power modules (8, 9, 12, 13, 22)
void Set_Type10_Unit_Defaults(uint8_t unit);  // power main units (10, 17, 23)
void Set_Type11_Unit_Defaults(uint8_t unit);  // wireless (11, 21)
void Set_Type15_Unit_Defaults(uint8_t unit);  // rack RFID controller (15)
void Set_Type18_Unit_Defaults(uint8_t unit);  // power strips (18, 19, 20)

// Message and output fillers.
void Set_Access_Output_Defaults(uint8_t unit);        // four door messages by sensor
void Set_Access_Output_Defaults_Doors(uint8_t unit);  // only doors with contact and lock
void Set_Type6_Output_Defaults(uint8_t unit);
void Set_Type7_Output_Defaults(uint8_t unit);
void Set_Type10_Output_Defaults(uint8_t unit);

// The reactions every filler gives a message it sets up: no latch, no
// schedule, no delay, relay, buzzer and all four report targets on, and the
// slot's short texts emptied.
void Set_Standard_Message_Settings(uint8_t unit, uint8_t message);
