// The semaphore and shared-segment client that every program of the system
// links. Sem_Create, then sm_serv1, before any region is touched.
#pragma once
#include <cstdint>

#include "common/segment.h"

// Module state: the ids and the segment as attached.
extern int sem_set_id;
extern int shm_seg_id;
extern void* shm_attach_base;
extern SharedSegment* shared_segment;

// Bit 2 prints the attach diagnostics; only nrv_main sets it (a build-time byte).
extern uint8_t shm_debug_mask;

// Called with the failing call's name and errno before a failed semaphore or
// segment call ends the process (the CGI programs answer with a page).
extern void (*shm_fail_report)(const char* call, int err);

// Gets or creates the semaphore set; only its creator gives it the value 1.
// Ends the process with status 1 on failure. Returns null.
const char* Sem_Create();

// semctl SETVAL on semaphore 0 of the set.
int Sem_Set_Value(int set_id, int value);

// Gets or creates the segment and attaches it. Ends the process with status 1
// on failure. Returns null.
const char* sm_serv1();

// Takes and gives back the one lock of the segment; the kernel undoes a lock
// held by a process that ends.
int Sem_Lock(int set_id);
int Sem_Unlock(int set_id);

// Detaches and removes segment and semaphore (nrv_main at its end).
// Returns 0, or 1 when any of the three calls failed.
int Shm_Remove();
