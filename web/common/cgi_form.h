// The form reader: the submitted form (GET query or POST body) in one buffer,
// scanned pair by pair into a name and a value field. One set per process.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t FORM_BUFFER_SIZE = 2048;
constexpr size_t FORM_MAX = 2046;        // longest form taken
constexpr size_t FORM_NAME_CAPACITY = 8;
constexpr size_t FORM_VALUE_ROOM = 250;  // the larger program's capacity

extern char form_buffer[FORM_BUFFER_SIZE];  // the form, NUL-terminated
extern uint16_t form_cursor;                // next byte to scan
extern uint16_t form_length;                // valid bytes in form_buffer
extern char form_name[FORM_NAME_CAPACITY + 1];
extern char form_value[FORM_VALUE_ROOM + 1];

// Reads the request's form into form_buffer; false when there is no form, an
// unknown method, or a form not taken (form_length is then 0): a GET query
// longer than FORM_MAX, or a POST body that Cgi_Form_Refusal refuses. A POST
// body is read from standard input once per request; later calls give what
// that read took.
bool Cgi_Read_Request();

// 0 when the request's form may be acted on (or none was sent); otherwise
// the text number of the page that says why none of it is taken:
// TEXT_FORM_TOO_LONG for a form longer than FORM_MAX, TEXT_FORM_UNREADABLE
// for a POST body not read whole: no CONTENT_LENGTH (a chunked body), a
// body shorter than its length, a raw line break inside it (one line
// end at its very end is fine) or a raw NUL anywhere in it. Reads a POST
// body if not read yet.
int Cgi_Form_Refusal();

// Forgets the body read for the last request (a program that serves several).
void Cgi_Form_New_Request();

// Scans the next name=value pair from form_cursor; true while a "&" followed
// it, false at the end of the form (the fields then hold the last pair).
bool Cgi_Next_Pair();

// Whether text is form_name (form_value) and the pair scanned last had a
// longer name (value) than the room the program keeps: its end was dropped.
bool Cgi_Name_Cut(const char* text);
bool Cgi_Value_Cut(const char* text);

// The reader's place and pair, kept while another scan of the form runs
// (a judgement asked for in the middle of an applier's scan).
struct CgiPairState {
  uint16_t cursor;
  char name[FORM_NAME_CAPACITY + 1];
  char value[FORM_VALUE_ROOM + 1];
  bool name_cut, value_cut;
};
void Cgi_Keep_Pair(CgiPairState* state);
void Cgi_Put_Back_Pair(const CgiPairState* state);

// Whether a pair of the form read is named name, whole and URL-decoded
// ("xinfo" is no "info", "info" alone or "info=x" is); the scan is left
// where it stands.
bool Cgi_Form_Has_Name(const char* name);

// Which of the form's pairs named name (as the reader keeps and decodes
// names) the pair that starts at byte at is: 0 for the first so named.
unsigned Cgi_Pair_Place(const char* name, uint16_t at);

// The two characters at text read as hexadecimal digits; -1 when they are not two.
int Hex_Pair_Value(const char* text);

// Decodes "+" and "%XX" in place. A "%" not followed by two hexadecimal
// digits stays as typed, and so does "%00": a NUL would end the text where
// the sender did not. False when the text held a "%00" (the field's value is
// then not what was meant, and is refused by the form's applier).
bool Url_Decode(char* text);
