// The two fixed pages both CGI programs print: the error page and the
// sign-out page that sends the browser's top window to the login program.
#pragma once

// The header every page starts with, blank line included: the type, no
// Referer to other sites (the session number is in our URLs), and no page
// of another site showing ours in a frame. Not "no-referrer": under it a
// browser posts our own forms with "Origin: null", and they would be refused.
// No page is kept: every one shows live states, and Back after a sign-out
// must ask again rather than show the last overview as if it still held.
// (Chromium's back/forward cache keeps such a page all the same while no
// cookie changed, and ours set none: see BACK_CACHE_SCRIPT.)
inline constexpr char CGI_HEADER[] =
    "Content-Type: text/html\nCache-Control: no-store\nReferrer-Policy: same-origin\nX-Frame-Options: DENY\n\n";
// The same for the one page our own pages frame (the rack picture).
inline constexpr char CGI_HEADER_FRAMED_HERE[] =
    "Content-Type: text/html\nCache-Control: no-store\nReferrer-Policy: same-origin\nX-Frame-Options: SAMEORIGIN\n\n";

// Script statements for a page's head, after "var held = ...;" (true while
// the page holds entries not yet saved; the page's own script keeps it). A
// page the browser brings back from its back/forward cache would show the
// states of when it was left, and its refresh no longer runs: it asks the
// server again at once, unless the operator typed into it (what was typed
// stays). Once its form was sent, what was typed is no longer unsaved: the
// page after the post told what became of it, and this one shows again what
// is stored now.
inline constexpr char BACK_CACHE_SCRIPT[] =
    "var posted = false;\r\n"
    "document.addEventListener(\"submit\", function () { posted = true; });\r\n"
    "addEventListener(\"pageshow\", function (e) { if (e.persisted && (posted || !held)) location.reload(); });\r\n";

// The status pages' statement before BACK_CACHE_SCRIPT: typing into a form holds the page.
inline constexpr char TYPING_HOLDS_SCRIPT[] = "document.addEventListener(\"input\", function () { held = true; });\r\n";

// Prints CGI_HEADER, or CGI_HEADER_FRAMED_HERE.
void Print_Cgi_Header(bool framed_here = false);

// Header and a minimal page "Error 'text' [code mod 256]".
void Print_Error_Page(const char* text, int code);

// Leaves reason in session_state of the CGI slot (under the lock, only when
// it is 0) and prints the page that signs the browser out to login_page.
void Print_Wrong_User_Page(unsigned reason, unsigned login_page);
