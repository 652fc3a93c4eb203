// Fragments the unit page and the central unit's page share: the form's start, the grey and black spacer rows, the buttons and
// the page end. Printed to stdout.
#pragma once

// A 1-based field as the query takes it back: 8 bits (index 255 + 1 is 00), two digits.
unsigned Two_Digits(unsigned field);

// The form that posts to page 67 for unit field and sub field (each 1-based,
// cut to two digits the way the query takes them back).
// live: the form's fields that hold values the unit holds (the stamp leaves them out).
void Put_Post_Form(unsigned unit_field, unsigned sub_field, bool (*live)(const char* name));

// One spacer row over the three columns in colour ("#000000", "#cccccc").
void Put_Spacer_Row(const char* colour);

// The body table's start: three columns 10/200/270, then a grey spacer.
void Put_Body_Table_Start();

// A submit or reset button: kind "submit" or "reset", its name, title and value.
void Put_Button(const char* kind, const char* name, const char* title, const char* value);
// The "ok" and "reset" buttons around what extra prints between them.
void Put_Ok_Button();
void Put_Reset_Button();

// "</form>" and the page end.
void Put_Form_End();
