// The change dispatcher and the unit-state reports: every change of a message
// status or a unit state goes to the combinations, the alarm list, the traps
// and the status-change list, and sets the outputs that the panel follows.
#pragma once
#include <cstdint>

// Outputs of the dispatcher for the output stage (summaries and panel).
extern uint8_t unit_relay_request;  // 1: the units ask for the alarm relay
extern uint8_t unit_worst_state;    // 1 ok, 2 warning, 3 alarm, 7 fault
extern uint8_t unit_led_level;      // 2 ok, 3 warning, 4 alarm, 5 fault
extern uint8_t unit_buzzer_level;   // 0 none, 1 warning, 2 alarm, 3 fault
// Set by the output stage on a press of the panel key; a new non-ok message
// clears them again.
extern uint8_t relay_acknowledged;
extern uint8_t buzzer_silenced;

// Status-change and alarm-list source of the overall state.
constexpr uint8_t STATUS_SOURCE_OVERALL = 15;

// Message status classes of the dispatcher.
bool Is_Alarm_Status(uint8_t status);    // 3, 5, 7, 8, 19
bool Is_Warning_Status(uint8_t status);  // 6, 11, 12, 22

// Start-up: the dispatcher's own state as at process start (first dispatch
// and first report ahead).
void Init_Dispatch();

// Once per 1000 ms block, after the message evaluations.
void Dispatch_Message_Changes();

// Every pass: unit-state and summary changes, supply unit states. force != 0
// reports the state of every unit again.
void Report_Unit_State_Changes(uint8_t force);
