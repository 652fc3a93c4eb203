// The sessions the login program opens and closes in the segment, each
// under the lock, and the reason of the last session's end that it shows.
#pragma once
#include <cstdint>

// A fresh session number from the kernel's random source, never 0; 0 when
// the source fails.
uint32_t Login_New_Number();

// Opens slot's session (17 the administrator, 1..16 a user) with number:
// in use, last access now, the name cut to the session's field.
void Login_Open_Session(unsigned slot, uint32_t number, const char* name);

// Closes slot's session only while it is in use with number; true when it did.
bool Login_Close_Session(unsigned slot, uint32_t number);

// session_state of the CGI slot (3 timed out, 4 wrong user, 0 none), left 0.
uint8_t Login_Take_Session_State();

// Leaves text in the CGI slot for nrv_main to take into the event log; false
// while an earlier text still waits there.
bool Login_Post_Event(const char* text);
