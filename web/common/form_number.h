// The one reader of the numbers posted to the forms of both page programs:
// an optional sign, decimal digits, and at most one decimal point ("." or
// ",") with a digit on one side of it at least. It reads digit by digit,
// never through binary floating point ("2.3" is 23 tenths, never 22), and
// it holds a number too large for its use at a bound instead of letting it
// wrap into another one. Field names "p" and digits are read here too.
#pragma once
#include <cstddef>
#include <cstdint>

// Values are held within -FORM_NUMBER_BIG..FORM_NUMBER_BIG: far past any
// field's range, and room left to scale them.
constexpr int64_t FORM_NUMBER_BIG = 1000000000000000;

// Field numbers are 16 bits: a name with a larger number names no field.
constexpr long FORM_FIELD_MAX = 65535;

// A number as typed.
struct FormNumber {
  bool negative;           // led by "-" (also "-0")
  bool sign;               // led by "+" or "-"
  bool point;              // it holds a decimal point
  const char* whole;       // its whole digits, leading zeros included
  size_t whole_digits;
  const char* fraction;    // the digits after the point
  size_t fraction_digits;
  size_t length;           // the characters it takes
};

// The number that text starts with, as far as it goes ("1.2" of "1.2.3");
// the characters it takes, 0 when no number stands there.
size_t Read_Number_Start(const char* text, FormNumber* number);

// text whole as a number; false for anything else: nothing at all, a
// blank, a second point or sign, any other character.
bool Read_Number(const char* text, FormNumber* number);

// The number times 10 to the decimals, cut toward zero, with its sign (a
// zero has none) and held within FORM_NUMBER_BIG. rest, when given, tells
// whether the cut dropped a digit other than 0: "-0.5" is 0 with a rest.
int64_t Number_Scaled(const FormNumber& number, unsigned decimals, bool* rest = nullptr);

// text whole as a number without a point, its value held within
// FORM_NUMBER_BIG; false for anything else.
bool Read_Whole_Number(const char* text, int64_t* value);

// text whole as a number, by its whole part ("7,5" is 7, "-0.5" is 0): how
// a whole-number field takes a decimal one; false for no number.
bool Read_Whole_Part(const char* text, int64_t* value);

// Whether text is a number; a whole one holds no point.
bool Is_Whole_Number(const char* text);
bool Is_Decimal_Number(const char* text);

// The number n of a field name "pn" (digits only, no sign); -1 for any
// other name. n past FORM_FIELD_MAX names no field, never another one; the
// form reader's name cut at its room (of which the number's end may be
// lost) reads as FORM_FIELD_MAX + 1.
long Form_Field_Number(const char* name);
