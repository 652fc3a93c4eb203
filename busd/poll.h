// The poll engine: one step per tick and line of the state machine that turns
// the daemon's handshake command into requests, with the retry and loss rules.
#pragma once
#include <cstdint>

// One step of line l: time-outs, then send, time-out, evaluate or receive.
void Bus_Poll_Unit(int l);
// The send step: the request that the handshake command asks for, or none.
void Bus_Send_Step(int l);
// Request choice for module-addressed units (and every line still in QEL_Connect).
void Bus_Module_Poll(int l);
// A request ran out of time: one try less for the current module, loss and turn-taking.
void Bus_Timeout_Step(int l);
// Clears the bus image and answers BUS_STATUS_LOST.
void Bus_Unit_Reset(int l);
// Marks module m's values and outputs as missing.
void Bus_Module_Invalidate(int l, int m);
