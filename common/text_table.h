// The language text table: 3072 numbered texts that nrv_main loads from a
// language file into the segment and every program reads in place, without
// the lock. Also the check that a language file is safe to take: every text
// that the code formats may carry only the conversions its callers pass.
#pragma once
#include <cstdint>

#include "common/segment.h"

// Language file: the marker, the offsets, the pool; nothing else.
constexpr uint32_t TEXT_MARKER_SIZE = 8;
constexpr uint32_t TEXT_FILE_SIZE = TEXT_MARKER_SIZE + 2 * TEXT_COUNT + TEXT_POOL_SIZE;  // 36152
inline constexpr char TEXT_MARKER[] = "wtloaded";
static_assert(sizeof TEXT_MARKER - 1 == TEXT_MARKER_SIZE);

// Text number n of the segment; "" for a number outside 0..3071, an offset
// past the pool or a text without its NUL inside the pool.
const char* Get_Text(int number);

// The same lookup in a language file image of TEXT_FILE_SIZE bytes.
const char* Get_File_Text(const uint8_t* image, int number);

// How a text may be used: as a format with exactly the registered
// conversions, or as a plain name that some callers also format (the text may
// then carry those conversions, in that order, or fewer).
enum TextUseKind : uint8_t {
  TEXT_USE_FORMAT,
  TEXT_USE_NAME_OR_FORMAT,
};

struct TextUse {
  uint16_t number;
  const char* conversions;  // printf conversions the callers pass, e.g. "%s%d"; "" for none
  TextUseKind kind;
};

// Every text number the programs use (text_numbers.cpp).
extern const TextUse text_uses[];
extern const int text_use_count;
const TextUse* Find_Text_Use(int number);

// Largest width or precision a text may write: no caller formats into more.
constexpr unsigned TEXT_FIELD_MAX = 255;

// Conversions of a printf format as argument classes, one character per
// argument consumed: 'i' int, 'l' long, 'L' long long, 'z' size, 'f' double,
// 'F' long double, 's' string, 'p' pointer. Returns their count, or -1 when
// the format is unsafe to pass to printf at all (%n, positional arguments,
// wide strings, an unknown or cut-off conversion, a width or precision above
// TEXT_FIELD_MAX) or has more than max.
int Parse_Conversions(const char* format, char* classes, int max);

enum TextFileFault : uint8_t {
  TEXT_FILE_OK,
  TEXT_FILE_BAD_SIZE,
  TEXT_FILE_BAD_MARKER,
  TEXT_FILE_BAD_OFFSET,      // an offset at or past the pool's end
  TEXT_FILE_UNTERMINATED,    // a text runs to the pool's end without NUL
  TEXT_FILE_BAD_CONVERSION,  // %n anywhere, or a registered text with conversions its callers do not pass
                             // (texts no caller formats may carry any other "%")
};

// Checks a language file image of size bytes; on a fault of one text, its
// number goes to *bad_number (else -1).
TextFileFault Check_Text_File(const uint8_t* image, uint32_t size, int* bad_number);

// A short English word for the console.
const char* Text_File_Fault_Name(TextFileFault fault);
