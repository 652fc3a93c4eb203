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

// Set by the daemons: a lock waited for more than 5 s is told on the console
// with the holder's pid and command, and again when the lock comes back.
extern uint8_t shm_lock_report;

// Set by the page programs before their first lock: their lock waits outside
// the semaphore's queue (a try, then a short sleep). The kernel hands a freed
// lock to the first queued waiter before that one runs again, so a page
// program queued there would keep the daemons waiting for its wake-up.
extern uint8_t shm_lock_outside_queue;

// The wait outside the queue: a sleep after each try, doubling from 200 us
// to 3.2 ms, so that many waiting pages cost little CPU. With a limit (the
// page programs: 10 s) a lock still not free then calls shm_busy_report (the
// page programs' ends the process with its error page) and, should that
// return, fails with EBUSY; without one (0) it waits as long as the holder.
extern int64_t shm_lock_wait_limit_ms;
extern void (*shm_busy_report)();

// The sleep after the given number of failed tries of a wait outside the queue.
unsigned Shm_Lock_Retry_Us(unsigned tries);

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
// held by a process that ends. A lock waits as long as the holder keeps it.
int Sem_Lock(int set_id);
int Sem_Unlock(int set_id);

// The lock as every copy takes it. 0: taken, or the program has no semaphore
// (a test working on a private image). -1: not taken; the caller drops its
// copy. A removed semaphore fails the lock; a segment removed alone is found
// within a second. From then on every lock fails at once, so nothing is
// copied into the removed segment, until Shm_Reattach_If_Removed.
int Shm_Lock();

// Gives the lock back. -1 when the semaphore or segment was removed while it
// was held: what was copied under it belongs to the removed segment, and the
// caller treats the copy as dropped.
int Shm_Unlock();

// 1 once a lock found the semaphore or the segment removed, until the re-attach.
int Shm_Removed();

// After a lock found them removed: detaches the old segment and attaches as at
// the start (Sem_Create, sm_serv1, which create both when none exist), then
// publish writes again what the program owns. 1 when it attached again.
int Shm_Reattach_If_Removed(void (*publish)());

// Detaches and removes segment and semaphore (nrv_main at its end).
// Returns 0, or 1 when any of the three calls failed.
int Shm_Remove();
