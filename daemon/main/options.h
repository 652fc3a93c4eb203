// The option file "/home/nrv/upload/options.nrv": installation switches of
// the door control, the relay and the code readers, read once at start-up
// into bytes of the system state. Lines "key = digits"; "#" or ";" begins a
// comment line.
#pragma once
#include <cstdint>

// Clears the option bytes and reads the file: 1 when it was read, 0 when it
// is missing ("No Options..").
int Read_Option_File();

// Stores value as the byte of key (with its limit and console line); an
// unknown key is ignored.
void Apply_Option(const char* key, uint8_t value);
