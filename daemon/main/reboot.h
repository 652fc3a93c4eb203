// nrv_main's one way to a reboot, for the reboot request of a client slot
// and every reboot a task asks for: posts are refused from its start, every
// change the pages were answered "Saved." for is saved with the logs and
// NET.CFG, and a reboot that does not come gives the pages their posts back.
#pragma once

// The pages' loaded mark, put once the start-up has loaded and published the
// records: at once, or, while a reboot is under way, only if it does not come.
void Mark_Records_Loaded();

// The mark goes (under the lock) and the segment is taken once more when the
// records were marked; then what is pending or owed, the logs and NET.CFG
// are saved, each file still owed is told as a stop tells it (console,
// syslog, its marker), 5 s for the flash, and "/sbin/reboot" is queued.
// Before the mark nothing is taken from the segment: it holds no record of
// this run.
void Reboot_Board();

// True while a queued "/sbin/reboot" has not ended: the board may go down at
// any moment, even once the pages take posts again, so a change is saved
// without the wait.
bool Reboot_Program_Runs();

// Every pass, and at the start-up after the DHCP step: a reboot asked by a
// task is carried out. A reboot whose program failed, or that has not come
// 60 s after its start, is told on the console and as an event, and the
// mark is put back. Only the end of the reboot queued last counts: an
// earlier one that fails late leaves the mark off.
void Reboot_Step();
