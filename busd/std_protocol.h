// The standard protocol: identification of every unit and the requests and
// answers of the I/O, access, climate and fan-control units and of every type
// without a family of its own.
#pragma once
#include <array>
#include <cstdint>

#include "busd/frame.h"
#include "common/bus_command.h"

// The units' own codes to the system's SensorTypeCode and OutputType; 1 where not listed.
extern const std::array<uint8_t, 256> Sensor_Code_Table;
extern const std::array<uint8_t, 256> Output_Code_Table;

// Unit type of an identification letter, remapped as the answer "l" or "i" asks.
uint8_t Std_Type_From_L(uint8_t letter);
uint8_t Std_Type_From_I(uint8_t letter);

// Builds the frame for letter ("O", "K", "S" carry a payload, all else bare),
// writes it and prepares the line for the answer; bytes written.
int Std_Build_Command(int l, uint8_t letter);

// Evaluates the line's complete answer into its bus image and chooses the
// next request letter; clears awaiting_answer.
void Std_Evaluate_Answer(int l);

// The answers "v" and "p" as the standard units give them (the liquid-cooling
// protocol shares them); a wrong length repeats the request and prints
// wrong_pos. True when the answer was taken.
bool Std_Evaluate_Values(int l, int wrong_pos);
bool Std_Evaluate_Outputs(int l, int wrong_pos);
// One output of request "O": kind character, value, second value (9 characters).
void Std_Put_Output_Item(FrameWriter& w, const BusCommand& c, int i);
