#include "daemon/records/access_files.h"

#include <cstring>

#include "daemon/records/factory_defaults.h"
#include "common/password_hash.h"
#include "daemon/records/record_file.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/transfer_files.h"
#include "daemon/records/record_saves.h"

namespace {

constexpr size_t NAME_MAX_CHARS = sizeof(UserTable::admin_name) - 1;
constexpr size_t CODE_TEXT_MAX_CHARS = ACCESS_CODE_TEXT - 1;

// Older rights words hold a right in the low nibble of a byte without bit 3.
// Indexed by such a nibble (0..7): its value in the current encoding.
constexpr uint8_t UNIT_NIBBLE_UPGRADE[8] = {0x8, 0x9, 0xB, 0xF, 0xC, 0xD, 0xE, 0xF};  // 2->3, 3->7
constexpr uint8_t PAGE_NIBBLE_UPGRADE[8] = {0x8, 0x9, 0xB, 0xB, 0xC, 0xD, 0xE, 0xF};  // 2->3

// Which bytes of a user's rights words carry a nibble, and their map. The
// words are little-endian, so byte k of a word is bits 8k..8k+7.
struct RightsUpgrade {
  size_t offset;  // of the word of user 1
  int bytes;      // low bytes of the word that carry a nibble
  const uint8_t* map;
};
constexpr RightsUpgrade RIGHTS_UPGRADES[] = {
    {offsetof(UserTable, unit_rights), 4, UNIT_NIBBLE_UPGRADE},
    {offsetof(UserTable, own_rights), 1, UNIT_NIBBLE_UPGRADE},
    {offsetof(UserTable, nibble_rights), 4, PAGE_NIBBLE_UPGRADE},
};

RecordBlock Access_Block() { return {&nrv_work.access_table, sizeof nrv_work.access_table}; }
RecordBlock User_Block() { return {&nrv_work.user_table, sizeof nrv_work.user_table}; }

bool Valid_Code_Text(const char* text) {
  size_t len = text ? strlen(text) : 0;
  if (len == 0 || len > CODE_TEXT_MAX_CHARS) return false;
  return strspn(text, "0123456789-;,") == len;
}

bool Parse_Mode(const char* text, uint8_t* mode) {
  size_t len = text ? strlen(text) : 0;
  if (len == 0 || len > 3 || strspn(text, "0123456789") != len) return false;
  int value = 0;
  for (size_t i = 0; i < len; i++) value = value * 10 + (text[i] - '0');
  if (value > 255) return false;
  *mode = static_cast<uint8_t>(value);
  return true;
}

// A name from the factory file into a cleared field; unset when missing.
void Take_Name(const FactoryDefaults& fd, const char* key, char* field) {
  const char* name = Factory_Value(fd, key);
  if (!name || !*name || strlen(name) > NAME_MAX_CHARS) {
    Report_Factory_Unset(key);
    return;
  }
  memcpy(field, name, strlen(name));
}

// Salt and hash of a factory password; left zero (no login) when the
// password or the setting is missing, empty or refused by crypt.
void Take_Password(const FactoryDefaults& fd, const char* key, const char* setting,
                   char* salt, char* hash) {
  const char* password = Factory_Value(fd, key);
  if (!setting || !password || !*password || !Hash_Password(password, setting, salt, hash))
    Report_Factory_Unset(key);
}

void Set_User_Rights(UserTable& t, int s) {
  t.unit_rights[s] = 0xFFFFFFFF;
  t.own_rights[s] = 0xFFFFFFFB;
  for (int i = 0; i < 4; i++) t.rights[s][i] = 0xFFFFFFFF;
  t.nibble_rights[s] = 0xFBFBFBFB;
  t.view_options[s] = 0xFFFFFFFF;
  t.rack_rights[s] = 0xFFFFFFFF;
  for (int i = 0; i < 3; i++) t.extra_rights[s][i] = 0xFFFFFFFF;
  t.user_timeout[s] = SESSION_TIMEOUT_DEFAULT;
}

}  // namespace

void Set_Access_Defaults() {
  FactoryDefaults fd;
  Load_Factory_Defaults(&fd);
  const char* range = Factory_Value(fd, "door_code_range");
  uint8_t mode = 0;
  bool range_ok = Valid_Code_Text(range);
  bool mode_ok = Parse_Mode(Factory_Value(fd, "door_code_mode"), &mode);
  if (!range_ok) Report_Factory_Unset("door_code_range");
  if (!mode_ok) Report_Factory_Unset("door_code_mode");
  // Half a factory code is no code: an empty range matches nothing.
  if (!range_ok || !mode_ok) mode = 0;
  for (auto& unit : nrv_work.access_table.door) {
    for (AccessDoorCodes& door : unit) {
      memset(door.code_range, 0, sizeof door.code_range);
      for (int k = 0; k < ACCESS_DOOR_CODES; k++) {
        if (range_ok && mode_ok) memcpy(door.code_range[k], range, strlen(range));
        door.mode[k] = mode;
      }
    }
  }
}

