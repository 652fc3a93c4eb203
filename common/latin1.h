// Latin-1 for the text exports and syslog. The texts that reach them are a
// mix: the language files are UTF-8, while the degree sign of the value texts
// and names typed on older pages are single Latin-1 bytes. A viewer shows a
// file right only in one encoding, so these are written in Latin-1 throughout;
// the pages and the RSS feed stay UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when there is
// none; its code point into *code when code is given.
size_t Utf8_Sequence(const unsigned char* p, size_t n, uint32_t* code = nullptr);

// Converts the first n bytes of text (or up to its NUL) into out, room bytes,
// always NUL-terminated when room > 0: a UTF-8 sequence of a character up to
// U+00FF becomes its Latin-1 byte, of any other character "?", and every other
// byte is taken as Latin-1 already. Returns the length of out.
size_t To_Latin1(char* out, size_t room, const char* text, size_t n = SIZE_MAX);

// A stream over file whose every write is converted to Latin-1, also a
// character that two writes split. The stream owns file: its fclose writes
// the rest and closes file. Null on failure, file closed then too.
FILE* Latin1_Stream(FILE* file);

// Opens path for writing ("we") through Latin1_Stream; null on failure.
FILE* Open_Latin1_File(const char* path);
