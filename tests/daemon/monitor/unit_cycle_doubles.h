// Stand-ins for the supervisor's neighbours in its own tests: they count what
// the supervisor asked of them, so the handshake, detection and dispatch are
// seen apart from acquisition, defaults, message machines and alarm list.
#pragma once
#include <cstdint>

struct AlarmCall {
  uint8_t source, index, status;
};

struct NeighbourCalls {
  int process_unit_data[4];
  int reset_unit[4];
  int set_unit_defaults[4];
  int message_blocks;         // Evaluate_Messages_Type2 runs
  int transfers;              // Transfer_Set_Requests runs
  int combinations;           // Evaluate_Combinations
  int active_inputs;          // Update_Active_Inputs
  int syslog_unit_states;
  int removals[16];           // Remove_Alarms_Of_Source by source
  int supply_removals[2];     // Remove_Supply_Alarms by supply unit
  int traps;                  // Send_Alarm_Trap
  int trap_kind[16];          // by kind
  int alarm_updates;
  int combination_defaults[4]; // Set_Combination_Defaults by unit group
  int combination_saves;       // Save_Combinations
  int listings;                // Write_Combination_Listing
  int events;                  // Add_Event
  char last_event[201];        // the text of the last one
  AlarmCall last_alarm;
};

extern NeighbourCalls calls;
// What Schedule_Allows_Unit answers per receiver (1 by default).
extern uint8_t schedule_allows[4];

// Zeroes the counters, every receiver allowed.
void Reset_Calls();
