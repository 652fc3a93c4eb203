// The login check against the user table's salt and kept hash characters.
#include <gtest/gtest.h>

#include <cstring>

#include "common/password_hash.h"
#include "web/login/login_check.h"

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

}  // namespace
