// Checks of the network record's settings before a writer puts one into a
// file or an argument vector. The pages write the record too, so every
// writer checks what it takes; a refused field costs its line or command
// and a console line, never the rest of the file.
#pragma once
#include <cstddef>

constexpr size_t ADDRESS_TEXT_ROOM = 16;

// The record's address field (room bytes, need not end in NUL) as its
// inet_ntop form in out (16 bytes): 1, or 0 when it is no dotted quad.
int Take_Address(const char* field, size_t room, char* out);

// Names and communities: printable ASCII without blank, '"', '\' and '#';
// not empty.
int Is_User_Text(const char* text);

// Passwords: printable ASCII without '"' and '\'; not empty.
int Is_Password_Text(const char* text);

// Telephone numbers: digits and "*#+,WPT"; not empty.
int Is_Phone_Text(const char* text);

// Digits only; not empty.
int Is_Digit_Text(const char* text);

// "<what> '<field>' refused, skipped" on the console: the field's name,
// never its value (it may be a password).
void Report_Refused(const char* what, const char* name);

struct TextBuffer;

// The comment line that opens every generated service file:
// The daemon's date and time texts, as generated files name them.
struct FileStamp {
  char date[11];
  char time[9];
};
FileStamp File_Stamp();

// "#<name>: created  <date> / <time>\n" with the daemon's date and time texts.
void Append_Created_Line(TextBuffer* b, const char* name);
