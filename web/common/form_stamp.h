// The stamp of a form: a hidden field, ahead of the others, that tells the
// settings its page printed. Two pages left open on the same settings, or a
// page brought back and posted again, would each post every field as they
// printed it: a value changed since then by someone else would be put back
// by the later post though its operator never typed over it. A post whose
// stamp no longer matches the page as it stands now is refused whole; one
// that carries none (a script's, which posts only what it means to change)
// is judged field by field as ever.
//
// The stamp is made of the fields as a browser posts them untouched: a
// hash of the settings (values the unit holds or reports itself, and the
// pages' shared choices, left out: they change by themselves), a hash of
// the fields' names, and a short hash per field, by which a refused post
// names the fields its operator typed into. Not a secret: a hash only tells
// that something changed. The value needs no encoding in a post.
#pragma once
#include <cstddef>

constexpr unsigned STAMP_FIELD = 999;  // "p999": a number no field of the pages takes
constexpr size_t STAMP_ROOM = 128;     // the longest value nrvget reads

// --- Making a stamp from the fields of one form, in page order ---
void Stamp_Begin();
// One posted pair of the untouched form. live: a value the unit holds or
// reports (a set point, a switch, its name) or a choice the pages share:
// judged when typed, but no part of the settings that make a page stale.
void Stamp_Add(const char* name, const char* value, bool live);
// The stamp (out: STAMP_ROOM + 1 bytes). The form stays this request's page
// as it stands now, which Stamp_Judge holds a post against.
void Stamp_End(char* out);

// The hidden field that carries stamp, on a line of its own.
void Stamp_Put_Field(const char* stamp);

// --- A form printed as HTML (nrvget) ---
// Between these two the form's body goes into memory; Stamp_Form_Close
// reads its fields back, prints the stamp's field and then the body. Open
// just after the "<form ...>" line, close just before "</form>". live tells
// which field names hold live values.
void Stamp_Form_Open(bool (*live)(const char* name));
void Stamp_Form_Close();
// Field pN shows what was typed (an entry not taken) instead of its stored
// value, whose text as printed (HTML) the stamp takes in its place.
void Stamp_Shown_Instead(unsigned field, const char* stored_html);

// --- Judging a post (the request's form) ---
enum StampVerdict { STAMP_NONE, STAMP_CURRENT, STAMP_STALE };
// Whether the posted form carries a stamp.
bool Stamp_Posted();
// The posted stamp against the page as it stands now (the last Stamp_End
// of this request). NONE for a post without a stamp, and when no page was
// made to hold it against.
StampVerdict Stamp_Judge();
// For a refused post: each field of the page whose posted values differ from
// what its page printed, in page order, with the first value posted (""
// when none was; posted tells whether the post carried the name at all).
// Where the stamp cannot tell (the page's fields no longer stand as they
// did), a field counts as typed when it differs from the page as it stands.
void Stamp_Each_Typed(void (*typed)(const char* name, const char* value, bool posted));

// A new request: no form made, nothing to hold a post against.
void Stamp_New_Request();
