// Message states: once per 1000 ms block every unit kind's evaluation turns
// the sensor states of its units into message states, after each message's
// delay, behind the weekly schedules, the latch and the user's clear request.
// The climate unit's evaluation also switches its output 0, the fan control's
// keeps the unit's switching threshold and the configuration in step.
#pragma once
#include <cstdint>

#include "common/segment.h"

// Per unit and message: the sensor state seen in the last block and the
// blocks left of the message's delay. Every evaluation shares them (the rack
// controller's too).
extern uint8_t last_sensor_state[UNIT_COUNT][UNIT_MESSAGES];
extern int32_t delay_counter[UNIT_COUNT][UNIT_MESSAGES];

// Climate units: 1 once output 0 has been reported on for the delay of the
// run-monitoring input.
extern uint8_t output_run_elapsed[UNIT_COUNT];
// Fan-control units: the switching threshold last taken or sent (0 at start,
// so the configured one goes out in the first block).
extern int32_t last_unit_threshold[UNIT_COUNT];
// Blocks left in which a fan-control unit may still report the threshold it
// held before the one last sent to it (0: none on its way).
extern uint8_t threshold_on_its_way[UNIT_COUNT];

// Wireless units: per slot 1 while the sensor's link quality is too low.
extern uint8_t wireless_slot_marks[UNIT_COUNT][32];

// The climate unit's request byte: the first non-zero one of client slots
// 0..8, taken in place; 0 when none.
uint8_t Take_Unit_Request(uint8_t unit);

// The evaluations, one per unit kind, in the order the unit cycle runs them.
void Evaluate_Messages_Type2();   // I/O units
void Evaluate_Messages_Type4();   // climate units
void Evaluate_Messages_Type5();   // fan control
void Evaluate_Messages_Type7();   // liquid cooling
void Evaluate_Messages_Type8();   // power modules 8, 9, 12, 13, 22
void Evaluate_Messages_Type18();  // power strips 18, 19, 20
void Evaluate_Messages_Type10();  // power main units 10, 17, 23
void Evaluate_Messages_Type6();   // cooling units
void Evaluate_Messages_Type11();  // wireless units 11, 21
void Evaluate_Messages_Vam();     // rack RFID controllers 15

// Back to the process-start state (nrv_main's start and the tests).
void Reset_Message_States();
