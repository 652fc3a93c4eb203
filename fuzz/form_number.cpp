// The forms' number reader on any text: a number read whole is one read
// from its start to the end, its value never leaves the held bound, "," and
// "." read alike, and a field name names at most one field.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_target.h"
#include "web/common/form_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // the form hands over a C string
  FormNumber whole, start;
  const bool is_number = Read_Number(text.c_str(), &whole);
  const size_t length = Read_Number_Start(text.c_str(), &start);
  Fuzz_Require(is_number == (length > 0 && length == text.size()), "a whole number is its start to the end");
  Fuzz_Require(length <= text.size(), "the start lies inside the text");
  if (length) {
    bool rest = false;
    for (unsigned decimals = 0; decimals <= 3; decimals++) {
      const int64_t v = Number_Scaled(start, decimals, &rest);
      Fuzz_Require(v >= -FORM_NUMBER_BIG && v <= FORM_NUMBER_BIG, "held within the bound");
      Fuzz_Require(v >= 0 || start.negative, "no sign but the one typed");
    }
  }
  std::string dotted = text;
  for (char& c : dotted) {
    if (c == ',') c = '.';
  }
  FormNumber again;
  Fuzz_Require(Read_Number(dotted.c_str(), &again) == is_number, "comma reads as a point");
  if (is_number) Fuzz_Require(Number_Scaled(again, 2) == Number_Scaled(whole, 2), "comma and point give one value");
  const long field = Form_Field_Number(text.c_str());
  Fuzz_Require(field >= -1, "a field number or none");
  if (field >= 0) {
    Fuzz_Require(text[0] == 'p' && text.find_first_not_of("0123456789", 1) == std::string::npos,
                 "only a name p and digits");
  }
  return 0;
}
