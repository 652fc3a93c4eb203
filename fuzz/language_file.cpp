// The language file: the check that decides whether a file is taken, then
// Format_Text of every registered text of a taken file with the arguments
// its callers pass.
//
// Input: a whole file image, or (shorter inputs) [use low][use high][text...]:
// one text for the registered use of that index in an otherwise empty file,
// so mutations work on the conversions rather than on 36 KB of offsets.
#include <cstring>
#include <string>

#include "common/text_format.h"
#include "common/text_table.h"
#include "fuzz/fuzz_target.h"

namespace {

uint8_t image[TEXT_FILE_SIZE];

// The largest int any caller passes (a port number).
constexpr int INT_ARG = 65535;
constexpr const char* STRING_ARG = "Rack 7 north";

// The argument classes of the registry, each with a call that passes them.
void Format_Use(char* out, size_t size, const char* text, const std::string& classes) {
  const char* s = STRING_ARG;
  const int i = INT_ARG;
  if (classes.empty()) Format_Text(out, size, text, "");
  else if (classes == "i") Format_Text(out, size, text, "i", i);
  else if (classes == "ii") Format_Text(out, size, text, "ii", i, i);
  else if (classes == "is") Format_Text(out, size, text, "is", i, s);
  else if (classes == "iss") Format_Text(out, size, text, "iss", i, s, s);
  else if (classes == "isii") Format_Text(out, size, text, "isii", i, s, i, i);
  else if (classes == "isiii") Format_Text(out, size, text, "isiii", i, s, i, i, i);
  else if (classes == "isissss") Format_Text(out, size, text, "isissss", i, s, i, s, s, s, s);
  else if (classes == "s") Format_Text(out, size, text, "s", s);
  else if (classes == "ss") Format_Text(out, size, text, "ss", s, s);
  else if (classes == "ssi") Format_Text(out, size, text, "ssi", s, s, i);
  else if (classes == "sss") Format_Text(out, size, text, "sss", s, s, s);
  else Fuzz_Require(false, "every argument class of the registry has a call here");
}

void Build_One_Text_Image(const uint8_t* data, size_t size) {
  memset(image, 0, sizeof image);
  memcpy(image, TEXT_MARKER, TEXT_MARKER_SIZE);
  const TextUse& use = text_uses[(data[0] | data[1] << 8) % text_use_count];
  uint8_t* offsets = image + TEXT_MARKER_SIZE;
  offsets[2 * use.number] = 1;  // the pool's first byte is the empty text
  memcpy(offsets + 2 * TEXT_COUNT + 1, data + 2, size - 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t* file = data;
  uint32_t file_size = static_cast<uint32_t>(size);
  if (size <= TEXT_POOL_SIZE) {
    Build_One_Text_Image(data, size);
    file = image;
    file_size = TEXT_FILE_SIZE;
  }
  int bad_number;
  if (Check_Text_File(file, file_size, &bad_number) != TEXT_FILE_OK) return 0;
  char out[256];
  for (int k = 0; k < text_use_count; k++) {
    char classes[16];
    int count = Parse_Conversions(text_uses[k].conversions, classes, sizeof classes);
    Fuzz_Require(count >= 0, "the registry's own conversions parse");
    Format_Use(out, sizeof out, Get_File_Text(file, text_uses[k].number), std::string(classes, static_cast<size_t>(count)));
  }
  return 0;
}
