// unitbus's frame: the command line, start-up, the 20 ms tick and the
// exchange of its regions with the shared segment.
#pragma once
#include <cstdint>

#include "common/version.h"

extern const ProgramVersion unitbus_version;

// Debug switches from the command line (argc counts the program name).
void Parse_Command_Line(int argc, char** argv);

// SIGALRM handler: ms_counter += 20, tick flag set.
void On_Tick(int signal);
// Installs On_Tick and starts the 20 ms interval timer; ends with status 1 on failure.
void Start_Tick_Timer();

// Copies unit_status, unit_config, system_state, bus_command and
// limit_requests in under one lock; -1 when the copy failed.
int Shm_Read_Config();
// Publishes bus_status and unit_values under one lock; -1 when dropped.
int Shm_Write_Status();

// What unitbus owns in the segment: pid and version in its client slot, then
// its bus images. After a re-attach to a new segment; the lines go on as they were.
void Publish_Bus_Daemon();

// The "Timetag" line every 3000 ticks while any debug output is on.
void Timetag_Step();

// One tick's work: lines, RS-485 switch, wireless file, publication, LEDs.
void Run_Tick();

// Start-up and the endless tick loop; the program's exit status.
int Unitbus_Main(int argc, char** argv);
