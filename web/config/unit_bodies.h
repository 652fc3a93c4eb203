// The bodies of the unit page, one per unit kind: each maps the page's
// sub-index b to an item of unit u (0..3), sets current_item where the kind
// has switchable items, and prints the item's rows. Each returns 1 when the
// item holds a field a user with only the operate right may post. A
// sub-index past the kind's items shows as unused. Print_Unit_Body
// (config_parts.h) picks the body by the unit type.
#pragma once

int Print_Io_Body(unsigned u, unsigned b, int fresh);
int Print_Access_Body(unsigned u, unsigned b);
int Print_Climate_Body(unsigned u, unsigned b);
int Print_Fan_Control_Body(unsigned u, unsigned b);
// The four slots of the cooling device chosen in device_select.
int Print_Cooling_Body(unsigned u, unsigned b);
// The cooling device the pages show: device_select when the unit has that
// device, else the master.
unsigned Cooling_Device(unsigned u);
// The slot a cooling unit's page at sub-index b showed when it printed item
// in its hidden p021 (device_select may have changed since); -1 when no
// device of the unit prints that item there now, or more than one does.
// shown_slot (-1 for none) is the slot the page named in its slot field:
// then only that slot counts, and the item tells that it prints the same
// kind of rows there still.
int Cooling_Posted_Slot(unsigned u, unsigned b, unsigned item, int shown_slot);
int Print_Liquid_Cooling_Body(unsigned u, unsigned b);
int Print_Power_Module_Body(unsigned u, unsigned b, int fresh);
// The twelve voltage and current channels of a power main unit.
int Print_Power_Main_Body(unsigned u, unsigned b);
int Print_Power_Strip_Body(unsigned u, unsigned b, int fresh);
int Print_Wireless_Body(unsigned u, unsigned b);
// The information view of a wireless sensor: signal, identity, radio figures.
int Print_Wireless_Info_Body(unsigned u, unsigned b);
