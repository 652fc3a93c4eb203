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
// pages' shared choices, left out: they change by themselves) together with
// how the page printed them (its temperature scale), a hash of the fields'
// names, a short hash per field, by which a refused post names the fields
// its operator typed into, and the live values as the page printed them.
// A live value is written only when its operator changed it on the page:
// one posted as printed leaves what stands now, whoever changed it since.
// Not a secret: it holds nothing the page does not show.
//
// Its code lies in one file per concern, which form_stamp_parts.h names in
// the order a form takes them, from the page to the write-back.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr unsigned STAMP_FIELD = 999;  // "p999": a number no field of the pages takes
constexpr size_t STAMP_ROOM = 128;     // the longest value nrvget reads

// --- Making a stamp from the fields of one form, in page order ---
// context: how the page prints its values (a stamp made in another context
// is stale, whatever the values).
void Stamp_Begin(uint32_t context = 0);
// One posted pair of the untouched form: value as the page prints it from
// the record (the stamp takes it as a browser posts it back: Latin-1 bytes
// as UTF-8). live: a value the unit holds or reports (a set point, a
// switch, its name) or a choice the pages share: judged when typed, but no
// part of the settings that make a page stale.
void Stamp_Add(const char* name, const char* value, bool live);
// The stamp (out: STAMP_ROOM + 1 bytes). The form stays this request's page
// as it stands now, which Stamp_Judge holds a post against.
void Stamp_End(char* out);

// The hidden field that carries stamp, on a line of its own; the field's
// HTML into out (room bytes) for a page that places it itself.
void Stamp_Put_Field(const char* stamp);
void Stamp_Field_Html(char* out, size_t room, const char* stamp);

// --- A form printed as HTML (nrvget) ---
// Between these two the form's body goes into memory; Stamp_Form_Close
// reads its fields back, prints the stamp's field and then the body. Open
// just after the "<form ...>" line, close just before "</form>". live tells
// which field names hold live values; context is Stamp_Begin's.
void Stamp_Form_Open(bool (*live)(const char* name), uint32_t context = 0);
void Stamp_Form_Close();
// Field pN shows what was typed (an entry not taken) instead of its stored
// value, whose text as printed (HTML) the stamp takes in its place.
void Stamp_Shown_Instead(unsigned field, const char* stored_html);

// --- Judging a post (the request's form) ---
// UNJUDGED: a stamp came, but no page could be made to hold it against (no
// memory): such a post is not taken field by field.
enum StampVerdict { STAMP_NONE, STAMP_CURRENT, STAMP_STALE, STAMP_UNJUDGED };
// Whether the posted form carries a stamp.
bool Stamp_Posted();
// The posted stamp against the page as it stands now (the last Stamp_End
// of this request). NONE for a post without a stamp.
StampVerdict Stamp_Judge();
// For a refused post: each field its operator changed, in page order, then
// those the post carries that the page as it stands now prints with no
// value (a group of boxes none ticked), with the first value posted (""
// when none was; posted tells whether the post carried the name at all)
// and whether the field itself changed since the print (moved). A field
// whose posted value differs from what stands now is named unless the
// field's short hash shows it posted as printed while it changed since; one
// whose hash differs from the print's is named whatever stands. Where the
// stamp cannot tell (the page's fields no longer stand as they did), a field
// counts as typed, and as moved, when it differs from the page as it stands.
// Hidden fields are never named: nobody types into them.
void Stamp_Each_Typed(void (*typed)(const char* name, const char* value, bool posted, bool moved));
// What the page as it stands now shows for name: a text's value, the words
// of the choices made (", " between them); "" for none.
const char* Stamp_Now_Text(const char* name);
// The next form printed (Stamp_Form_Close) shows the choices the post made
// in name (radio buttons, check boxes, selects) in place of the stored ones;
// its stamp still tells the stored ones, so that a post of it counts them
// as typed. Texts keep their typed value by their printers.
void Stamp_Keep_Entry(const char* name);
// For a page that prints its choices itself: whether name's entry is kept,
// and then whether the post chose value (*chosen).
bool Stamp_Kept_Choice(const char* name, const char* value, bool* chosen);

// What the page program tells the stamp of its fields. field_of: the
// field a posted name stands for (0: none to judge, as a button or a field
// its view does not show; posted tells whether the post carried the name).
// stands: whether a field's posted text, read by the field's own rule (the
// comma, the whole part or the steps it keeps, the scale, the characters
// its text keeps), holds what the page shows now (now: "" when it shows
// none); null compares the texts as they are.
using StampFieldOf = unsigned (*)(const char* name, bool posted);
using StampStands = bool (*)(const char* name, const char* posted, const char* now);

// Whether the post holds anything that differs from the page as it stands
// now, live values and all: false for a post whose fields all hold what
// stands (a post sent again after it was taken), true when there is no page
// to tell (and for a page printed in another scale, whose values print
// otherwise).
bool Stamp_Typed_Differs_Now(StampFieldOf field_of, StampStands stands);

// What a current post's stamp tells of a live field: posted, the value of
// the post's pair named name that is its place-th so named (0: the first),
// which tells which of the page's fields so named it is.
enum LiveVerdict : uint8_t {
  LIVE_NO_RECORD,   // not a live field, or no stamp to tell: judged against what stands
  LIVE_TYPED,       // its operator changed it on the page: written
  LIVE_AS_PRINTED,  // posted as the page printed it: what stands now stays
  // The record (a hash) cannot tell whether it was typed, and what stands
  // differs from it: refused, never written. The answer's stamp holds the
  // field whole, so an entry typed again is taken.
  LIVE_MOVED,
};
LiveVerdict Stamp_Live_Verdict(const char* name, unsigned place, const char* posted);
// The live field's value as the page stands now (for LIVE_MOVED's note).
const char* Stamp_Live_Now(const char* name, unsigned place);

// A new request: no form made, nothing to hold a post against.
void Stamp_New_Request();
