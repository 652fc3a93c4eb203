// Alarm combinations and the active-input list. A combination is a small rule
// over up to four conditions (a message state of a unit, or the state of the
// weekly schedules of one action code) that switches output i mod 40 of unit
// i / 40 when a change it names arrives. The switch is a request written in
// place into the daemon's own set-request slot (slot 0; door bytes in slot 3),
// which the set-request transfer takes. The active-input list names every
// message standing in a reportable state, for the configuration pages.
#pragma once
#include <cstdint>

// Condition unit byte of a weekly-schedule condition; also the source unit of
// a schedule change (source index = the schedule 0..7).
constexpr uint8_t COMBINATION_SCHEDULE_SOURCE = 10;

// A message (source_unit 1..4, source_index 1..60) or a schedule (10, k)
// changed: rebuilds the active inputs, then every combination that names the
// source writes its request again.
void Evaluate_Combinations(uint8_t source_unit, uint8_t source_index);

// Every type-18 output of every power unit whose group word is group_word gets
// value code - 1 and request code in slot 0.
void Switch_Outlet_Group(int32_t group_word, uint8_t code);

// Rebuilds the active-input list of the working copy: messages in states
// 4..22 in unit and message order, the first 160; the rest cleared.
void Update_Active_Inputs();
