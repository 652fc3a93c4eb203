// What keeps a posted change: only nrv_main saves what a page writes into
// the segment, and its start loads the record files over the segment. A post
// is taken only while the nrv_main in slot 0 runs and has loaded them; one
// written back while nrv_main ended is told on the page.
//
// Every page is held in memory and sent when the program ends, so that it
// can still give way: to the busy page when the lock does not come, to the
// notice when nrv_main ended during a post.
#pragma once
#include <cstdint>

// True while slot 0 names a running nrv_main that has loaded the record files
// (and has not begun to stop): the process it marked, not a later one under
// its pid.
bool Cgi_Monitoring_Runs();

// After a write-back: true while the nrv_main that the last
// Cgi_Monitoring_Runs found still runs with its mark. Another one started
// in between has loaded the record files over the change.
bool Cgi_Monitoring_Ran_Throughout();

// The record files (RECORD_OWED_* bits) whose last save failed: a change to
// one is taken, but not saved until nrv_main's next try succeeds.
uint32_t Cgi_Records_Owed();

// From now on the page goes into memory; it is sent when the program ends.
void Cgi_Hold_Page();

// Forgets what the page printed so far (the page that replaces it follows).
void Cgi_Drop_Page();
