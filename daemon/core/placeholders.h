// Steps of the start-up, the main loop and the slow-task rotation whose
// modules are not built yet. Each stands in under its real name and does the
// least its caller needs: it writes no file and starts no program. The module
// that brings the real function deletes its line here.
#pragma once
#include <cstdint>


// Option file "options.nrv": 1 when read, 0 when missing.
int Read_Option_File();

// Clock: start-up and the clock tasks of every pass.
void Init_Clock();
void Clock_Task();

// Clock: the time-zone rebuild that a client asks for; the clock task
// rebuilds the TZ rule on its next run.
void Request_Time_Zone_Rebuild();
