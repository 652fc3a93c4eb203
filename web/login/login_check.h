// The login check: which session a name opens, and whether the password is
// the one whose MD5-crypt salt and first 12 hash characters the user table
// keeps. A slot without salt and hash never logs in.
#pragma once

#include "common/user_table.h"

// Slot of the name: 17 (SESSION_ADMIN) for the administrator's name, s for
// user s (1..16), 0 for a name nobody has. The administrator wins a tie.
unsigned Login_Find_Slot(const UserTable& users, const char* name);

// True when password matches the slot's stored salt and hash. The hash is
// compared in constant time; slot 0 still hashes, so an unknown name costs
// the same as a wrong password.
bool Login_Password_Matches(const UserTable& users, unsigned slot, const char* password);
