// NRV.ACC and NRV.PWD in a private board: defaults and their files, the
// loaders' status table, the rights upgrade, and the defaults taken from the
// factory-defaults file (missing or damaged).
#include <gtest/gtest.h>

#include <crypt.h>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "daemon/records/access_files.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/records/record_file.h"
#include "daemon/base/shared_copy.h"
#include "tests/test_files.h"

namespace {

// Paths of the two record files in the board's home directory. SetUp changes into that directory
// and removes both files before each case.
constexpr const char* ACC = "/home/hb2/NRV.ACC";
constexpr const char* PWD = "/home/hb2/NRV.PWD";

// Writes size bytes to path and replaces any old file. A size of zero leaves an empty file, which
// the loaders must treat as a failed read.
void Write_File(const char* path, const void* data, size_t size) {
  FILE* f = fopen(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

// Builds a record file from a header and a body. The body's length need not match the header's
// record size, so a case can store a cut body under a header that promises a whole one.
void Put_Record(const char* path, RecordFileHeader h, const void* body, size_t size) {
  std::vector<uint8_t> bytes(sizeof h + size);
  memcpy(bytes.data(), &h, sizeof h);
  if (size) memcpy(bytes.data() + sizeof h, body, size);
  Write_File(path, bytes.data(), bytes.size());
}

// The inode serves as the file's identity. A case takes an unchanged inode as the sign that the
// loader did not replace the file. A failed stat gives 0.
ino_t Inode(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_ino : 0;
}

// Reads a 32-bit word in host order at byte offset at. An offset without four bytes behind it
// gives 0 instead of reading past the end, so a cut file fails the comparison cleanly.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t w = 0;
  if (at + 4 <= bytes.size()) memcpy(&w, bytes.data() + at, 4);
  return w;
}

// MD5-crypt with a fixed setting gives "$1$", the 8 salt characters, "$" and the hash. So
// substr(3, 8) is the salt, and substr(12, 12) is the first 12 hash characters, which the tables
// keep.
std::string Crypt(const char* password) { return crypt(password, "$1$Wz6pLd2h$"); }

class RecordFiles : public ::testing::Test {
 protected:
  // Each case starts in the board directory with neither record file and both working tables
  // zeroed, so nothing carries over from the case before.
  void SetUp() override {
    ASSERT_EQ(chdir("/home/hb2"), 0);
    unlink(ACC);
    unlink(PWD);
    memset(&nrv_work.access_table, 0, sizeof nrv_work.access_table);
    memset(&nrv_work.user_table, 0, sizeof nrv_work.user_table);
    // Cases remove or damage the factory file: each starts from the one the
    // build laid into the board.
    static const std::vector<KeptFile> factory_file = Keep_Files({FACTORY_DEFAULTS_PATH});
    // The static vector is filled only by the first SetUp, before any case has removed or damaged
    // the factory file. Every SetUp then puts that copy back.
    ASSERT_TRUE(factory_file[0].present) << "the build lays the factory defaults into the board";
    Put_Back_Files(factory_file);
  }
  // Runs one loader or saver and returns what it printed. The loaders report each refusal as a
  // console line ending in "\n\r", and an empty string means the file was taken as stored.
  static std::string Capture(void (*step)()) {
    testing::internal::CaptureStdout();
    step();
    return testing::internal::GetCapturedStdout();
  }
  static const AccessTable& Acc() { return nrv_work.access_table; }
  static const UserTable& Users() { return nrv_work.user_table; }
};

// ---- NRV.ACC ----

void Expect_Factory_Codes(const AccessTable& t) {
  // Every code of every door of every unit must hold the factory range with mode 3. The 10-byte
  // comparison also takes in the NUL padding, so stray bytes behind the text fail it.
  for (const auto& unit : t.door)
    for (const AccessDoorCodes& door : unit)
      for (int k = 0; k < ACCESS_DOOR_CODES; k++) {
        ASSERT_EQ(std::string(door.code_range[k], ACCESS_CODE_TEXT), std::string("5806-5808\0", 10)) << k;
        ASSERT_EQ(door.mode[k], 3) << k;
      }
}

TEST_F(RecordFiles, MissingAccessFileGivesFactoryCodesAndAFreshFile) {
  // With no file, the loader prints Missing, falls back to the factory codes and writes a fresh
  // file.
  std::string out = Capture(Load_Access_Codes);
  EXPECT_EQ(out, "'NRV.ACC' Missing\n\r");
  Expect_Factory_Codes(Acc());
  std::vector<uint8_t> file = Read_Bytes(ACC);
  // 720 bytes: a 16-byte header (date code, format 1, magic word, record size 88) and a 704-byte
  // body. The body is 4 units times 2 doors times 88 bytes, and it is the table image itself.
  ASSERT_EQ(file.size(), 720u);
  EXPECT_EQ(Word(file, 0), 0x20010507u);
  EXPECT_EQ(Word(file, 4), 1u);
  EXPECT_EQ(Word(file, 8), 0x12348765u);
  EXPECT_EQ(Word(file, 12), 88u);
  EXPECT_EQ(memcmp(file.data() + 16, &Acc(), 704), 0);
  // Unit 2, door 2, code 7: text at 176*2 + 88 + 70, mode at +80+7.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file.data()) + 16 + 440 + 70), "5806-5808");
  EXPECT_EQ(file[16 + 440 + 87], 3);
}

TEST_F(RecordFiles, AccessLoadStatusTable) {
  // Stored code k reads "1000+k;2000+k" (code 3 is "1003;2003") with mode 1, so a loaded table is
  // told apart from the factory one.
  AccessTable stored;
  memset(&stored, 0, sizeof stored);
  for (auto& unit : stored.door)
    for (AccessDoorCodes& door : unit)
      for (int k = 0; k < ACCESS_DOOR_CODES; k++) {
        ASSERT_LT(snprintf(door.code_range[k], ACCESS_CODE_TEXT, "%d;%d", 1000 + k, 2000 + k), ACCESS_CODE_TEXT);
        door.mode[k] = 1;
      }
  memcpy(stored.door[3][1].code_range[7], "1234567890", 10);  // fills its field, no NUL
  struct Case {
    const char* what;
    RecordFileHeader header;
    size_t body;
    const char* line;  // "" when taken as stored
  };
  // An older date code of format 1 is taken like the current one. A higher format or a newer date
  // is Incompatible, a different magic word is Invalid, and a body shorter than 704 bytes is a
  // failed read. Each refusal falls back to the factory codes and rewrites a current file.
  const Case cases[] = {
      {"as written", {0x20010507, 1, 0x12348765, 88}, 704, ""},
      {"older date", {0x19990101, 1, 0x12348765, 88}, 704, ""},
      {"format 2", {0x20010507, 2, 0x12348765, 88}, 704, "'NRV.ACC' Incompatible\n\r"},
      {"newer date", {0x20010508, 1, 0x12348765, 88}, 704, "'NRV.ACC' Incompatible\n\r"},
      {"foreign magic", {0x20010507, 1, 0x12345678, 88}, 704, "'NRV.ACC' Invalid\n\r"},
      {"short body", {0x20010507, 1, 0x12348765, 88}, 700, "'NRV.ACC' read failed\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put_Record(ACC, c.header, &stored, c.body);
    ino_t before = Inode(ACC);
    // Filling the table with 0x55 first shows any field that the loader failed to set.
    memset(&nrv_work.access_table, 0x55, sizeof nrv_work.access_table);
    EXPECT_EQ(Capture(Load_Access_Codes), c.line);
    std::vector<uint8_t> file = Read_Bytes(ACC);
    if (!*c.line) {
      EXPECT_EQ(Inode(ACC), before) << "a good file is not written";
      EXPECT_STREQ(Acc().door[0][0].code_range[3], "1003;2003");
      // The ten-character field stored without a NUL comes back with its last byte ended, so
      // "1234567890" loads as "123456789".
      EXPECT_STREQ(Acc().door[3][1].code_range[7], "123456789") << "ended inside its width";
      EXPECT_EQ(Acc().door[3][1].mode[7], 1);
    } else {
      Expect_Factory_Codes(Acc());
      // A refused file is replaced by a whole current one that holds exactly the factory table.
      ASSERT_EQ(file.size(), 720u);
      EXPECT_EQ(Word(file, 0), 0x20010507u);
      EXPECT_EQ(Word(file, 4), 1u);
      EXPECT_EQ(memcmp(file.data() + 16, &Acc(), 704), 0);
    }
  }
  // Four bytes cannot hold the 16-byte header, so the read fails before any header check.
  Write_File(ACC, "\x07\x05\x01\x20", 4);
  EXPECT_EQ(Capture(Load_Access_Codes), "'NRV.ACC' read failed\n\r");
  Expect_Factory_Codes(Acc());
}

TEST_F(RecordFiles, SavedAccessCodesLoadBack) {
  // The factory codes are set first, then one code and its mode are changed, so the round trip is
  // tested on a table that differs from the defaults.
  Set_Access_Defaults();
  strcpy(nrv_work.access_table.door[1][0].code_range[2], "4711");
  nrv_work.access_table.door[1][0].mode[2] = 2;
  AccessTable saved = nrv_work.access_table;
  Save_Access_Codes();
  memset(&nrv_work.access_table, 0, sizeof nrv_work.access_table);
  // The load prints nothing and gives back the saved table byte for byte.
  EXPECT_EQ(Capture(Load_Access_Codes), "");
  EXPECT_EQ(memcmp(&saved, &Acc(), sizeof saved), 0);
}

// ---- NRV.PWD ----

void Expect_Default_Rights(const UserTable& t) {
  // Default rights of each web user have all bits set, except that own_rights clears bit 2 and
  // nibble_rights clears bit 2 of every byte (0xFB per byte). The timeout is 1800.
  for (int s = 0; s < WEB_USERS; s++) {
    SCOPED_TRACE(s);
    EXPECT_EQ(t.unit_rights[s], 0xFFFFFFFFu);
    EXPECT_EQ(t.own_rights[s], 0xFFFFFFFBu);
    for (int i = 0; i < 4; i++) EXPECT_EQ(t.rights[s][i], 0xFFFFFFFFu);
    EXPECT_EQ(t.nibble_rights[s], 0xFBFBFBFBu);
    EXPECT_EQ(t.view_options[s], 0xFFFFFFFFu);
    EXPECT_EQ(t.rack_rights[s], 0xFFFFFFFFu);
    for (int i = 0; i < 3; i++) EXPECT_EQ(t.extra_rights[s][i], 0xFFFFFFFFu);
    EXPECT_EQ(t.user_timeout[s], 1800);
  }
}

TEST_F(RecordFiles, MissingUserFileGivesDefaultUsersAndAFreshFile) {
  // With no password file, the loader builds the default users from the factory-defaults file and
  // writes a fresh file.
  EXPECT_EQ(Capture(Load_Users), "'NRV.PWD' Missing\n\r");
  const UserTable& t = Users();
  EXPECT_EQ(t.changed, 0);
  // Names are 21-byte fields: "admin" is followed by 16 zero bytes, with nothing left behind the
  // text.
  EXPECT_EQ(std::string(t.admin_name, 21), std::string("admin") + std::string(16, '\0'));
  std::string admin = Crypt("pelvo");
  EXPECT_EQ(std::string(t.admin_salt, 8), admin.substr(3, 8));
  EXPECT_EQ(std::string(t.admin_hash, 12), admin.substr(12, 12));
  EXPECT_EQ(t.admin_timeout, 1800);
  EXPECT_EQ(std::string(t.user_name[0], 21), std::string("nrv") + std::string(18, '\0'));
  std::string user1 = Crypt("tuk");
  // A user password is one 21-byte block: 8 salt characters, then the first 12 hash characters,
  // then a NUL at index 20.
  const char* block = reinterpret_cast<const char*>(t.user_password[0]);
  EXPECT_EQ(std::string(block, 8), user1.substr(3, 8));
  EXPECT_EQ(std::string(block + 8, 12), user1.substr(12, 12));
  EXPECT_EQ(block[20], 0);
  // Only user 0 has a name and a password by default; every other slot stays all zero.
  for (int s = 1; s < WEB_USERS; s++) {
    EXPECT_EQ(std::string(t.user_name[s], 21), std::string(21, '\0')) << s;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.user_password[s]), 21), std::string(21, '\0')) << s;
  }
  Expect_Default_Rights(t);

