// nrv_main's mark in the segment that it has loaded the record files and
// saves what the pages write: its pid and its start time, so that a later
// process under a recycled pid does not pass for it. Read and written in
// place, without the lock.
#pragma once
#include <sys/types.h>

#include <cstdint>

// Marks the record files as loaded by process pid (nrv_main: itself).
// False when pid's start time could not be read: no page takes the mark.
bool Put_Loaded_Mark(pid_t pid);

// From now on no page takes a post.
void Clear_Loaded_Mark();

// True when the mark names process pid, and pid is still the process that
// was marked; start (when given) takes the marked start time.
bool Loaded_Mark_Names(pid_t pid, uint64_t* start = nullptr);
