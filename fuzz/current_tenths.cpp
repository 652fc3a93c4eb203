// The current field of the rack form on its own: any text, a result only in
// 0.0..19.9 A, and the same result for "," as for ".".
#include <cstdint>
#include <string>

#include "fuzz/fuzz_target.h"
#include "web/status/view_vam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // the form hands over a C string
  int32_t tenths = -1, again = -1;
  const int ok = Parse_Current_Tenths(text.c_str(), &tenths);
  if (ok == CURRENT_TAKEN) Fuzz_Require(tenths >= 0 && tenths <= 199, "current 0.0..19.9 A");
  std::string dotted = text;
  for (char& c : dotted) {
    if (c == ',') c = '.';
  }
  Fuzz_Require(Parse_Current_Tenths(dotted.c_str(), &again) == ok, "comma reads as a point");
  if (ok == CURRENT_TAKEN) Fuzz_Require(again == tenths, "comma and point give one value");
  return 0;
}
