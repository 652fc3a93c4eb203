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

// Bytes of a text field of field_room bytes (which need not end in NUL)
// without its trailing blanks: units report their names, and rack
// controllers their texts, padded with blanks to the field's length. A page
// prints them without, so that a key typed at the end of the field counts.
size_t Field_Text_Length(const char* field, size_t field_room);

// Whether text, as posted, is the field's text (field_room bytes) as the
// page prints it (Xml_Text: a Latin-1 byte as UTF-8): trailing blanks count
// on neither side, so a name posted back as the page printed it is the name
// that stands.
bool Same_Field_Text(const char* text, const char* field, size_t field_room);
