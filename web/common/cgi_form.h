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
// unknown method, or a form longer than FORM_MAX (form_length is then 0).
bool Cgi_Read_Request();

// True when the request's form is longer than FORM_MAX: none of it is read,
// and the page says so rather than act on an empty form.
bool Cgi_Form_Too_Long();

// Scans the next name=value pair from form_cursor; true while a "&" followed
// it, false at the end of the form (the fields then hold the last pair).
bool Cgi_Next_Pair();

// The two characters at text read as hexadecimal digits; -1 when they are not two.
int Hex_Pair_Value(const char* text);

// Decodes "+" and "%XX" in place. A "%" not followed by two hexadecimal
// digits stays as typed, and so does "%00": a NUL would end the text where
// the sender did not. False when the text held a "%00" (the field's value is
// then not what was meant, and is refused by the form's applier).
bool Url_Decode(char* text);
