// SNMPv1 traps of nrv_main to the four trap receivers of the network settings:
// alarm traps for message, unit-state and supply-voltage changes, link traps
// at start, before a reboot and on undervoltage. Each trap opens its own
// session, sends one PDU and closes it; only the main loop calls in.
#pragma once
#include <cstdint>

// Alarm-trap sessions opened so far; printed when an open fails.
extern uint32_t trap_session_count;

// Library set-up, once at start before any trap: 1.
int Snmp_Init();

// Generic link trap to receiver 0..3: up != 0 linkUp (generic trap 3), else
// linkDown (2). 1 when done or the receiver is disabled, 0 when no session
// could be opened.
int Send_Link_Trap(uint8_t up, uint8_t receiver);

// Alarm trap of a kind (unit + 1 for messages, unit + 5 for unit states, 9 for
// the supplies) to receiver 0..3; 1 when done (also when the receiver is
// disabled or the send failed), 0 when no session could be opened.
int Send_Alarm_Trap(int kind, int receiver, int index);

// 0 while a weekly schedule that is on holds back the traps of the receiver.
uint8_t Schedule_Allows_Unit(uint8_t receiver);
