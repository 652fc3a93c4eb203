// In-process driver of the unit cycle: a private segment stands in for the
// shared one (client slots and set requests are read there in place), the
// daemon's `now` is a fake clock, and a scripted responder plays unitbus on
// the working copy's bus images, answering each handshake command with its
// own code. Tests set the bus images and the configuration in nrv_work and
// run passes; each pass is what the main loop does around Units_Cycle.
#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "common/segment.h"

struct BusResponder {
  uint8_t silent;         // never answers any command
  uint8_t lost;           // answers every job command with 8 (unit lost)
  uint8_t answer_after;   // passes a command stands before its answer
  uint8_t takes;          // an answered job 3 or 4 changes the bus image as a unit that took it
  uint8_t last_command;   // the command seen in the last pass
  uint8_t command_passes; // passes the command has stood
  uint32_t answers[8];    // answers given, by command code
};

extern SharedSegment* driver_segment;  // the stand-in for the shared segment
extern BusResponder bus_responder[UNIT_COUNT];
extern FILE* driver_trace;             // one line per pass when set

// Fresh segment and working copy (all zero), clock at start_ms, the unit
// records at their start values (Init_Unit_Status) and the other modules'
// state as at process start.
void Driver_Start(uint32_t start_ms = 100);

// One pass: the responder answers the commands of the last pass, then the
// unit cycle runs, then the clock moves on by step_ms.
void Driver_Pass(uint32_t step_ms = 100);

// Passes until ms have gone by.
void Driver_Run_Ms(uint32_t ms, uint32_t step_ms = 100);

// Passes until the unit's handshake is back in state 0 with no job pending,
// at most max_passes; the passes run.
int Driver_Run_Until_Idle(int unit, int max_passes = 200);

// Unit 0's bus image: an identified unit of the type, ok, with one
// temperature sensor at 25 degrees and outputs of the given types.
void Driver_Bus_Unit(uint8_t unit_type, const char* name, std::initializer_list<uint8_t> output_types);

// Client command 1 (re-detection) from the pages' slot.
void Driver_Redetect();

// One line: time, and per unit the handshake state, command, bus answer,
// pending job, unit state and the first message states.
void Driver_Print_Pass(FILE* out);
