// Inside the form stamp, shared by its files (only they include this): the
// record of one form, the tags of printed HTML the choices are kept on, the
// posted form, and the choices a refused post made. The files, from the page
// to the write-back: form_stamp_tags.cpp reads a printed form's fields,
// form_stamp_record.cpp hashes them into the stamp and its live record,
// form_stamp_posted.cpp reads the posted form, form_stamp_verdicts.cpp holds
// a post against the page as it stands, and form_stamp_kept.cpp prints a
// refused post's choices again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "web/common/cgi_form.h"
#include "web/common/form_stamp.h"

namespace form_stamp {

constexpr size_t WHOLE_CHARS = 10;  // 60 bits of the settings' hash
constexpr size_t SHAPE_CHARS = 2;   // 12 bits of the names' hash
constexpr size_t HEAD_CHARS = WHOLE_CHARS + SHAPE_CHARS;
constexpr unsigned FIELDS_MAX = 160;  // more names than any form holds
constexpr size_t NAME_ROOM = 16;
constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr uint64_t FNV_BASIS = 14695981039346656037ull;

// --- Hashes and the record (form_stamp_record.cpp) ---
uint64_t Fnv(uint64_t h, const char* text, size_t n);
uint64_t Fnv(uint64_t h, const char* text);
uint64_t Fnv_Byte(uint64_t h, uint8_t byte);
uint64_t Finish(uint64_t h);

// One name of a form: the chain of its values in page order.
constexpr size_t SHOWN_ROOM = 64;
struct StampName {
  char name[NAME_ROOM + 1];
  uint64_t chain;
  bool live;
  bool hidden;  // nobody types into it: never named as typed
  char shown[SHOWN_ROOM + 1];  // what the page shows: a text, or the words of the choices made
  unsigned values;             // the values it posts
  char value[FORM_VALUE_ROOM + 1];  // the first of them
};

// One live field of a form, in page order: which of its name's fields it is,
// and the value it printed.
constexpr unsigned LIVE_MAX = 64;  // more live fields than any form holds
constexpr size_t LIVE_VALUE_ROOM = 63;
struct StampLive {
  uint8_t name;  // index into names
  uint8_t occurrence;
  char value[LIVE_VALUE_ROOM + 1];
  bool whole;  // the value fitted: an exact record can hold it
};

struct StampForm {
  StampName names[FIELDS_MAX];
  unsigned count;  // names past FIELDS_MAX count in the settings' hash only
  StampLive live[LIVE_MAX];
  unsigned live_count;
  bool live_lost;  // more live fields than LIVE_MAX: the record tells none
  uint64_t whole;
  char stamp[STAMP_ROOM + 1];
};

extern StampForm building;
extern StampForm current;  // the page as it stands now
extern bool current_made;

StampName* Find(StampForm& form, const char* name);
// A name's chain with one more of its values.
uint64_t Chain(uint64_t chain, const char* value);
// bits as chars stamp characters, the lowest six bits first.
void Put_Bits(char* out, uint64_t bits, size_t chars);
// Stamp characters per name of a form of count names.
size_t Name_Chars(unsigned count);
// A stamp character's six bits; 64 for any other character.
unsigned Digit_Value(char c);
// One name's field added to the form being made (value as the record holds it).
void Add_Field(const char* name, const char* record_value, bool live, bool hidden, const char* shown);

// The live record: a value's 12-bit hash (LIVE_HASH_CHARS characters), the
// posted stamp's record of live field j, the live field a post's
// place-th pair named name posts, and a field to hold whole on the next page.
constexpr size_t LIVE_HASH_CHARS = 2;
uint64_t Live_Hash(const StampForm& form, const StampLive& l, const char* value);
bool Posted_Live(const char* posted, unsigned j, bool* exact, char* printed, size_t room);
const StampLive* Live_Of(const char* name, unsigned place, unsigned* index);
void Hold_Whole(const StampForm& f, const StampLive& l);
extern unsigned held_count;

// --- A printed form's tags (form_stamp_tags.cpp) ---
// One tag's attributes, as the scanner needs them.
struct Tag {
  char kind[12];  // the tag's name, lower case ("/select" for an end tag)
  char type[12];
  char name[NAME_ROOM + 1];
  char value[FORM_VALUE_ROOM * 2 + 1];
  bool has_value, checked, selected, disabled;
};
bool Is_Space(char c);
void Lower_Copy(char* out, size_t room, const char* text, size_t n);
// The next tag of html from *i on, comments passed over: its start in *at,
// and *i just past it. False at the end.
bool Next_Tag(const char* html, size_t n, size_t* i, size_t* at, Tag& tag);

// --- The choices a refused post made (form_stamp_kept.cpp) ---
extern unsigned kept_count;
bool Kept(const char* name);
// The form's HTML with the choices of the kept names as the post made them.
void Put_Kept_Choices(const char* html, size_t n, FILE* out);

// --- The posted form (form_stamp_posted.cpp) ---
// Whether the post gave name the value (as its k-th value of that name,
// or as any of them when k is -1).
bool Posted_As(const char* name, const char* value, int k);
// The posted stamp into out; false when the form carries none.
bool Posted_Stamp(char* out);
// Each name of the page as it stands now, then each other name the post
// carries (up to FIELDS_MAX in all), as the post gives it.
struct PostedName {
  char name[NAME_ROOM + 1];  // the post's own names only (the page's stand in current)
  uint64_t chain;
  unsigned values;
  char first[FORM_VALUE_ROOM + 1];
};
extern PostedName posted_names[FIELDS_MAX];
extern unsigned posted_count;
// Name i of posted_names.
const char* Posted_Name(unsigned i);
// posted_names and posted_count from the request's form.
void Chain_Posted_Names();
// The chain, values and first value of name i on the page as it stands now.
uint64_t Now_Chain(unsigned i);
unsigned Now_Values(unsigned i);
const char* Now_Value(unsigned i);

}  // namespace form_stamp
