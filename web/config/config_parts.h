// The parts of the configuration pages that call one another: the unit page
// frame, the row printers and unit bodies, the unit form applier with the
// power and cooling rows, and the access, combination and logic pages.
// u is a unit index 0..3 (checked by every part), s a slot, b a sub-index.
#pragma once
#include <cstdint>

// --- Unit page frame ---
// Texts of the frame both unit pages print: the name label and the link back
// to the status page.
constexpr int TEXT_UNIT_NAME_LABEL = 113, TEXT_BACK_TO_STATUS = 1024;
// The unit page, the central unit's page or the rack redirect, after the rights check.
void Show_Config_Page(unsigned page, unsigned unit, unsigned sub, int first_view);
void Print_Unit_Page(unsigned unit, unsigned sub, int first_view);
void Print_Central_Unit_Page(unsigned unit, unsigned sub);
// The page a post to page 67 came from, printed nowhere as it stands before
// the post is taken, so that what each field showed is noted.
void Note_Shown_Page(unsigned unit, unsigned sub);
// The page after the post, printed nowhere, so that a typed number it shows
// at another value is noted as stored other than typed.
void Note_Stored_Page(unsigned unit, unsigned sub);

// --- The forms' stamps ---
// How the configuration pages print their values (the temperature scale):
// a form printed otherwise is stale.
uint32_t Config_Print_Context();
// Whether field name holds a value the unit holds or reports, or a choice
// the pages share: no part of the settings that make a page stale.
bool Config_Field_Live(const char* name);
// The same for the form of unit page (unit, sub), 0-based: a fan-control
// unit's first sensor page holds the unit's switching threshold too.
using FieldLive = bool (*)(const char* name);
FieldLive Config_Page_Live(unsigned unit, unsigned sub);
// A post that carries a stamp is held against its page as it stands now
// (printed into memory by print(unit, sub) first, when given; else the
// page's last printing). When that page's settings changed since the post's
// page printed them, nothing of the post is taken: the page says so and
// names the fields typed into, or, where every field stands as posted (read
// by its own rule: stands, or as it is when null), that they already stand.
// True then.
bool Config_Refuse_Stale_Post(void (*print)(unsigned, unsigned), unsigned unit, unsigned sub,
                              bool (*stands)(const char* name, const char* posted, const char* now));
// The same refusal for a post whose page was just printed as it stands (a
// write-back that found what the post was judged on changed meanwhile).
void Config_Refuse_Typed();

// --- Sensor rows ---
void Print_Analog_Rows(unsigned u, unsigned s, unsigned kind, unsigned low_label, int delay, const char* unit_text,
                       const char* range_text);
void Print_Scaled_Rows(unsigned u, unsigned s);
void Print_Raw_Rows(unsigned u, unsigned s, unsigned low_label, const char* unit_text, const char* range_text);
void Print_State_Rows(unsigned u, unsigned s, unsigned mode);
void Print_Output_Rows(unsigned u, unsigned s, int switch_flag, int fresh);
void Print_Cooling_Device_Rows(unsigned u, unsigned s);
void Print_Unused_Rows(unsigned u, unsigned s, unsigned count);

// --- Unit bodies ---
// The body of unit u's type for sub-index b (the wireless information view
// while page_state is set); returns the body's result (1: the item has a
// save or switch button).
int Print_Unit_Body(unsigned u, unsigned b, int fresh);

// --- Unit form applier, power and cooling rows ---
// Applies page 67's form to unit (a unit index, or 4.. for the central unit);
// returns the sub-index to show again.
unsigned Apply_Unit_Post(unsigned unit, unsigned sub);
void Print_Module_Selector(unsigned u, unsigned b, unsigned step);
void Print_Module_Current_Rows(unsigned u, unsigned s, int fresh);
void Print_Outlet_Group_Rows(unsigned u, unsigned s, int fresh);
void Print_Power_Channel_Rows(unsigned u, unsigned b, unsigned label_mode, unsigned name_type, unsigned field,
                              const char* unit_text, const char* range_text_1, const char* range_text_2);
void Print_Strip_Current_Rows(unsigned u, unsigned s);
void Print_Outlet_Rows(unsigned u, unsigned s, int fresh);
// 1 when it printed the device list (then neither tab bar nor body follows).
int Print_Device_Header(unsigned u, unsigned b);
void Print_Device_List(unsigned u, unsigned count, const uint8_t* device_states);
void Print_Cooling_Setpoint_Rows(unsigned u, unsigned s);
void Print_Liquid_Cooling_Setpoint_Rows(unsigned u, unsigned s);
void Print_Liquid_Cooling_Info_Rows(unsigned u);
void Print_Liquid_Cooling_Control_Rows(unsigned u);

// --- Access, combination and logic pages and their POST drivers ---
void Print_Access_Page(unsigned u, unsigned sub);
void Print_Combination_Page(unsigned u, unsigned sub);
void Print_Logic_Page(unsigned unit, unsigned sub);
// sub: the page's sub-index, which the post's page was printed with.
void Apply_Access_Post(unsigned u, unsigned sub = 0);
void Apply_Combination_Post(unsigned u, unsigned sub = 0);
void Apply_Logic_Post(unsigned unit, unsigned sub);