  std::vector<uint8_t> file = Read_Bytes(PWD);
  // 1568 bytes: a 16-byte header (date code, format 1, magic word, record size 1552) followed by
  // the 1552-byte table image.
  ASSERT_EQ(file.size(), 1568u);
  EXPECT_EQ(Word(file, 0), 0x20061027u);
  EXPECT_EQ(Word(file, 4), 1u);
  EXPECT_EQ(Word(file, 8), 0x12348765u);
  EXPECT_EQ(Word(file, 12), 1552u);
  EXPECT_EQ(memcmp(file.data() + 16, &t, 1552), 0);
  // The admin salt starts at byte 22 of the table, behind the 21-byte admin name, and equals the
  // salt of the crypt setting.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file.data()) + 16 + 22, 8), "Wz6pLd2h");
  // Table offsets: unit_rights starts at 720, nibble_rights at 1104 and user_timeout at 1488. Each
  // is an array of 4-byte words indexed by user, so +4*15 reaches user 15.
  EXPECT_EQ(Word(file, 16 + 720), 0xFFFFFFFFu);
  EXPECT_EQ(Word(file, 16 + 1104 + 4 * 15), 0xFBFBFBFBu);
  EXPECT_EQ(Word(file, 16 + 1488 + 4 * 15), 1800u);
}

