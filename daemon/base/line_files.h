// Short result files of outside scripts, read line by line: a line is cut
// to the room given and loses only its trailing CR and LF.
#pragma once
#include <cstddef>
#include <cstdio>

// Reads the next line of file (at most room - 1 bytes; the rest of a longer
// line is skipped). 1 when a line was read, 0 at the end.
int Read_Line(FILE* file, char* out, size_t room);

// The first line of path as above: 1, or 0 when the file cannot be opened or
// is empty (out is "" then).
int Read_First_Line(const char* path, char* out, size_t room);

// 1 when path exists (any kind of file).
int File_Exists(const char* path);
