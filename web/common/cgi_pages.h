// The two fixed pages both CGI programs print: the error page and the
// sign-out page that sends the browser's top window to the login program.
#pragma once

// Header and a minimal page "Error 'text' [code mod 256]".
void Print_Error_Page(const char* text, int code);

// Leaves reason in session_state of the CGI slot (under the lock, only when
// it is 0) and prints the page that signs the browser out to login_page.
void Print_Wrong_User_Page(unsigned reason, unsigned login_page);
