// The power units of the unit simulator: power modules (types 8, 9, 12, 13,
// 22), power strips (18, 19, 20) and power main units (10, 17, 23), each up to
// four modules behind one line, asked module by module with "I0m". The unit's
// type, version, name and state come from its SimUnit; the modules' own state
// (serial, values, outputs, limits, slot bytes) lives here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SIM_POWER_MODULES = 4;

struct SimPowerModule {
  bool silent;        // this module stops answering
  bool refuse;        // answers "B" as it would, keeping its limits
  uint16_t serial;    // 0: the unit's serial + module - 1
  int32_t value[24];  // modules: current, level, third byte; strips: 8 outlet words, current; main units: 24 measurements
  int32_t output[13]; // main units' output halves
  uint8_t out_bits;   // switched outputs (modules and strips)
  uint8_t second[8];  // second values of the outputs
  int32_t word[2];    // the two output words
  uint8_t status;     // strips: bit 0 of the status byte
  uint8_t slot_byte[10];
  int32_t limit[10][3];
  uint8_t pending = 1;    // strips: 1 nothing pending, else the limits are to be fetched
  bool pending_forever;   // the pending byte stays as set
};

struct SimPower {
  uint8_t modules = 1;   // modules 1..modules answer
  SimPowerModule module[SIM_POWER_MODULES];
  char limit_answer = '*';  // to "B": 'a', 'b', or 0 for none; '*' the family's own
  std::string number;    // module number sent in every answer instead of the right one (fault)
  // What the last request changed of what the unit holds, as settings
  // ("module M limit K A B C" joined by " , "), for the simulator's log.
  std::string held;
};

// True for the power unit types.
bool Sim_Power_Type(uint8_t type);

// Applies a power setting (words of one line). 1 when applied, 0 when it is
// a power setting that does not read, -1 when it is none of ours.
int Sim_Power_Setting(SimPower* p, const std::vector<std::string>& w);

// The identity the answers carry, kept in the SimUnit.
struct SimPowerIdentity {
  uint8_t type;
  uint8_t version;
  char* name;  // 10 characters; "J" writes it
  uint8_t* state;       // a reported new state (4) goes back to 1 after the
  bool ack_clears_new;  // first module's first answer: no "Q" reaches a power unit
  uint16_t serial;
};

// The answer body (letter and payload) to a request; false: no answer.
bool Sim_Power_Answer(SimPower* p, SimPowerIdentity id, const std::string& request, bool lower, std::string* body);
