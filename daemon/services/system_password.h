// The system password file: the password of one of the board's own users
// (every entry after the seventh, the system accounts, may be one) is
// replaced. The file is read through the system's own reader and written
// whole beside itself, then renamed over the old one.
#pragma once
#include <cstdint>

constexpr char SYSTEM_PASSWD_READ[] = "/etc/passwd";
constexpr char SYSTEM_PASSWD_PATH[] = "/jffs2/etc/passwd";
constexpr int SYSTEM_ENTRIES = 7;

// hash 1: text is a clear password, hashed with MD5-crypt and a random salt;
// hash 0: text is such a hash already ("$1$salt$hash"). 0 when written (or
// the user is no entry after the seventh: nothing to change), -1 when text
// or user is refused or a file fails (the old file stays).
int Set_System_Password(const char* user, const char* text, uint8_t hash);

// 1 when text has the form "$1$" + 1..8 salt characters + "$" + 22 hash
// characters, all from "./0-9A-Za-z".
int Is_Md5_Crypt_Text(const char* text);