// Door codes and password hashes are readable by nrv_main alone: a save makes
// the file private, whatever mode the old file or a stale temporary file had.
TEST_F(RecordFiles, SavedSecretsArePrivate) {
  // Both savers are checked alike. An old file with mode 0644 and a leftover ".tmp" file with mode
  // 0666 are laid down before each save.
  const struct {
    const char* path;
    void (*save)();
  } cases[] = {{ACC, Save_Access_Codes}, {PWD, Save_Users}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Write_File(c.path, "old", 3);
    ASSERT_EQ(chmod(c.path, 0644), 0);
    const std::string temp = std::string(c.path) + ".tmp";
    Write_File(temp.c_str(), "stale", 5);
    ASSERT_EQ(chmod(temp.c_str(), 0666), 0);
    Capture(c.save);
    struct stat st;
    ASSERT_EQ(stat(c.path, &st), 0);
    // The mask keeps the permission and special bits, so the saved file must be exactly owner
    // read-write.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The file is larger than the three bytes of "old", which shows it was really rewritten.
    EXPECT_GT(st.st_size, 3);
  }
}

TEST_F(RecordFiles, RightsUpgradeTable) {
  struct Case {
    const char* what;
    size_t offset;  // of the word of user 1
    uint32_t before, after;
  };
  // Byte offsets of the three word arrays that the upgrade rewrites. Adding 4*user reaches one
  // user's word.
  const size_t unit = offsetof(UserTable, unit_rights), own = offsetof(UserTable, own_rights),
               page = offsetof(UserTable, nibble_rights);
  // In unit and page words, each byte's low nibble 0, 1 or 4..7 gains bit 3 (0→8, 1→9, 7→F), 2
  // becomes B, and 3 becomes F in a unit word but B in a page word; high nibbles stay. So unit
  // 0x00000302 becomes 0x08080F0B. The own word changes only its lowest nibble (2→B, 3→F), and
  // current words stay as they are.
  const Case cases[] = {
      {"unit word of the old encoding", unit, 0x00000302, 0x08080F0B},
      {"unit nibbles 4..7", unit, 0x07060504, 0x0F0E0D0C},
      {"unit high nibbles kept", unit, 0xA0B1C2D3, 0xA8B9CBDF},
      {"unit word partly current", unit, 0x0000000F, 0x0808080F},
      {"unit word current", unit, 0xFFFFFFFF, 0xFFFFFFFF},
      {"own word: lowest nibble only", own, 0x00000302, 0x0000030B},
      {"own word 3 becomes 7", own, 0xFFFFFFF3, 0xFFFFFFFF},
      {"own word current", own, 0xFFFFFFFB, 0xFFFFFFFB},
      {"page word: 2 becomes 3, 3 stays", page, 0x03020100, 0x0B0B0908},
      {"page word 7", page, 0x00000007, 0x0808080F},
      {"page word current", page, 0xFBFBFBFB, 0xFBFBFBFB},
  };
  // Each case runs for users 0, 9 and 15 on an otherwise default table. The expected table differs
  // only in that one word, so the upgrade must touch nothing else.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int user : {0, 9, 15}) {
      Set_User_Defaults();
      UserTable t = nrv_work.user_table;
      auto* bytes = reinterpret_cast<uint8_t*>(&t);
      memcpy(bytes + c.offset + 4 * user, &c.before, 4);
      UserTable expected = t;
      memcpy(reinterpret_cast<uint8_t*>(&expected) + c.offset + 4 * user, &c.after, 4);
      // The upgrade returns 1 when it changed a word and 0 when the table was already current.
      EXPECT_EQ(Upgrade_User_Rights(&t), c.before != c.after ? 1 : 0) << user;
      EXPECT_EQ(memcmp(&t, &expected, sizeof t), 0) << user;
    }
  }
}

