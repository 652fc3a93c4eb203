// The four serial lines: "/dev/ttyS%.1u" with ports 5, 6, 2, 3, raw at
// 19200 baud, 8 data bits, no parity.
#pragma once

// Start values of line l's record, then open and configure the device.
// 1 when both succeeded, else 0 (with its console line).
int Line_Open(int l);
// Raw mode on line l's descriptor, keeping the settings found; 0 or -1.
int Line_Set_Raw(int l);
// Puts back each line's saved settings and closes the four descriptors.
void Lines_Close();
