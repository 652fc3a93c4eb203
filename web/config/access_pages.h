// The access-code, alarm-combination and logic pages and their form
// appliers: door codes and reader permissions of an access unit, the
// combination that drives each output, and the four logic entries with their
// shutdown servers. The page and POST entries are in config_parts.h; these
// are the pieces they are built from. Everything works on cgi_image; the
// appliers raise access_dirty or combinations_dirty for the write-back.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/combination.h"
#include "web/common/form_number.h"

// Door at index door_select (0 or 1) of the access page; 255 before a form's p021.
extern uint8_t door_select;

// One door tab of unit u's access page (door 1 or 2).
void Print_Door_Tab(unsigned u, unsigned door, bool selected);
// Applies one access form pair to unit u's doors (p021, p050-p057, p060-p067).
void Apply_Access_Field(unsigned u, const char* name, const char* value);

// The three selects of one condition: unit and sensor (s_name), negate
// (i_name) and message state (m_name), each in a cell of its own.
void Print_Condition_Select(unsigned unit, unsigned sensor, uint8_t state, const char* s_name, const char* m_name,
                            const char* i_name);
// Applies one combination form pair to the row in current_item of unit u.
void Apply_Combination_Field(unsigned u, const char* name, const char* value);
// Applies one logic form pair to logic entry g and its servers.
void Apply_Logic_Field(unsigned g, const char* name, const char* value);

// --- Shared by the three pages (condition_form.cpp) ---
// Header, page head (120 s back to the status overview; heading and title)
// and the form to target (none for null).
void Print_Form_Page_Start(const char* heading, const char* target);
// The closing of the last table, the buttons (none, ok/reset, ok/test/reset) and the page end.
enum FormButtons : uint8_t { FORM_NO_BUTTONS, FORM_SAVE_BUTTONS, FORM_SAVE_TEST_BUTTONS };
void Print_Form_Page_End(FormButtons buttons);
// Prints "page%.2u%.2u%.2u%.10u" into out: a link to a configuration page,
// each two-digit field held to 99.
void Format_Config_Link(char* out, unsigned size, const char* program, unsigned page, unsigned unit_field,
                        unsigned sub_field);
// The name of output index of unit u as its pages show it: the outlet's own
// name on the power modules that name their outlets, else its item's.
const char* Output_Name(unsigned u, unsigned index);
// "<page> - Unit n [type]": the heading of a page of one unit, by the page's text.
void Format_Page_Heading(char* out, size_t size, int page_text, unsigned unit);
// The cell of columns columns that ends a head table's title row: back to
// back_url (a unit's configuration page), home to the status overview, each
// by a word with its way as the title.
void Print_Back_Home_Cells(const char* back_url, unsigned columns = 2);
// The condition rows of an entry: group 1 (conditions 1, 2 and L1), the
// operator L3 between the groups, group 2 (conditions 3, 4 and L2).
void Print_Condition_Rows(const Combination& entry);
// Applies a condition or operator pair (S1-S4, I1-I4, M1-M4, L1-L3) to entry;
// false when the name is none of them. Values that no select offers are ignored.
bool Apply_Condition_Field(Combination& entry, const char* name, const char* value);
// The selects of the condition rows and the result have names, not field
// numbers: these numbers, which no field takes, stand for them where a field
// is noted (a condition's three selects as one).
constexpr unsigned CONDITION_FIELD_FIRST = 9000;  // + condition 1..4
constexpr unsigned LINK_FIELD_FIRST = 9010;       // + L1..L3
constexpr unsigned RESULT_FIELD = 9020;           // RE
// The number of such a name ("S1", "L2", "RE"); 0 for any other.
unsigned Condition_Field_Number(const char* name);
// A form value of exactly two hexadecimal digits.
bool Form_Hex_Pair(const char* value, uint8_t* out);
// Reads the posted form; the pairs then follow with Cgi_Next_Pair.
// false when there is none (nothing is applied).
bool Form_Open();
// URL-decodes form_name and form_value; false when the pair is not to be
// applied: its name or value held an encoded NUL, which refuses a field "pn"
// with its note.
bool Decode_Form_Pair();
// Hands each pair of the open form but the last (the submit button) to
// apply with target, name and value URL-decoded, from the form's start.
// With is_field, a last pair that is a field of the page ("pn" with is_field
// true for n) and not posted as the page showed it is named as not taken.
void Apply_Form_Pairs(unsigned target, void (*apply)(unsigned, const char*, const char*),
                      bool (*is_field)(unsigned n) = nullptr);
// Prints the no-rights page alone: the page that follows is not printed.
void Refuse_Page();