TEST_F(RecordFiles, OldRightsAreUpgradedAndTheFileRewritten) {
  Set_User_Defaults();
  UserTable old = nrv_work.user_table;
  // Two words use the old encoding: user 0's unit word and user 4's page word. By the rules above,
  // the page word 2 becomes 0x0808080B.
  old.unit_rights[0] = 0x00000302;
  old.nibble_rights[4] = 0x00000002;
  // An older date code of format 1 is taken, upgraded and then saved again under the current date
  // code.
  Put_Record(PWD, {0x20050101, 1, 0x12348765, 1552}, &old, sizeof old);
  EXPECT_EQ(Capture(Load_Users), "") << "an older date of this format is taken";
  EXPECT_EQ(Users().unit_rights[0], 0x08080F0Bu);
  EXPECT_EQ(Users().nibble_rights[4], 0x0808080Bu);
  std::vector<uint8_t> file = Read_Bytes(PWD);
  ASSERT_EQ(file.size(), 1568u);
  EXPECT_EQ(Word(file, 0), 0x20061027u);
  EXPECT_EQ(Word(file, 16 + 720), 0x08080F0Bu);
  // User 4's page word lies at 1104 + 4*4 within the table.
  EXPECT_EQ(Word(file, 16 + 1104 + 16), 0x0808080Bu);
}

