// Firmware files as the download reads them, line by line in both forms:
// every line within its room, only printable bytes, CR LF only at the end,
// and the whole file read in a bounded number of lines.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "busd/download_files.h"
#include "fuzz/fuzz_target.h"

namespace {

void Read_All(const uint8_t* data, size_t size, int max, bool crlf) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return;
  char buf[128 + 3 + 8];
  size_t lines = 0;
  for (;;) {
    memset(buf, 0x5A, sizeof buf);
    int n = Download_Read_Line(file, buf, max, crlf);
    if (n == 0) break;
    Fuzz_Require(n > 0 && n <= max + 2, "a line fits its room");
    Fuzz_Require(buf[max + 3 + 1] == 0x5A, "nothing written past the room");
    int text = n;
    if (crlf && n >= 2 && buf[n - 2] == '\r' && buf[n - 1] == '\n') text = n - 2;
    Fuzz_Require(text <= max, "at most max characters before the line end");
    for (int i = 0; i < text; i++) {
      unsigned char c = static_cast<unsigned char>(buf[i]);
      Fuzz_Require(c >= 0x20 && c <= 0x7F, "only printable bytes");
    }
    Fuzz_Require(++lines <= size + 1, "every line takes bytes of the file");
  }
  fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Read_All(data, size, 100, true);
  Read_All(data, size, 128, false);
  return 0;
}
