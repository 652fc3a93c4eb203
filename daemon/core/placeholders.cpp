/*
 * Option-file and clock steps that do nothing; Read_Option_File returns 0, the missing-file
 * result.
 */
#include "daemon/core/placeholders.h"

#include <cstring>

#include "daemon/core/shared_copy.h"

int Read_Option_File() { return 0; }

void Init_Clock() {}
void Clock_Task() {}
void Request_Time_Zone_Rebuild() {}
