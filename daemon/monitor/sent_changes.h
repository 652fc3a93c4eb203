// Changes sent to a unit are seen through: the outputs a job 4 carried and
// the name and settings of a job 3 stay owed until the unit reports them. A
// job that went unanswered (the unit silent, or lost meanwhile) is sent again
// once the unit answers polls again, no sooner than the transfer's back-off.
// A unit that answered three sends without taking the change, or reports a
// value of its own meanwhile, has the change given up: the event log says
// so, the unit's page carries a note until the next change of that item, and
// the unit's own value stands. Silence alone never gives a change up.
#pragma once
#include <cstdint>

// Answered sends a unit may leave untaken before the change is given up.
constexpr uint8_t SENT_ANSWERS_MAX = 3;

// A request for output j taken from a client's slot: the unit's value then
// is what it held before the change, whenever the change goes out.
void Output_Requested(uint8_t unit, uint8_t output);

// The transfer committed output j to a queued job 4 (code as the request's,
// asked: the value asked for, as the unit status holds values). The same
// change again keeps its count; another one starts afresh.
void Owe_Output(uint8_t unit, uint8_t output, uint8_t code, int32_t asked);

// A client's job 3: a new name (as the unit status now holds it), or the
// settings alone (item bytes; a unit reports none of them back).
void Owe_Name(uint8_t unit, const char* name);
void Owe_Settings(uint8_t unit);
// Job 3 queued: what it owes goes with it.
void Name_Job_Queued(uint8_t unit);

// Output j is due to go again: its request code and the value asked for.
bool Output_Resend_Due(uint8_t unit, uint8_t output, uint32_t backoff_ms, uint8_t* code, int32_t* asked);
// The job 3 owed is due to go again; the name it carries, or nullptr when
// it carries the settings alone.
bool Name_Resend_Due(uint8_t unit, uint32_t backoff_ms, const char** name);

// The handshake: a job leaves idle, its answer comes, or it falls back
// (time-out, unit lost) without one.
void Sent_Job_Started(uint8_t unit, uint8_t job);
void Sent_Job_Answered(uint8_t unit);
void Sent_Job_Failed(uint8_t unit);

// After a data fetch: the unit's report judged against what is owed.
void Judge_Sent_Changes(uint8_t unit);

// Whether a change of output j is on its way to the unit; the value it
// asks for (as the unit status holds values).
bool Output_Owed(uint8_t unit, uint8_t output);
bool Owed_Value(uint8_t unit, uint8_t output, int32_t* value);

// Nothing owed any more, no note (unit reset, start-up).
void Forget_Sent_Changes(uint8_t unit);
