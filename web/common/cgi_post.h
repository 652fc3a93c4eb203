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

// --- The course of a request that may take a post (both page programs) ---
// New request; then, before the page acts on a form, Cgi_Take_Post; the page
// runs (a refused post acts on nothing and says why); Cgi_Finish_Post writes
// back and tells what replaces the page when the change did not stay.

// A new request: its form not read yet, no post asked for.
void Cgi_Post_New_Request();

// Before the page acts on the request's form. 0 when it may: for a request
// that writes (writes true) the post is then taken. Otherwise the text number
// of why none of it is taken: the form not read whole (Cgi_Form_Refusal), or,
// for a request that writes, no nrv_main that has loaded the record files
// (TEXT_POST_NOT_SAVED). A refused request writes nothing back.
int Cgi_Take_Post(bool writes);

// The end of the request. Unless it was refused and when needed, writes back
// through write_back (false: nothing of it was written). For a taken post,
// then the text number of the page that replaces the one printed, else 0:
// TEXT_POST_NOT_WRITTEN when the write-back failed, TEXT_POST_STALE when it
// wrote nothing as what the post was judged on changed meanwhile
// (Cgi_Judge_Field), TEXT_POST_MAY_BE_LOST
// when the nrv_main that took it ended or was replaced meanwhile.
int Cgi_Finish_Post(bool needed, bool (*write_back)(unsigned unit), unsigned unit);

// The line for a post taken whole that changed records (RECORD_OWED_* bits):
// TEXT_POST_OWED while one of their files waits for a save that failed,
// else TEXT_POST_SAVED.
int Cgi_Post_Saved_Text(uint32_t records);

// From now on the page goes into memory; it is sent when the program ends.
void Cgi_Hold_Page();

// Forgets what the page printed so far (the page that replaces it follows).
void Cgi_Drop_Page();