TEST_F(RecordFiles, CurrentUserTableLoadsAsStoredWithoutWrite) {
  Set_User_Defaults();
  // A current-form value with high bits set, which the upgrade must leave alone.
  nrv_work.user_table.unit_rights[3] = 0x8F8E8D8C;
  UserTable stored = nrv_work.user_table;
  Put_Record(PWD, {0x20061027, 1, 0x12348765, 1552}, &stored, sizeof stored);
  ino_t before = Inode(PWD);
  memset(&nrv_work.user_table, 0, sizeof nrv_work.user_table);
  EXPECT_EQ(Capture(Load_Users), "");
  EXPECT_EQ(memcmp(&stored, &Users(), sizeof stored), 0);
  // A current file loads without being replaced.
  EXPECT_EQ(Inode(PWD), before);
}

// Names may come back from a page or an older program without their NUL;
// salt and hash have none and are kept byte for byte.
TEST_F(RecordFiles, LoadEndsNamesAndKeepsSaltAndHash) {
  // Names are filled to their last byte with no NUL, and salt, hash and password blocks get bytes
  // a text routine would stop at or mangle.
  Set_User_Defaults();
  UserTable stored = nrv_work.user_table;
  memset(stored.admin_name, 'A', sizeof stored.admin_name);
  for (auto& name : stored.user_name) memset(name, 'b', sizeof name);
  for (int i = 0; i < 8; i++) stored.admin_salt[i] = static_cast<char>(0xF0 + i);
  memcpy(stored.admin_hash, "$$$$::::\xff\xfe\x01\x02", 12);
  for (int s = 0; s < WEB_USERS; s++)
    for (int i = 0; i < 20; i++) stored.user_password[s][i] = static_cast<uint8_t>(1 + s * 20 + i);
  Put_Record(PWD, {0x20061027, 1, 0x12348765, 1552}, &stored, sizeof stored);
  EXPECT_EQ(Capture(Load_Users), "");
  const UserTable& t = Users();
  // The loader ends each name inside its 21 bytes, keeping 20 characters, while salt, hash and
  // password blocks come back unchanged.
  EXPECT_EQ(std::string(t.admin_name), std::string(20, 'A'));
  for (int s = 0; s < WEB_USERS; s++) EXPECT_EQ(std::string(t.user_name[s]), std::string(20, 'b')) << s;
  EXPECT_EQ(memcmp(t.admin_salt, stored.admin_salt, 8), 0);
  EXPECT_EQ(memcmp(t.admin_hash, stored.admin_hash, 12), 0);
  EXPECT_EQ(memcmp(t.user_password, stored.user_password, sizeof t.user_password), 0);
}

