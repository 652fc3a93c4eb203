/*
 * Checks and normalizes record texts before other services put them into commands and
 * configuration files. It also provides the shared console report for refusals and the dated
 * created line those files open with.
 */
#include "daemon/services/setting_checks.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "common/text_format.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/shared_copy.h"

namespace {

// Every character printable ASCII and none of the refused ones.
int Only_Printable(const char* text, const char* refused) {
  // An empty text is refused by every check built on this function or on Only_Chars.
  if (!text[0]) return 0;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E || strchr(refused, c)) return 0;
  }
  return 1;
}

int Only_Chars(const char* text, const char* allowed) {
  if (!text[0]) return 0;
  // strspn counts the leading allowed characters, and the text passes only when that count reaches
  // its end, e.g. "+49,123" for Is_Phone_Text.
  return text[strspn(text, allowed)] == '\0';
}

}  // namespace

int Take_Address(const char* field, size_t room, char* out) {
  char text[ADDRESS_TEXT_ROOM + 1];
  // The record field need not hold a NUL, so at most room bytes are copied.
  Copy_Field(text, sizeof text, field, room);
  struct in_addr addr;
  if (inet_pton(AF_INET, text, &addr) != 1) {
    out[0] = '\0';
    return 0;
  }
  // The result is inet_ntop's form of the parsed address, not the field as it was written.
  return inet_ntop(AF_INET, &addr, out, ADDRESS_TEXT_ROOM) != nullptr;
}

int Is_User_Text(const char* text) { return Only_Printable(text, " \"\\#"); }

int Is_Password_Text(const char* text) { return Only_Printable(text, "\"\\"); }

int Is_Phone_Text(const char* text) { return Only_Chars(text, "0123456789*#+,WPT"); }

int Is_Digit_Text(const char* text) { return Only_Chars(text, "0123456789"); }

void Report_Refused(const char* what, const char* name) {
  printf("%s '%s' refused, skipped\n", what, name);
  fflush(stdout);
}

FileStamp File_Stamp() {
  const SystemState& st = nrv_work.system_state;
  FileStamp stamp;
  Copy_Field(stamp.date, sizeof stamp.date, st.date_text, sizeof st.date_text);
  Copy_Field(stamp.time, sizeof stamp.time, st.time_text, sizeof st.time_text);
  return stamp;
}

void Append_Created_Line(TextBuffer* b, const char* name) {
  const FileStamp stamp = File_Stamp();
  Text_Append(b, "#%s: created  %s / %s\n", name, stamp.date, stamp.time);
}
