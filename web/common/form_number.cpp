#include "web/common/form_number.h"

#include "web/common/cgi_form.h"

namespace {

size_t Digits(const char* text) {
  size_t n = 0;
  while (text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

// Largest field number told apart: a longer one is held here (32-bit long).
constexpr int64_t FIELD_NUMBER_HELD = 99999999;

// Appends digits to value, held at FORM_NUMBER_BIG.
int64_t Append_Digits(int64_t value, const char* digits, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const int d = digits[i] - '0';
    if (value > (FORM_NUMBER_BIG - d) / 10) return FORM_NUMBER_BIG;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace

size_t Read_Number_Start(const char* text, FormNumber* number) {
  FormNumber n{};
  const char* p = text;
  if (*p == '-' || *p == '+') {
    n.sign = true;
    n.negative = *p == '-';
    ++p;
  }
  n.whole = p;
  n.whole_digits = Digits(p);
  p += n.whole_digits;
  n.fraction = p;
  if (*p == '.' || *p == ',') {
    n.fraction = p + 1;
    n.fraction_digits = Digits(n.fraction);
    // A point needs a digit beside it: "." and "-." are no numbers.
    if (n.whole_digits || n.fraction_digits) {
      n.point = true;
      p = n.fraction + n.fraction_digits;
    }
  }
  if (n.whole_digits == 0 && !n.point) {
    *number = FormNumber{};
    return 0;
  }
  n.length = static_cast<size_t>(p - text);
  *number = n;
  return n.length;
}

bool Read_Number(const char* text, FormNumber* number) {
  const size_t n = Read_Number_Start(text, number);
  return n > 0 && text[n] == '\0';
}

int64_t Number_Scaled(const FormNumber& number, unsigned decimals, bool* rest) {
  int64_t value = Append_Digits(0, number.whole, number.whole_digits);
  const size_t taken = number.fraction_digits < decimals ? number.fraction_digits : decimals;
  value = Append_Digits(value, number.fraction, taken);
  for (size_t i = taken; i < decimals; i++) value = Append_Digits(value, "0", 1);
  if (rest) {
    *rest = false;
    for (size_t i = taken; i < number.fraction_digits; i++) *rest = *rest || number.fraction[i] != '0';
  }
  return number.negative ? -value : value;
}

bool Read_Whole_Number(const char* text, int64_t* value) {
  FormNumber n;
  if (!Read_Number(text, &n) || n.point) return false;
  *value = Number_Scaled(n, 0);
  return true;
}

bool Read_Whole_Part(const char* text, int64_t* value) {
  FormNumber n;
  if (!Read_Number(text, &n)) return false;
  *value = Number_Scaled(n, 0);
  return true;
}

bool Is_Whole_Number(const char* text) {
  FormNumber n;
  return Read_Number(text, &n) && !n.point;
}

bool Is_Decimal_Number(const char* text) {
  FormNumber n;
  return Read_Number(text, &n);
}

long Form_Field_Number(const char* name) {
  if (name[0] != 'p' || name[1] < '0' || name[1] > '9') return -1;
  int64_t n = 0;
  if (!Read_Whole_Number(name + 1, &n)) return -1;
  // The digits kept of a longer name may read as another field's.
  if (Cgi_Name_Cut(name)) return FORM_FIELD_MAX + 1;
  return static_cast<long>(n < FIELD_NUMBER_HELD ? n : FIELD_NUMBER_HELD);
}
