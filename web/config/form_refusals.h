// Fields of a configuration post that were not taken as they were typed, and
// why. The form appliers note them; the page printed after the post says so
// under its heading, beside each field it shows again, and in a list at the
// end for a field it no longer shows. A post whose every field was taken
// prints nothing more than before.
#pragma once
#include <cstdint>

enum RefusalReason : uint8_t {
  REFUSED_LENGTH,      // arg: the longest text the field takes
  REFUSED_CHARACTERS,  // characters the field may not hold (a text too long with them)
  STORED_WITHOUT,      // stored without the characters it may not hold
  STORED_CUT,          // arg: the characters kept
  REFUSED_RANGE,
  REFUSED_NUMBER,
  REFUSED_ORDER,       // limits that would no longer keep their order
  REFUSED_ADDRESS,
};

// Notes field (its number n of the name "pn") as not taken; value is the
// posted text. A field noted twice keeps its first reason.
void Refuse_Field(unsigned field, RefusalReason why, const char* value, int arg = 0);

// The check of a posted text before it is stored in a field of max
// characters: cut false refuses a longer text whole, cut true stores its
// first max characters. Notes what will not be stored as typed; true when
// the field takes the text (characters that may not stand in it are then
// left out by Copy_Filtered_Text).
bool Take_Text_Check(unsigned field, const char* value, unsigned max, bool cut);

// Fields noted so far in this request.
unsigned Refusal_Count();

// The line under the page's heading when a field was not taken.
void Print_Refusal_Summary();
// The note beside field, when it was not taken.
void Put_Refusal_Note(unsigned field);
// The notes of fields whose rows the page did not show, as a list.
void Print_Refusals_Left();

// Forgets every note (a new request).
void Clear_Refusals();