void Save_Access_Codes() {
  RecordFileHeader header{ACCESS_FILE_DATE, ACCESS_FILE_FORMAT, ACCESS_USER_MAGIC, ACCESS_FILE_RECORD_SIZE};
  RecordBlock block = Access_Block();
  Note_Record_Save(SAVED_ACCESS, Write_Record_File(ACCESS_FILE, ACCESS_FILE, header, &block, 1, RECORD_MODE_PRIVATE));
}

// Every way but a whole read ends in the defaults, and a whole read fills the
// table, so the defaults are set only then: a good file at start-up does not
// make the factory file report keys that are not used.
void Load_Access_Codes() {
  RecordBlock block = Access_Block();
  FileStatus status = Read_Record_File(ACCESS_FILE, ACCESS_FILE_DATE, ACCESS_FILE_FORMAT,
                                       ACCESS_USER_MAGIC, &block, 1);
  if (status == FS_OK) {
    Sanitise_Access_Table(&nrv_work.access_table);
    return;
  }
  Print_File_Status(ACCESS_FILE, status);
  Set_Access_Defaults();
  Save_Access_Codes();
}

void Set_User_Defaults() {
  UserTable& t = nrv_work.user_table;
  memset(&t, 0, sizeof t);
  FactoryDefaults fd;
  Load_Factory_Defaults(&fd);
  const char* setting = Factory_Value(fd, "password_setting");
  if (!setting) Report_Factory_Unset("password_setting");
  Take_Name(fd, "admin_name", t.admin_name);
  Take_Password(fd, "admin_password", setting, t.admin_salt, t.admin_hash);
  t.admin_timeout = SESSION_TIMEOUT_DEFAULT;
  Take_Name(fd, "user1_name", t.user_name[0]);
  char* user1 = reinterpret_cast<char*>(t.user_password[0]);
  Take_Password(fd, "user1_password", setting, user1, user1 + PASSWORD_SALT);
  for (int s = 0; s < WEB_USERS; s++) Set_User_Rights(t, s);
}

void Save_Users() {
  RecordFileHeader header{USER_FILE_DATE, USER_FILE_FORMAT, ACCESS_USER_MAGIC,
                          static_cast<uint32_t>(sizeof(UserTable))};
  RecordBlock block = User_Block();
  Note_Record_Save(SAVED_USERS, Write_Record_File(USER_FILE, USER_FILE, header, &block, 1, RECORD_MODE_PRIVATE));
  Export_User_File();
}

void Load_Users() {
  RecordBlock block = User_Block();
  FileStatus status = Read_Record_File(USER_FILE, USER_FILE_DATE, USER_FILE_FORMAT,
                                       ACCESS_USER_MAGIC, &block, 1);
  if (status != FS_OK) {
    Print_File_Status(USER_FILE, status);
    Set_User_Defaults();
    Save_Users();
    return;
  }
  Sanitise_User_Table(&nrv_work.user_table);
  if (Upgrade_User_Rights(&nrv_work.user_table)) Save_Users();
}

int Upgrade_User_Rights(UserTable* table) {
  auto* bytes = reinterpret_cast<uint8_t*>(table);
  int changed = 0;
  for (const RightsUpgrade& up : RIGHTS_UPGRADES) {
    for (int s = 0; s < WEB_USERS; s++) {
      for (int k = 0; k < up.bytes; k++) {
        uint8_t& b = bytes[up.offset + 4 * s + k];
        uint8_t nibble = b & 0x0F;
        if (nibble > 7) continue;
        b = static_cast<uint8_t>((b & 0xF0) | up.map[nibble]);
        changed = 1;
      }
    }
  }
  return changed;
}

void Sanitise_Access_Table(AccessTable* table) {
  for (auto& unit : table->door)
    for (AccessDoorCodes& door : unit)
      for (auto& text : door.code_range) text[ACCESS_CODE_TEXT - 1] = 0;
}

void Sanitise_User_Table(UserTable* table) {
  table->admin_name[sizeof table->admin_name - 1] = 0;
  for (auto& name : table->user_name) name[sizeof name - 1] = 0;
}
