// The one reader of the pid files of outside services.
#pragma once

// The process id in the first line of the file: a decimal number above 1,
// nothing else on the line but trailing blanks. 0 for a missing, empty or
// bad file, so that no caller ever signals pid 0 (our own process group),
// -1 (every process) or init.
int Read_Pid_File(const char* path);