TEST_F(RecordFiles, UserLoadStatusTable) {
  UserTable stored;
  // Every body here is all 0xFF and must never be taken. The later 0x55 fill of the working table
  // shows any field the fallback left unset.
  memset(&stored, 0xFF, sizeof stored);
  struct Case {
    const char* what;
    RecordFileHeader header;
    size_t body;
    const char* line;
  };
  // Each refusal leaves the default users (admin named, other slots empty, default rights) and a
  // rewritten current file.
  const Case cases[] = {
      {"format 2", {0x20061027, 2, 0x12348765, 1552}, 1552, "'NRV.PWD' Incompatible\n\r"},
      {"newer date", {0x20061028, 1, 0x12348765, 1552}, 1552, "'NRV.PWD' Incompatible\n\r"},
      {"foreign magic", {0x20061027, 1, 0x43219877, 1552}, 1552, "'NRV.PWD' Invalid\n\r"},
      {"short body", {0x20061027, 1, 0x12348765, 1552}, 1000, "'NRV.PWD' read failed\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put_Record(PWD, c.header, &stored, c.body);
    memset(&nrv_work.user_table, 0x55, sizeof nrv_work.user_table);
    EXPECT_EQ(Capture(Load_Users), c.line);
    EXPECT_STREQ(Users().admin_name, "admin");
    EXPECT_STREQ(Users().user_name[1], "") << "no part of a short file is left";
    Expect_Default_Rights(Users());
    std::vector<uint8_t> file = Read_Bytes(PWD);
    ASSERT_EQ(file.size(), 1568u);
    EXPECT_EQ(Word(file, 0), 0x20061027u);
    EXPECT_EQ(Word(file, 4), 1u);
    EXPECT_EQ(memcmp(file.data() + 16, &Users(), 1552), 0);
  }
}

// Mangled and random files: each load either takes the file (then every name
// and code text ends inside its field) or reports it and leaves a whole
// current file behind.
TEST_F(RecordFiles, FuzzedFilesLoadSafely) {
  // The fixed seed makes every run the same, so a failing round number can be reproduced.
  std::mt19937 rng(7);
  Set_Access_Defaults();
  // Clean images of both tables. Each round mangles a fresh copy of one of them under its current
  // header.
  AccessTable acc = nrv_work.access_table;
  Set_User_Defaults();
  UserTable users = nrv_work.user_table;
  const struct {
    const char* path;
    RecordFileHeader header;
    const void* body;
    size_t size;
    void (*load)();
  } files[] = {
      {ACC, {0x20010507, 1, 0x12348765, 88}, &acc, sizeof acc, Load_Access_Codes},
      {PWD, {0x20061027, 1, 0x12348765, 1552}, &users, sizeof users, Load_Users},
  };
  // Even rounds use the access file and odd rounds the user file.
  for (int round = 0; round < 300; round++) {
    const auto& f = files[round % 2];
    std::vector<uint8_t> bytes(sizeof f.header + f.size);
    memcpy(bytes.data(), &f.header, sizeof f.header);
    memcpy(bytes.data() + sizeof f.header, f.body, f.size);
    // Between 1 and 40 random bytes are overwritten in each round.
    int flips = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < flips; i++) {
      // Most flips hit the body; a few the header, so refusals come up too.
      size_t at = rng() % 8 ? sizeof f.header + rng() % f.size : rng() % sizeof f.header;
      bytes[at] = static_cast<uint8_t>(rng());
    }
    // One round in five also cuts the file to a random length shorter than its whole size,
    // possibly zero.
    if (rng() % 5 == 0) bytes.resize(rng() % bytes.size());
    Write_File(f.path, bytes.data(), bytes.size());
    testing::internal::CaptureStdout();
    f.load();
    std::string out = testing::internal::GetCapturedStdout();
    // After any load, every code text and every name ends inside its field, whatever bytes the
    // file held.
    for (const auto& unit : Acc().door)
      for (const AccessDoorCodes& door : unit)
        for (const auto& text : door.code_range) ASSERT_LT(strnlen(text, sizeof text), sizeof text) << round;
    ASSERT_LT(strnlen(Users().admin_name, 21), 21u) << round;
    for (const auto& name : Users().user_name) ASSERT_LT(strnlen(name, 21), 21u) << round;
    std::vector<uint8_t> after = Read_Bytes(f.path);
    // Either way, the file on disk has the full current length: a taken file had to be whole, and
    // a refused one is rewritten.
    ASSERT_EQ(after.size(), sizeof f.header + f.size) << round << out;
    if (out.empty()) {
      // Taken: an older date of the same format and kind is as good.
      ASSERT_LE(Word(after, 0), f.header.Date_Code) << round;
      // The 8 bytes at offset 4 are the format and magic words; the record size is not compared.
      ASSERT_EQ(memcmp(after.data() + 4, &f.header.format, 8), 0) << round;
    } else {
      // A refused file is replaced under exactly the current header.
      ASSERT_EQ(memcmp(after.data(), &f.header, sizeof f.header), 0) << round;
    }
  }
}

