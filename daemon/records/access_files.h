// NRV.ACC and NRV.PWD: the door codes of the access units and the web users
// of nrv_main's working copy (access_table, user_table), loaded once at
// start-up and saved when a page marks a table changed. Defaults take their
// passwords and codes from the factory-defaults file; the user file's load
// also brings older rights words up to the current encoding.
#pragma once
#include <cstdint>

#include "common/records.h"

constexpr char ACCESS_FILE[] = "NRV.ACC";  // in the working directory /home/hb2
constexpr char USER_FILE[] = "NRV.PWD";
constexpr uint32_t ACCESS_FILE_DATE = 0x20010507;
constexpr uint32_t ACCESS_FILE_FORMAT = 1;
constexpr uint32_t ACCESS_FILE_RECORD_SIZE = 88;
constexpr uint32_t USER_FILE_DATE = 0x20061027;
constexpr uint32_t USER_FILE_FORMAT = 1;
constexpr uint32_t ACCESS_USER_MAGIC = 0x12348765;
constexpr int32_t SESSION_TIMEOUT_DEFAULT = 1800;

// Every code range of the working access table: the factory door code and
// mode, or empty with mode 0 when the factory file does not give them.
void Set_Access_Defaults();
// Writes the working access table as "NRV.ACC".
void Save_Access_Codes();
// Start-up loader of "NRV.ACC": a file that cannot be taken is reported and
// replaced by the defaults.
void Load_Access_Codes();

// The default user table: the administrator and user 1 with their factory
// names and passwords (unset when the factory file lacks them), users 2..16
// empty, every right granted.
void Set_User_Defaults();
// Writes the working user table as "NRV.PWD", then the user transfer file.
void Save_Users();
// Start-up loader of "NRV.PWD" with the upgrade of older rights words.
void Load_Users();

// The rights upgrade of one user table: 1 when any nibble was changed.
int Upgrade_User_Rights(UserTable* table);
// Forces every text field of the tables to end inside its width; salt and
// hash are left exactly as stored.
void Sanitise_Access_Table(AccessTable* table);
void Sanitise_User_Table(UserTable* table);
