// The unit supervisor of nrv_main: on every pass the set requests, unit
// detection, unit-state reports and the handshake with unitbus; in every
// 1000 ms block the message evaluations of all unit kinds and the dispatch of
// their changes. Its state is private to nrv_main, shared by the supervisor's
// files (handshake, detection, dispatch) and the modules that queue jobs.
#pragma once
#include <cstdint>

#include "common/segment.h"

// What a unit's next handshake round does besides the data fetch.
enum UnitJob : uint8_t {
  JOB_NONE = 0,
  JOB_SEND_K = 3,        // name and settings (set-request transfer)
  JOB_SEND_OUTPUTS = 4,  // output values (set-request transfer)
  JOB_SEND_S = 5,        // the unit's summary (state reports)
  JOB_SEND_Q = 6,        // query after a detection
  JOB_SEND_R = 7,        // a client's 'R' request
};

// Handshake states: 0 idle, 1..6 waiting for the answer of a job, 7 back to
// idle, 8 the bus lost the unit.
constexpr uint8_t HS_IDLE = 0;
constexpr uint8_t HS_FETCH = 1;
constexpr uint8_t HS_OUTPUTS = 2;
constexpr uint8_t HS_SEND_K = 3;
constexpr uint8_t HS_QUERY = 4;
constexpr uint8_t HS_SEND_S = 5;
constexpr uint8_t HS_SEND_R = 6;
constexpr uint8_t HS_RELEASE = 7;
constexpr uint8_t HS_LOST = 8;

// A job that leaves idle and gets no answer within this many ms starts over.
constexpr uint32_t HANDSHAKE_TIMEOUT_MS = 9999;

// Per unit (index 0..3).
extern uint8_t handshake_state[UNIT_COUNT];
extern uint32_t state_stamp[UNIT_COUNT];         // when the job left idle
extern uint32_t outputs_done_stamp[UNIT_COUNT];  // when command 4 was answered
extern uint8_t pending_job[UNIT_COUNT];          // UnitJob for the next round
extern uint8_t idle_seen[UNIT_COUNT];            // the handshake was idle in the last pass
extern uint8_t first_fetch[UNIT_COUNT];          // 1 until the unit's first data fetch
extern uint8_t detect_done[UNIT_COUNT];          // a bus-reported new unit was handled
extern uint8_t query_pending[UNIT_COUNT];        // send command 6 once idle
extern uint8_t last_unit_state[UNIT_COUNT];
extern uint8_t last_summary[UNIT_COUNT];
extern uint8_t last_dispatched_unit_state[UNIT_COUNT];
extern uint8_t last_message_status[UNIT_COUNT][UNIT_MESSAGES];  // 255: report again

// Bits 0..3: units still without their first fetch (the acquisition's watchdog).
extern uint8_t first_fetch_mask;

// Unit cycle state: the last 1000 ms block, the one-off listing countdown.
extern uint32_t block_stamp;
extern uint8_t listing_countdown;

// Once per main-loop pass, between the clock tasks and the summaries.
void Units_Cycle();

// Start-up, before the first publication: every unit absent with its status
// record at the start values; the supervisor's own state as at process start.
void Init_Unit_Status();

// SystemState +91: the number of units whose configured type is above 1.
void Count_Units();

// The configured message count of a unit, clamped to the message arrays.
uint8_t Unit_Message_Count(int unit);
