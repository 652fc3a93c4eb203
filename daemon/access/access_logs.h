// The card key that the serial-line program leaves in client slot 5, and
// the logs of the access checks in the upload folder (FTP users write
// there): opened without following a link, created 0600, appended only
// below their size limit, every character outside 0x20..0x7E shown as "?"
// so that no key or file field can forge a line.
#pragma once
#include <cstddef>

constexpr size_t CARD_KEY_ROOM = 41;  // 40 bytes and a NUL

// The key as serline left it; its 40 bytes need not end in NUL.
void Take_Card_Key(char (&key)[CARD_KEY_ROOM]);

// Clears all 40 bytes of the card key in the segment.
void Clear_Card_Key();

// Appends text to path when the file holds at most limit bytes.
void Append_Access_Log(const char* path, long limit, const char* text);

// Copies text into out (room bytes), printable characters kept, others "?".
void Printable_Copy(char* out, size_t room, const char* text);

// The local time as "%Y.%m.%d / %H:%M:%S" (with_slash) or "%Y.%m.%d %H:%M:%S".
void Access_Log_Time(char* out, size_t room, bool with_slash);
