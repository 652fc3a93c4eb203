// The login check against the user table's salt and kept hash characters.
#include <gtest/gtest.h>

#include <crypt.h>
#include <dlfcn.h>

#include <cstring>

#include "common/password_hash.h"
#include "web/login/login_check.h"

namespace {

int hashes;  // crypt_r calls since the test set it to 0

}  // namespace

// The platform's crypt_r, counted: the check's password hashes pass here.
// With every call bound here the linker drops the library, so it is opened
// (by itself: a sanitizer's stand-in found first would have no library under it).
extern "C" char* crypt_r(const char* phrase, const char* setting, struct crypt_data* data) noexcept {
  using Crypt = char* (*)(const char*, const char*, struct crypt_data*);
  static const Crypt real = [] {
    void* library = dlopen("libcrypt.so.1", RTLD_NOW);
    return reinterpret_cast<Crypt>(library ? dlsym(library, "crypt_r") : nullptr);
  }();
  hashes++;
  return real ? real(phrase, setting, data) : nullptr;
}

namespace {

UserTable Users() {
  UserTable u = {};
  strcpy(u.admin_name, "admin");
  strcpy(u.user_name[0], "nrv");
  strcpy(u.user_name[4], "eve");
  EXPECT_EQ(Hash_Password("pelvo", "$1$Wz6pLd2h$", u.admin_salt, u.admin_hash), 1);
  char* s1 = reinterpret_cast<char*>(u.user_password[0]);
  EXPECT_EQ(Hash_Password("tuk", "$1$Wz6pLd2h$", s1, s1 + PASSWORD_SALT), 1);
  return u;  // user 5 has a name but no password
}

TEST(LoginCheck, NamesSelectSlots) {
  UserTable u = Users();
  EXPECT_EQ(Login_Find_Slot(u, "admin"), 17u);
  EXPECT_EQ(Login_Find_Slot(u, "nrv"), 1u);
  EXPECT_EQ(Login_Find_Slot(u, "eve"), 5u);
  for (const char* name : {"", "adm", "admin ", "nrvx", "Admin"}) EXPECT_EQ(Login_Find_Slot(u, name), 0u) << name;
  // A name filling all 21 bytes of its field (no NUL) still matches exactly.
  memset(u.user_name[2], 'z', 21);
  EXPECT_EQ(Login_Find_Slot(u, std::string(21, 'z').c_str()), 3u);
  EXPECT_EQ(Login_Find_Slot(u, std::string(22, 'z').c_str()), 0u);
}

TEST(LoginCheck, Passwords) {
  UserTable u = Users();
  struct Case {
    unsigned slot;
    const char* password;
    bool ok;
  } cases[] = {
      {17, "pelvo", true}, {17, "tuk", false}, {17, "", false},   {1, "tuk", true}, {1, "pelvo", false},
      {1, "tuk ", false},  {5, "", false},     {0, "tuk", false}, {18, "tuk", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Login_Password_Matches(u, c.slot, c.password), c.ok) << c.slot << c.password;
  // A zero salt and hash never match, whatever crypt makes of them.
  memset(u.admin_salt, 0, sizeof u.admin_salt);
  memset(u.admin_hash, 0, sizeof u.admin_hash);
  EXPECT_FALSE(Login_Password_Matches(u, 17, ""));
  EXPECT_FALSE(Login_Password_Matches(u, 17, "pelvo"));
}

// A name nobody has, a slot out of range and an account without a password
// cost the one password hash an account's check costs: how long the answer
// takes tells nothing of which names exist.
TEST(LoginCheck, EveryCheckHashesOnce) {
  UserTable u = Users();
  for (unsigned slot : {17u, 1u, 5u, 0u, 18u}) {
    hashes = 0;
    Login_Password_Matches(u, slot, "guess");
    EXPECT_EQ(hashes, 1) << "slot " << slot;
  }
}

}  // namespace
