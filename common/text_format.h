// Formatting of language texts that serve both as plain names and as printf
// formats (message and sensor names). A text that a user or a second
// language file brought in must never make printf read an argument that was
// not passed, nor write past its field.
#pragma once
#include <cstddef>
#include <cstdint>

// Formats text into out (size bytes, always NUL-terminated when size > 0).
// conversions are the argument classes the caller passes, as
// Parse_Conversions gives them ("ii" for two ints, "s" for a string). The text
// is used as a format only when its own conversions are those, in that order,
// or fewer of them; any other text is copied as it stands. Returns out.
char* Format_Text(char* out, size_t size, const char* text, const char* conversions, ...);

// Tenths (limits and currents kept so) as "[-]w.t" into out (room bytes).
void Format_Tenths(char* out, size_t room, int32_t tenths);

// Blanks every control byte (below 0x20, and 0x7F) among the first n bytes of
// text, NUL included: names and texts from a unit or another program reach
// the exports, syslog and terminals.
void Blank_Control_Chars(char* text, size_t n);

// Copies a text field of field_room bytes, which need not end in NUL, into
// out (room bytes), cut to fit and always NUL-terminated when room > 0.
void Copy_Field(char* out, size_t room, const char* field, size_t field_room);
