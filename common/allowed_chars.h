// The characters that may stand in a user's text (names, codes, inventory
// fields): letters, digits, line breaks and "_.,;=+:?/%$*@-&()# ". Texts that
// reach a page, a file or a bus frame pass through here first.
#pragma once
#include <cstddef>

// 1 when the character may stand in a text, else 0 (LF and CR are allowed).
int Is_Allowed_Char(int c);

// Zeroes the first n bytes of dest (n at most 255), then appends the allowed
// characters among the first n characters of source (counted as a browser
// counts a field's maxlength: a UTF-8 sequence is one) and drops the others;
// LF and CR are kept only when keep_line_breaks is set. The cut comes first,
// so "Tür Süd" cut at 7 keeps "Tr Sd". dest gets at most n
// bytes, so a caller that needs the terminator passes a field of n + 1
// bytes. True when nothing was dropped.
bool Copy_Filtered_Text(char* dest, const char* source, size_t n, bool keep_line_breaks);

// Bytes of the character at text: a UTF-8 sequence is taken whole, up to a
// byte that does not continue it.
size_t Text_Char_Length(const char* text);

// Characters of text, each as Text_Char_Length takes it: what a field's
// maxlength counts.
size_t Text_Char_Count(const char* text);

// The characters of text that may not stand in a user's text (line breaks
// may), each once and whole, into out (room bytes with the terminator); false
// when there are none.
bool Refused_Chars(const char* text, char* out, size_t room);
