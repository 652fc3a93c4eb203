// Web passwords as the login program checks them: the system's MD5-crypt
// ("$1$") of the password, of which the record keeps the 8 salt characters
// and the first 12 of the 22 hash characters, neither NUL-terminated.
#pragma once
#include <cstddef>

constexpr size_t MD5_CRYPT_SALT = 8;
constexpr size_t MD5_CRYPT_HASH = 22;
constexpr size_t PASSWORD_HASH_KEPT = 12;

// 1 when c belongs to the crypt alphabet of salts and hashes (./0-9A-Za-z).
int Is_Crypt_Char(int c);

// MD5-crypt of password with setting ("$1$" + 8 salt characters + "$"):
// 1 and salt[8], hash[12] filled; 0 when the setting is not an MD5 setting
// (refused before crypt runs), or crypt refuses it or gives another form
// (salt and hash are then left alone).
int Hash_Password(const char* password, const char* setting, char* salt, char* hash);
