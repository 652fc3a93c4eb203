// The handshake with unitbus, one round per unit: nrv_main writes a command
// into the unit's BusCommand and waits until the bus image answers with the
// same code (or 8, unit lost); any job not answered within 9999 ms starts over.
#pragma once
#include <cstdint>

// One step of the handshake of each unit 0..3 (client 'R' requests first).
void Run_Unit_Handshake();

// Takes a client's 'R' request for the unit: argument of command 7, job 7.
void Take_Unit_Requests(int unit);

// One step of one unit's handshake (what Run_Unit_Handshake does per unit).
void Unit_Handshake_Step(int unit);
