// Texts as HTML or XML character data in UTF-8, for the pages and the RSS
// feed: & < > " ' escaped, UTF-8 sequences (the language files) kept, any
// other byte taken as Latin-1 (names typed on the pages, the degree sign),
// control characters other than tab and line breaks blanked.
#pragma once
#include <cstddef>
#include <cstdio>

// Escapes the first n bytes of text (or up to its NUL) into out, room bytes,
// always NUL-terminated when room > 0; never cuts an entity or a character.
// Returns the bytes of text taken.
size_t Xml_Escape(char* out, size_t room, const char* text, size_t n);

// The whole text, escaped, to f.
void Put_Xml(FILE* f, const char* text);

// The first n bytes of text (or up to its NUL) as a page shows them and a
// browser posts them back: Xml_Escape's characters without its entities (a
// Latin-1 byte as its UTF-8 sequence, a control character as a blank).
// Into out, room bytes, always NUL-terminated when room > 0; never cuts a
// character. Returns the bytes of text taken.
size_t Xml_Text(char* out, size_t room, const char* text, size_t n);

// Whether posted (a form's value) is the first n bytes of text (or up to its
// NUL) as a page shows them (Xml_Text): a field posted untouched.
bool Xml_Text_Is(const char* posted, const char* text, size_t n);