// ---- the factory-defaults file ----

bool All_Zero(const void* p, size_t n) {
  // True only when all n bytes are zero. Unset factory items must leave their fields cleared.
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i]) return false;
  return true;
}

TEST_F(RecordFiles, MissingFactoryFileLeavesPasswordsAndCodesUnset) {
  // This case may delete the factory file because SetUp puts it back for the next one.
  ASSERT_EQ(unlink(FACTORY_DEFAULTS_PATH), 0);
  std::string out = Capture(Load_Users);
  // Both the password file and the factory file are reported Missing, and each password item is
  // reported unset.
  EXPECT_NE(out.find("'NRV.PWD' Missing\n\r"), std::string::npos) << out;
  EXPECT_NE(out.find("'/home/hb2/factory.defaults' Missing\n\r"), std::string::npos) << out;
  EXPECT_NE(out.find("Factory default 'admin_password' unset\n\r"), std::string::npos) << out;
  EXPECT_NE(out.find("Factory default 'user1_password' unset\n\r"), std::string::npos) << out;
  const UserTable& t = Users();
  EXPECT_TRUE(All_Zero(t.admin_salt, 8));
  EXPECT_TRUE(All_Zero(t.admin_hash, 12));
  EXPECT_TRUE(All_Zero(t.user_password, sizeof t.user_password));
  EXPECT_STREQ(t.admin_name, "");
  EXPECT_STREQ(t.user_name[0], "");
  Expect_Default_Rights(t);
  std::vector<uint8_t> file = Read_Bytes(PWD);
  ASSERT_EQ(file.size(), 1568u) << "the file is still written";
  EXPECT_EQ(memcmp(file.data() + 16, &t, 1552), 0);

  // The access loader then finds the code range unset as well, and leaves every code and mode
  // zero.
  out = Capture(Load_Access_Codes);
  EXPECT_NE(out.find("Factory default 'door_code_range' unset\n\r"), std::string::npos) << out;
  for (const auto& unit : Acc().door)
    for (const AccessDoorCodes& door : unit) {
      EXPECT_TRUE(All_Zero(door.code_range, sizeof door.code_range));
      EXPECT_TRUE(All_Zero(door.mode, sizeof door.mode));
    }
}

