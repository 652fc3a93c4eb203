// Scenario files of the unit simulator: which unit sits on which line and how
// it behaves. The format is described at the top of sim_scenario.cpp; the
// files live in sim/scenarios/.
#pragma once
#include <string>

#include "sim/unitsim/sim_unit.h"

struct SimScenario {
  SimUnit units[SIM_LINES];  // unit 1..4 at index 0..3
};

// Reads a scenario from text; false with a message naming the line on error.
bool Sim_Scenario_Parse(const std::string& text, SimScenario* out, std::string* error);

// Reads a scenario file.
bool Sim_Scenario_Load(const char* path, SimScenario* out, std::string* error);

// Applies one setting line ("KEY VALUE...") to a unit: the lines of a unit
// block and what `unitsim set` sends. False with a message on error; the unit
// is then unchanged.
bool Sim_Unit_Setting(SimUnit* unit, const std::string& line, std::string* error);
