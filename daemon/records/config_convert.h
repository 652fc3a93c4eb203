// Older layouts of NRV.CFG: which date codes are known, and the conversion of
// such a file's unit and settings blocks into the working copies.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "daemon/records/record_file.h"

struct OldConfigLayout;

// The older layout with exactly this date code, or null.
const OldConfigLayout* Find_Old_Config_Layout(uint32_t date_code);

// Reads the old unit block and the old settings block that follow the header
// and converts both (console lines as it goes). Returns FS_UPDATED or
// FS_READ_FAILED (the last part's outcome); a short block sets *run_defaults.
FileStatus Convert_Old_Config(FILE* file, const OldConfigLayout& layout, uint8_t* run_defaults);

// Writes text into a field of width bytes: at most width - 1 characters, the
// rest of the field zero.
void Put_Config_Text(char* field, size_t width, const char* text);