TEST_F(RecordFiles, DamagedFactoryFileLeavesOnlyTheBadItemsUnset) {
  // good_users and good_doors together make a whole factory file. The cases cut and reassemble
  // them so that only one item is bad.
  const std::string good_users =
      "admin_name=admin\nadmin_password=pelvo\npassword_setting=$1$Wz6pLd2h$\n"
      "user1_name=nrv\nuser1_password=tuk\n";
  const std::string good_doors = "door_code_range=5806-5808\ndoor_code_mode=3\n";
  struct Case {
    const char* what;
    std::string text;
    bool admin_set, user1_set, admin_named, doors_set;
    const char* line;
  };
  // An item given twice or given empty is unset. A short or missing password_setting leaves both
  // passwords unset, since both hashes need it. A line with a control character is refused, a
  // malformed door code or mode leaves the doors unset, and a file over FACTORY_FILE_MAX sets
  // nothing.
  const Case cases[] = {
      {"whole", good_users + good_doors, true, true, true, true, nullptr},
      {"empty admin password", "admin_password=\n" + good_users.substr(good_users.find("password_setting")) +
                                   "admin_name=admin\n" + good_doors,
       false, true, true, true, "Factory default 'admin_password' unset"},
      {"admin password twice", good_users + "admin_password=other\n" + good_doors, false, true, true, true,
       "Factory default 'admin_password' unset"},
      {"short salt", "admin_name=admin\nadmin_password=pelvo\npassword_setting=$1$Wz6$\nuser1_name=nrv\n"
                     "user1_password=tuk\n" + good_doors,
       false, false, true, true, "Factory default 'user1_password' unset"},
      {"no setting", "admin_name=admin\nadmin_password=pelvo\nuser1_name=nrv\nuser1_password=tuk\n" + good_doors,
       false, false, true, true, "Factory default 'password_setting' unset"},
      {"control character in a password", "admin_password=pel\tvo\n" + good_users.substr(good_users.find("password_setting")) +
                                               "admin_name=admin\n" + good_doors,
       false, true, true, true, "'/home/hb2/factory.defaults' line 1 refused"},
      {"bad door code", good_users + "door_code_range=58O6-5808\ndoor_code_mode=3\n", true, true, true, false,
       "Factory default 'door_code_range' unset"},
      {"long door code", good_users + "door_code_range=5806-58080\ndoor_code_mode=3\n", true, true, true, false,
       "Factory default 'door_code_range' unset"},
      {"bad door mode", good_users + "door_code_range=5806-5808\ndoor_code_mode=300\n", true, true, true, false,
       "Factory default 'door_code_mode' unset"},
      {"long admin name", "admin_name=" + std::string(21, 'a') + "\n" + good_users.substr(good_users.find("admin_password")) +
                              good_doors,
       true, true, false, true, "Factory default 'admin_name' unset"},
      {"binary", std::string("\x7f" "ELF\x01\x01\x00\x00\n\xff\xfe=\n", 13), false, false, false, false,
       "'/home/hb2/factory.defaults' line 1 refused"},
      {"too large", good_users + good_doors + std::string(FACTORY_FILE_MAX, '#'), false, false, false, false,
       "'/home/hb2/factory.defaults' Invalid"},
  };
  // Expected crypt results of both factory passwords under the factory setting.
  const std::string admin = Crypt("pelvo"), user1 = Crypt("tuk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write_File(FACTORY_DEFAULTS_PATH, c.text.data(), c.text.size());
    testing::internal::CaptureStdout();
    // Both defaulters read the factory file themselves. Their combined output must contain the
    // case's line, or be empty for the whole file.
    Set_User_Defaults();
    Set_Access_Defaults();
    std::string out = testing::internal::GetCapturedStdout();
    if (c.line) {
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
    const UserTable& t = Users();
    if (c.admin_set) {
      EXPECT_EQ(std::string(t.admin_salt, 8) + std::string(t.admin_hash, 12), admin.substr(3, 8) + admin.substr(12, 12));
    } else {
      EXPECT_TRUE(All_Zero(t.admin_salt, 8));
      EXPECT_TRUE(All_Zero(t.admin_hash, 12));
    }
    const char* block = reinterpret_cast<const char*>(t.user_password[0]);
    if (c.user1_set) {
      EXPECT_EQ(std::string(block, 20), user1.substr(3, 8) + user1.substr(12, 12));
    } else {
      EXPECT_TRUE(All_Zero(block, 21));
    }
    EXPECT_STREQ(t.admin_name, c.admin_named ? "admin" : "");
    // One door and code stand for the whole table, whose codes all get the same factory range.
    const AccessDoorCodes& door = Acc().door[2][1];
    EXPECT_STREQ(door.code_range[5], c.doors_set ? "5806-5808" : "");
    EXPECT_EQ(door.mode[5], c.doors_set ? 3 : 0);
    Expect_Default_Rights(t);
  }
}

}  // namespace
