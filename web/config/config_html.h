// The HTML printers of the configuration pages: page head, the no-rights
// page, form rows, the tab bars that pick an item of a unit, and the
// conversions between display degrees and the stored quarter degrees
// Celsius. Everything is printed to stdout; data comes from cgi_image.
// Labels and row texts are HTML already (language texts, or names the
// caller escaped); the names these printers read themselves are escaped.
#pragma once
#include <climits>
#include <cstdint>

#include <cstddef>

// "Unit n [type]" of a bus unit, as the headings name it.
void Format_Unit_Caption(char* out, size_t size, unsigned unit);

// Page head up to the heading, and under it what became of a post; the
// background follows the general settings. The title is the heading and
// page_name (none for null). The page goes to refresh_url after
// refresh_seconds unless its form is typed into (has_form: its note says so).
void Print_Page_Head(unsigned refresh_seconds, const char* refresh_url, const char* heading_colour,
                     unsigned heading_points, const char* heading, unsigned top_margin,
                     const char* page_name = nullptr, bool has_form = true);

// The back link to back_url (none for null) worded by text back_text, which
// names where it goes (or by a word, with back_title naming it as its title,
// where room is short), and the home link to home_url.
void Put_Way_Back(const char* back_url, int back_text, const char* home_url, int back_title = 0);

// Header and a whole page with text 210 that returns to the status overview after 30 s.
void Print_No_Rights_Page();

// Two buttons "p%.3u", values 0 (text0) and 1 (text1); 1 checked when value != 0.
void Print_Radio_Row(const char* row_colour, const char* label, unsigned field, unsigned value,
                     const char* text0, const char* text1);

// Three buttons "p%.4u", values 0..2; a value above 2 prints the row without buttons.
void Print_Radio_Row_3(const char* row_colour, const char* label, unsigned field, unsigned value,
                       const char* text0, const char* text1, const char* text2);

// Five buttons 0..4, each labelled with its number.
void Print_Radio_Row_5(const char* row_colour, const char* label, unsigned field, unsigned value);

// Four rows of one button each, values 0..3 with texts 642..645; label in the first.
void Print_Radio_Rows_4(const char* row_colour, const char* label, unsigned field, unsigned value);

// A selection of count options, option i showing text first_text + i.
void Print_Select_Row(const char* label, unsigned field, unsigned count, unsigned selected, int first_text);

// Four check boxes "1", "2", "3", "4/Log" of one field, values 0..3 (label text 213).
void Print_Checkbox_Row(uint8_t flag0, uint8_t flag1, uint8_t flag2, uint8_t flag3, unsigned field);

// Four check boxes of field 30 from the bits 0..3 of mask (label text 214).
void Print_Checkbox_Row_Bits(unsigned mask);

// Tab modes of Print_Tab_Bar.
enum TabBarMode : unsigned {
  TAB_BAR_SLOTS = 1,   // slots first..first+count-1, titled by their names
  TAB_BAR_SUPPLY = 2,  // the supply sensors' names
  TAB_BAR_LAST_TWO = 3,  // slot names, the last two tabs titled text_a and text_b
};

// Up to eight big tabs over the items of unit (0..3); tab r selected when r == selected.
// Any other mode links base_url with the tab number, titled "text_a n".
void Print_Tab_Bar(unsigned count, unsigned unit, unsigned first_slot, unsigned selected, unsigned mode,
                   const char* text_a, const char* text_b, const char* base_url);

// Ten small tabs over the slots from first_slot; selected counts from first_slot.
void Print_Tab_Bar_10(unsigned unit, unsigned first_slot, unsigned selected, const char* base_url);
// Small tabs over slots 0..11, 0..15 and 0..31 (two rows; cooling devices link their status page).
void Print_Tab_Bar_12(unsigned unit, unsigned selected, const char* base_url);
void Print_Tab_Bar_16(unsigned unit, unsigned selected, const char* base_url);
void Print_Tab_Bar_32(unsigned unit, unsigned selected, const char* base_url);
// Six big tabs over the supply sensors, coloured by their voltage states.
void Print_Tab_Bar_Supply(unsigned unit, unsigned selected, const char* base_url);

// The settings' flag: 1 Fahrenheit, any other byte Celsius, as every page shows it.
bool Fahrenheit_Set();
// The rules of common/temperature.h in the settings' scale.
// A difference in quarter degrees as display degrees (no 32 degree offset).
int32_t Quarter_Delta_To_Display(int32_t value);
// A slot's offset in quarter degrees as display degrees.
int32_t Quarter_Offset_To_Display(int32_t value);
// Display degrees to quarter degrees Celsius (Display_Degrees_To_Quarter);
// absolute false for a difference.
int32_t Display_To_Quarter_Deg(int32_t value, bool absolute, int32_t lo = INT32_MIN, int32_t hi = INT32_MAX,
                               int32_t step = 1);
// The same for the value of a temperature slot (types 10, 100, 101, 108; any
// other slot returns value). Note the flag's reverse sense: delta true for
// the slot's offset. The slot's unit text "C" or "F" overrides the setting.
int32_t Display_To_Quarter_Deg_Slot(int32_t value, bool delta, const char* unit_text, unsigned unit, unsigned slot,
                                    int32_t lo = INT32_MIN, int32_t hi = INT32_MAX);

// Prints text escaped, at most n bytes of it (a fixed-size name field).
void Put_Html_Field(const char* text, unsigned n);
