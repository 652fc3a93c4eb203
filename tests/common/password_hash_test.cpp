// Web password hashing: the record keeps exactly the salt and the first 12
// hash characters of the system's MD5-crypt result.
#include <gtest/gtest.h>

#include <crypt.h>
#include <cstring>
#include <string>

#include "common/password_hash.h"

namespace {

TEST(PasswordHash, KeepsSaltAndFirstTwelveOfCryptsResult) {
  for (const char* password : {"pelvo", "tuk", "a longer pass phrase with blanks"}) {
    SCOPED_TRACE(password);
    std::string full = crypt(password, "$1$Wz6pLd2h$");
    ASSERT_EQ(full.size(), 3u + 8 + 1 + 22);
    char salt[8], hash[12];
    ASSERT_EQ(Hash_Password(password, "$1$Wz6pLd2h$", salt, hash), 1);
    EXPECT_EQ(std::string(salt, 8), "Wz6pLd2h");
    char salt2[8], hash2[12];
    ASSERT_EQ(Hash_Password(password, "$1$Wz6pLd2h", salt2, hash2), 1);  // closing "$" optional
    EXPECT_EQ(std::string(hash2, 12), std::string(hash, 12));
    EXPECT_EQ(std::string(salt, 8), full.substr(3, 8));
    EXPECT_EQ(std::string(hash, 12), full.substr(12, 12));
  }
}

TEST(PasswordHash, DifferentPasswordsGiveDifferentHashes) {
  char s1[8], h1[12], s2[8], h2[12];
  ASSERT_EQ(Hash_Password("pelvo", "$1$Wz6pLd2h$", s1, h1), 1);
  ASSERT_EQ(Hash_Password("pelvO", "$1$Wz6pLd2h$", s2, h2), 1);
  EXPECT_NE(std::string(h1, 12), std::string(h2, 12));
}

// Settings that do not give an MD5-crypt with an 8-character salt leave the
// fields alone, so the caller keeps them unset. Costly methods are refused
// before crypt runs: these would take minutes to hours.
TEST(PasswordHash, RefusedSettingsLeaveTheFieldsAlone) {
  for (const char* setting :
       {"", "$1$", "$1$abc$", "xx", "$5$Wz6pLd2h$", "$9$Wz6pLd2h$", "$1$Wz6p:d2h$", "$1$Wz6pLd2hX$",
        "$1$Wz6pLd2h$tail", "$1$$", "$5$rounds=999999999$Wz6pLd2h$", "$6$rounds=999999999$Wz6pLd2h$",
        "$2b$31$abcdefghijklmnopqrstuu", "$y$jFT$Wz6pLd2hWz6pLd2hWz6pLd"}) {
    SCOPED_TRACE(setting);
    char salt[8], hash[12];
    memset(salt, 0, sizeof salt);
    memset(hash, 0, sizeof hash);
    EXPECT_EQ(Hash_Password("pelvo", setting, salt, hash), 0);
    EXPECT_EQ(std::string(salt, 8), std::string(8, '\0'));
    EXPECT_EQ(std::string(hash, 12), std::string(12, '\0'));
  }
}

}  // namespace
