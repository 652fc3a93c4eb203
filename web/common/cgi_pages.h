// The two fixed pages both CGI programs print: the error page and the
// sign-out page that sends the browser's top window to the login program.
#pragma once

// The header every page starts with, blank line included: the type, no
// Referer to other sites (the session number is in our URLs), and no page
// of another site showing ours in a frame. Not "no-referrer": under it a
// browser posts our own forms with "Origin: null", and they would be refused.
// No page is kept: every one shows live states, and Back after a sign-out
// must ask again rather than show the last overview as if it still held.
inline constexpr char CGI_HEADER[] =
    "Content-Type: text/html\nCache-Control: no-store\nReferrer-Policy: same-origin\nX-Frame-Options: DENY\n\n";
// The same for the one page our own pages frame (the rack picture).
inline constexpr char CGI_HEADER_FRAMED_HERE[] =
    "Content-Type: text/html\nCache-Control: no-store\nReferrer-Policy: same-origin\nX-Frame-Options: SAMEORIGIN\n\n";

// Prints CGI_HEADER, or CGI_HEADER_FRAMED_HERE.
void Print_Cgi_Header(bool framed_here = false);

// Header and a minimal page "Error 'text' [code mod 256]".
void Print_Error_Page(const char* text, int code);

// Leaves reason in session_state of the CGI slot (under the lock, only when
// it is 0) and prints the page that signs the browser out to login_page.
void Print_Wrong_User_Page(unsigned reason, unsigned login_page);
