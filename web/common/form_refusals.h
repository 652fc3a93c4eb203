// Fields of a post that were not taken as they were typed, and why. The form
// appliers note them; a configuration page printed after the post says so
// under its heading, beside each field it shows again (whose input then holds
// what was typed, to be mended), and in a list at the end for a field it no
// longer shows; the rack forms of the status pages list them. A post whose
// every field was taken prints nothing more than before.
#pragma once
#include <cstdint>

enum RefusalReason : uint8_t {
  REFUSED_LENGTH,      // arg: the longest text the field takes
  REFUSED_CHARACTERS,  // characters the field may not hold (a text too long with them)
  STORED_WITHOUT,      // stored without the characters it may not hold
  STORED_CUT,          // arg: the characters kept
  REFUSED_RANGE,
  REFUSED_NUMBER,
  REFUSED_ORDER,       // limits that would no longer keep their order; arg: how many the row
                       // holds in order, plus 4 times the field's place in the row
  REFUSED_ADDRESS,
  REFUSED_NUL,         // the text held an encoded NUL ("%00")
  STORED_AS,           // a number stored at another value than typed (a step, a unit's rounding)
  REFUSED_GONE,        // the item the page showed no longer stands where the post names it
  REFUSED_LAST,        // the form's last pair, where its button belongs: not applied
  STORED_TRUNCATED,    // a number stored without its last digits ("7.5" in a whole-number field)
  REFUSED_CHANGED,     // typed into a post refused whole: its page's settings changed meanwhile;
                       // arg 1: the field itself changed too (its note says what stands now)
  REFUSED_MOVED,       // a live value posted as printed, which changed since: what stands now stays
  REFUSED_NO_FIELD,    // a field number past 16 bits, or a name cut by the form reader: no field
  REFUSED_NO_ITEM,     // the form named no door or row (or none of the unit's) for this entry
};

// Notes field (its number n of the name "pn") as not taken; value is the
// posted text. A field noted twice keeps its first reason, except that a
// refusal replaces a note that it was stored (other than typed): in the end
// it was not stored at all.
void Refuse_Field(unsigned field, RefusalReason why, const char* value, int arg = 0);

// A live value posted as its page printed it, which now stands at now: not
// taken (REFUSED_MOVED), its field showing what stands.
void Refuse_Moved(unsigned field, const char* value, const char* now);

// A number typed into field and stored as stored (its text as the page
// shows it): noted STORED_TRUNCATED where stored is typed without its last
// digits, STORED_AS where it is another value, nothing where both read alike
// ("+07,50" and "7.5").
void Note_Stored_As(unsigned field, const char* typed, const char* stored);

// The number of a posted pair's field name (Form_Field_Number): -1 for a
// name that is no field's, and for a number that names no field, which is
// noted REFUSED_NO_FIELD with value.
long Posted_Field_Number(const char* name, const char* value);

// A number posted into field whose digits the form reader cut at its room:
// noted REFUSED_LENGTH, true. (Texts are cut on purpose where their field
// says so; a number without its last digits is another number.)
bool Refuse_Cut_Number(unsigned field, const char* value);

// The whole number posted into field, within lo..hi: false when it is no
// number (noted REFUSED_NUMBER; REFUSED_LENGTH when the form reader cut its
// digits) or no whole one within lo..hi (noted REFUSED_RANGE). With
// whole_part a decimal one is taken by its whole part ("7.5" as 7) and
// noted as stored so.
bool Take_Whole_Number(unsigned field, const char* value, int64_t lo, int64_t hi, int64_t* v,
                       bool whole_part = false);

// The check of a posted text before it is stored in a field of max
// characters: cut false refuses a longer text whole, cut true stores its
// first max characters. Notes what will not be stored as typed; true when
// the field takes the text (characters that may not stand in it are then
// left out by Copy_Filtered_Text).
bool Take_Text_Check(unsigned field, const char* value, unsigned max, bool cut);

// What was typed into field when it was refused (not when it was stored cut
// or without some characters); null otherwise.
const char* Refused_Text(unsigned field);

// The value of field's input, HTML-escaped: what was typed when the field was
// refused, otherwise the stored text (at most n bytes of it) or number.
// label (HTML) names the field in the line under the heading.
void Put_Field_Text(unsigned field, const char* stored, unsigned n, const char* label = nullptr);
void Put_Field_Number(unsigned field, long stored, const char* label = nullptr);

// Between these two the page goes nowhere and the two printers above note,
// for each field, the text its input shows for the stored value and its
// label: the page of a post printed as it stands before the post is taken.
// Begin is false (and nothing is noted) when there is no room for the page.
bool Begin_Field_Capture();
void End_Field_Capture();
// Notes label (HTML) as field's name in the line of fields not taken, for a
// field whose input holds no text (a choice, a box), while the page is noted.
void Note_Field_Label(unsigned field, const char* label);
// The text the noted page showed in field's input; null when it showed none.
// A field posted back with that text was not typed into.
const char* Shown_Field_Text(unsigned field);

// A number typed into field (not posted back as the page showed it): the
// page after the post tells when it shows that field at another value.
void Note_Typed_Field(unsigned field, const char* value);
// As Begin_Field_Capture, for the page as it stands after the post: each
// typed field it shows at another number than typed is noted STORED_AS.
bool Begin_Stored_Capture();

// A pair of the post named a field of its form (taken, left as it stood,
// or noted): a post none of whose pairs did took nothing, and says no
// "Saved.".
void Note_Form_Field();
bool Form_Fields_Posted();

// Fields noted so far in this request, those stored at another value aside.
unsigned Refusal_Count();
// Whether a field was refused (not stored at all): the page then holds
// entries not yet saved.
bool Refused_Entries();

// The line under the page's heading when a field was not taken: it names
// each such field (by its noted label, else by what was typed) with a link
// to its note, which may lie below the fold.
void Print_Refusal_Summary();
// Whether a field was stored at another value than typed.
bool Stored_As_Fields();
// Beside "Saved.": the fields stored at another value than typed, each a
// link to its note; nothing when there are none.
void Put_Stored_As_Line();
// The note beside field, when it was not taken as typed.
void Put_Refusal_Note(unsigned field);
// The notes of fields whose rows the page did not show, as a list.
void Print_Refusals_Left();

// Every note as a line of its own, the rack forms' list: the field named by
// its label (label_text gives a language text number, 0 for none: then by
// what was typed), and why.
void Print_Refusal_Lines(int (*label_text)(unsigned field));

// A post refused whole (its page's settings changed meanwhile): each field
// its operator typed is noted REFUSED_CHANGED, and the page shows the
// operator's entries again, texts and choices alike. field_of gives a
// posted name's field number (0: none to name); posted tells whether the
// post carried the name at all.
void Refuse_Typed_Fields(unsigned (*field_of)(const char* name, bool posted));

// Forgets every note and noted field (a new request).
void Clear_Refusals();
