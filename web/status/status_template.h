// The template engine of the status pages: a template file is printed line by
// line; "$NNNN$" asks the placeholder handlers for a text, "$txNNNN$" is a
// language text. Handlers append to the output line, each at most
// PLACE_TEXT_MAX bytes, and the line never grows past its room.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t TEMPLATE_LINE_ROOM = 512;  // a template line, its line feed included
constexpr size_t PAGE_LINE_ROOM = 1024;     // an output line and its NUL
constexpr size_t PLACE_TEXT_MAX = 300;      // one placeholder's text

struct PageLine {
  char text[PAGE_LINE_ROOM];
  size_t position;
};

// One handler of the chain: appends the text of code and returns true when
// it knows the code (also when the text is empty).
using PlaceHandler = bool (*)(PageLine& line, unsigned code, unsigned unit, unsigned index);

// Appends text, cut at PLACE_TEXT_MAX bytes and at the line's room.
void Place_Text(PageLine& line, const char* text);

// Formats into a cleared text and appends it.
template <typename... Args>
void Place_Format(PageLine& line, const char* format, Args... args) {
  char text[PLACE_TEXT_MAX + 1] = {};
  snprintf(text, sizeof text, format, args...);
  Place_Text(line, text);
}

// Appends a data text (a name typed by a user): HTML-escaped, at most n bytes
// of the field taken.
void Place_Data(PageLine& line, const char* field, size_t n);
// The same for a unit's name or a rack text, which come padded with blanks:
// without them (Field_Text_Length).
void Place_Field_Text(PageLine& line, const char* field, size_t n);

// Prints the template file of the working folder line by line; a missing
// file prints the "file open" error page in its place.
void Print_Template(unsigned page, unsigned unit, unsigned index, const char* file);

// Expands one template line of length bytes (line feed included) and prints
// it with one more line feed. Returns line_number + 1.
unsigned Substitute_Line(const char* line, size_t length, unsigned page, unsigned unit, unsigned index,
                         unsigned line_number);

// Every template file the status pages print, for the checks of the web folder.
extern const char* const status_templates[];
extern const int status_template_count;

// True when the chain has a handler for code (for the checks of the web folder).
bool Place_Code_Known(unsigned code);
