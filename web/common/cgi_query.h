// The query both CGI programs take as their one argument: fixed-width fields
// of decimal digits. Each field is converted digit by digit in 64 bits, so a
// ten-digit session number above 2^31 comes through whole.
#pragma once
#include <cstdint>

// Cuts text into count fields of the given widths. False when text holds
// anything but digits or is not exactly as long as the widths together.
bool Cgi_Query_Fields(const char* text, const uint8_t* widths, int count, uint64_t* fields);
