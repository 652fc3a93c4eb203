// The status pages built from row templates: the overview with one row per
// unit, and the I/O, wireless-16, climate and fan-control unit pages with one
// row per sensor slot.
#pragma once

void Show_Overview(unsigned page, unsigned unit, unsigned index);
void Show_Io_Unit(unsigned page, unsigned unit);
void Show_Wireless_16(unsigned page, unsigned unit);
void Show_Climate_Unit(unsigned page, unsigned unit);
void Show_Fan_Control(unsigned page, unsigned unit);
