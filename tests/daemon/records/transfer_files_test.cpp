// Transfer files in a private board: the exports' layout, the refusals of an
// import that does not fit the running installation, and round trips.
#include <ctime>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/monitor/unit_defaults.h"
#include "daemon/records/access_files.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/config_file.h"
#include "daemon/records/record_file.h"
#include "daemon/records/transfer_files.h"
#include "tests/daemon/clock/maint_fixture.h"

namespace {

// The upload the configuration import watches; it is deleted once read or refused.
constexpr char CONFIG_UPLOAD[] = "/home/nrv/upload/nrv.cfg";
// Body offsets below are counted past this header.
constexpr size_t H = sizeof(RecordFileHeader);

void Write_Bytes(const char* path, const std::vector<uint8_t>& bytes) {
  // The string is built from the byte range, so zero bytes inside the image are kept.
  Write_Text_File(path, std::string(bytes.begin(), bytes.end()));
}

uint32_t Word_At(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t w;
  // memcpy reads the word at any offset in host byte order; word 0 of an export is its time stamp,
  // 4 its format, 8 its magic and 12 its body length.
  memcpy(&w, bytes.data() + offset, 4);
  return w;
}

// A fresh board: the working copy as the start-up's defaults leave it.
void Factory_Board() {
  // The records are cleared before the defaults, so every case starts from the same zeroed state
  // whatever an earlier case set.
  memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
  memset(nrv_work.unit_status, 0, sizeof nrv_work.unit_status);
  memset(nrv_work.bus_status, 0, sizeof nrv_work.bus_status);
  memset(&nrv_work.general_settings, 0, sizeof nrv_work.general_settings);
  Set_Config_Defaults();
  Set_User_Defaults();
  Set_Combination_Defaults(COMBINATION_GROUP_ALL);
}

// Formats a stamp the way the "taken over" events show it: day.month.year hours:minutes:seconds in
// the local zone.
std::string Local_Time(uint32_t stamp) {
  const time_t t = stamp;
  struct tm local;
  localtime_r(&t, &local);
  char text[32];
  strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}

}  // namespace

// The clock at counts milliseconds: each check copies it to now, and steps of 3000 match the 3 s
// an upload must stay unchanged before it is read.
class TransferBoard : public MaintBoard {
 protected:
  uint32_t at = 0;

  void SetUp() override {
    MaintBoard::SetUp();
    Start_Transfer_Imports();
    // Being static, the list is built in the first SetUp only, so every later case puts back the
    // same kept files.
    static const std::vector<KeptFile> uploads =
        Keep_Files({"/home/nrv/upload/nrv.cfg", "/home/nrv/upload/nrv_quit.cfg", "/home/nrv/upload/nrv.user",
                    "/home/nrv/upload/nrv.cmb", "/home/nrv/upload/web_f.txt", "/home/hb2/web_f.txt"});
    Put_Back_Files(uploads);
    // Unit 0 a unit with sensors and outputs, unit 2 another, 1 and 3 none.
    const uint8_t types[UNIT_COUNT] = {5, 1, 7, 1};
    // With these values unit 2's sensor 59 has type 59 + 2 = 61 and its output 39 has type 39 + 2
    // * 2 = 43, as ExportLayout reads them back.
    for (int u = 0; u < UNIT_COUNT; ++u) {
      nrv_work.unit_config[u].unit_type = types[u];
      nrv_work.unit_status[u].sensor_count = u == 0 ? 3 : (u == 2 ? 60 : 0);
      nrv_work.unit_status[u].output_count = u == 0 ? 2 : (u == 2 ? 40 : 0);
      for (int j = 0; j < UNIT_SENSORS; ++j) nrv_work.unit_config[u].sensor_type[j] = static_cast<uint8_t>(j + u);
      for (int j = 0; j < UNIT_OUTPUTS; ++j) nrv_work.unit_status[u].output_type[j] = static_cast<uint8_t>(j + 2 * u);
      nrv_work.unit_config[u].serial = 1000 + u;
    }
    nrv_work.general_settings.voltage_input_count = 2;
    nrv_work.general_settings.temperature_unit = 0;
  }

  std::vector<uint8_t> Exported() {
    Export_Config_File();
    return Read_Bytes(CONFIG_TRANSFER_EXPORT);
  }

  // Two checks 3 s apart: the upload is seen, then read.
  void Two_Checks() {
    // Each round moves at on by 3000, so a later check in the same case runs 3 s after the second
    // one.
    for (int i = 0; i < 2; ++i) {
      now = at;
      Import_Config_File(0);
      at += 3000;
    }
  }
};

// Header: time stamp within 5 s, format 1, magic 0x07654321, body 14244 bytes. Body: unit u's type
// at H + u, sensor count at H + 4 + u, output count at H + 64 + u, sensor types from H + 104 at 60
// per unit, output types from H + 344 at 40 per unit, the voltage input count at H + 504 and the
// unit records from H + 508.
TEST_F(TransferBoard, ExportLayout) {
  const std::vector<uint8_t> cfg = Exported();
  ASSERT_EQ(cfg.size(), CONFIG_TRANSFER_SIZE);
  EXPECT_NEAR(static_cast<double>(Word_At(cfg, 0)), static_cast<double>(time(nullptr)), 5.0);
  EXPECT_EQ(Word_At(cfg, 4), 1u);
  EXPECT_EQ(Word_At(cfg, 8), 0x07654321u);
  EXPECT_EQ(Word_At(cfg, 12), 14244u);
  EXPECT_EQ(cfg[H + 0], 5);
  EXPECT_EQ(cfg[H + 2], 7);
  EXPECT_EQ(cfg[H + 4], 3);
  EXPECT_EQ(cfg[H + 6], 60);
  EXPECT_EQ(cfg[H + 64], 2);
  EXPECT_EQ(cfg[H + 66], 40);
  EXPECT_EQ(cfg[H + 104 + 2], 2);           // unit 0 sensor 2
  // SetUp gave unit 0's sensor 3 type 3, but the export writes types only up to the unit's sensor
  // count of 3.
  EXPECT_EQ(cfg[H + 104 + 3], 0);           // past unit 0's sensor count
  EXPECT_EQ(cfg[H + 104 + 120 + 59], 61);   // unit 2 sensor 59
  EXPECT_EQ(cfg[H + 344 + 1], 1);           // unit 0 output 1
  EXPECT_EQ(cfg[H + 344 + 2], 0);
  EXPECT_EQ(cfg[H + 344 + 80 + 39], 43);    // unit 2 output 39
  EXPECT_EQ(cfg[H + 504], 2);
  // The unit records follow the topology.
  UnitConfig unit;
  memcpy(&unit, cfg.data() + H + 508, sizeof unit);
  EXPECT_EQ(unit.serial, 1000u);

  Export_User_File();
  const std::vector<uint8_t> user = Read_Bytes(USER_TRANSFER_EXPORT);
  ASSERT_EQ(user.size(), USER_TRANSFER_SIZE);
  EXPECT_EQ(Word_At(user, 4), 1u);
  EXPECT_EQ(Word_At(user, 8), 0x12348765u);
  EXPECT_EQ(Word_At(user, 12), 1552u);
}

// Each case raises one byte by one or cuts the file. The refusal names the field that differs; a
// cut inside the body gives the short-file refusal and then the reader's "read failed", while a
// cut header, magic or format gives only the reader's status word.
TEST_F(TransferBoard, RefusedImportsTakeNothingAndDeleteTheFile) {
  const std::vector<uint8_t> good = Exported();
  const struct {
    const char* what;
    size_t offset;  // byte changed (+1), or cut to this size when cut
    bool cut;
    std::vector<std::string> events;
  } cases[] = {
      {"unit 2 type", H + 2, false, {"nrv.cfg refused: unit type differs"}},
      {"unit 0 sensor count", H + 4, false, {"nrv.cfg refused: sensor count differs"}},
      {"unit 2 output count", H + 66, false, {"nrv.cfg refused: output count differs"}},
      {"unit 0 sensor type", H + 104 + 1, false, {"nrv.cfg refused: sensor type differs"}},
      {"unit 2 output type", H + 344 + 80 + 39, false, {"nrv.cfg refused: output type differs"}},
      {"voltage inputs", H + 504, false, {"nrv.cfg refused: number of voltage inputs differs"}},
      {"1000 bytes short", good.size() - 1000, true, {"nrv.cfg refused: file too short", "nrv.cfg: read failed"}},
      {"topology short", H + 100, true, {"nrv.cfg refused: file too short", "nrv.cfg: read failed"}},
      {"header short", 10, true, {"nrv.cfg: read failed"}},
      {"magic", 8, false, {"nrv.cfg: Invalid"}},
      {"format", 4, false, {"nrv.cfg: Incompatible"}},
  };
  // Not the exported value: a take-over would show.
  nrv_work.general_settings.temperature_unit = 1;
  // Each case starts from the good export, so damage never accumulates.
  for (const auto& c : cases) {
    std::vector<uint8_t> file = good;
    if (c.cut) {
      file.resize(c.offset);
    } else {
      file[c.offset]++;
    }
    Write_Bytes(CONFIG_UPLOAD, file);
    // Only the events this case adds are compared.
    const size_t before = Events().size();
    Two_Checks();
    EXPECT_FALSE(Exists(CONFIG_UPLOAD)) << c.what;
    EXPECT_EQ(nrv_work.general_settings.temperature_unit, 1) << c.what;
    const std::vector<std::string> events = Events();
    EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<long>(before), events.end()), c.events) << c.what;
  }
  // No refused file marks the combinations as changed.
  EXPECT_EQ(Slot(SLOT_DAEMON).combinations_changed, 0);
}

// The exported settings and combination come back, also into the shared segment, while the serial
// 4711 and the change mark set after the export stay as the board had them, and the import marks
// the general settings changed.
TEST_F(TransferBoard, RoundTripTakesEverythingButSerialsAndChangeMarks) {
  nrv_work.general_settings.temperature_unit = 1;
  nrv_work.combinations[3].operator_12 = 1;
  const std::vector<uint8_t> file = Exported();
  nrv_work.general_settings.temperature_unit = 0;
  nrv_work.combinations[3].operator_12 = 0;
  nrv_work.unit_config[0].serial = 4711;
  nrv_work.unit_config[1].changed = 1;
  Write_Bytes(CONFIG_UPLOAD, file);
  now = at;
  Import_Config_File(0);
  EXPECT_TRUE(Exists(CONFIG_UPLOAD));  // seen once: not read yet
  EXPECT_EQ(nrv_work.general_settings.temperature_unit, 0);
  at += 3000;
  now = at;
  Import_Config_File(0);
  EXPECT_FALSE(Exists(CONFIG_UPLOAD));
  EXPECT_EQ(nrv_work.general_settings.temperature_unit, 1);
  EXPECT_EQ(nrv_work.general_settings.changed, 1);
  EXPECT_EQ(nrv_work.combinations[3].operator_12, 1);
  EXPECT_EQ(shared_segment->combinations[3].operator_12, 1);
  EXPECT_EQ(nrv_work.unit_config[0].serial, 4711u);
  EXPECT_EQ(nrv_work.unit_config[1].changed, 1);
  EXPECT_EQ(nrv_work.unit_config[2].serial, 1002u);
  EXPECT_EQ(Slot(SLOT_DAEMON).combinations_changed, 1);
  EXPECT_EQ(Last_Event(), "nrv.cfg of " + Local_Time(Word_At(file, 0)) + " taken over");
}

// After a start the units bring their counts with their first reports, not
// with a save: the offered file follows them, so it is taken back once a
// unit has reported. Without a change the export is not written again.
TEST_F(TransferBoard, TheExportFollowsTheUnitsFirstReports) {
  // The reported counts are saved, zeroed for an export as at start-up and put back, so the export
  // holds zero counts while the board holds the reported ones.
  UnitStatus reported[UNIT_COUNT];
  memcpy(reported, nrv_work.unit_status, sizeof reported);
  for (UnitStatus& st : nrv_work.unit_status) st.sensor_count = st.output_count = 0;
  Export_Config_File();  // as at start-up
  memcpy(nrv_work.unit_status, reported, sizeof reported);
  now = at;
  // A check with nothing uploaded still rewrites the export, since the counts it holds differ from
  // the board's.
  Import_Config_File(0);  // a periodic check with nothing uploaded
  at += 3000;
  const std::vector<uint8_t> offered = Read_Bytes(CONFIG_TRANSFER_EXPORT);
  ASSERT_EQ(offered.size(), CONFIG_TRANSFER_SIZE);
  EXPECT_EQ(offered[H + 4], 3) << "unit 0's sensor count";
  EXPECT_EQ(offered[H + 66], 40) << "unit 2's output count";
  // Emptying the export shows any rewrite: a check without a change must leave it empty.
  Write_Bytes(CONFIG_TRANSFER_EXPORT, {});
  now = at;
  Import_Config_File(0);
  at += 3000;
  EXPECT_TRUE(Read_Bytes(CONFIG_TRANSFER_EXPORT).empty()) << "written again without a change";
  // The rewritten export matches the board's topology and is taken back.
  Write_Bytes(CONFIG_UPLOAD, offered);
  Two_Checks();
  EXPECT_FALSE(Exists(CONFIG_UPLOAD));
  EXPECT_EQ(Last_Event(), "nrv.cfg of " + Local_Time(Word_At(offered, 0)) + " taken over");
}

TEST_F(TransferBoard, AGrowingUploadIsReadOnlyOnceItStoppedChanging) {
  const std::vector<uint8_t> file = Exported();
  nrv_work.general_settings.temperature_unit = 1;
  // First 20000 bytes, then the whole file: the size differs between the two checks, so the second
  // one neither reads nor refuses it.
  Write_Bytes(CONFIG_UPLOAD, std::vector<uint8_t>(file.begin(), file.begin() + 20000));
  now = at;
  Import_Config_File(0);
  at += 3000;
  Write_Bytes(CONFIG_UPLOAD, file);  // the rest arrived
  now = at;
  Import_Config_File(0);
  EXPECT_TRUE(Exists(CONFIG_UPLOAD));
  EXPECT_TRUE(Events().empty()) << Last_Event();
  at += 1000;
  now = at;
  Import_Config_File(0);  // within 3 s of the last check: nothing
  EXPECT_TRUE(Exists(CONFIG_UPLOAD));
  at += 2000;
  now = at;
  Import_Config_File(0);
  EXPECT_FALSE(Exists(CONFIG_UPLOAD));
  // Read 3 s after the check that saw the whole file, and taken: the exported temperature unit 0
  // replaces 1.
  EXPECT_EQ(nrv_work.general_settings.temperature_unit, 0);
}

// After an unarmed check at 0 and arming, the check at 3000 notes the file, 4999 is too early, and
// at 5000 the unchanged file is taken, the arming cleared and the upload deleted.
TEST_F(TransferBoard, QuitImportRunsFiveSecondsAfterArmingWhenTheFileStayedTheSame) {
  const std::vector<uint8_t> file = Exported();
  nrv_work.general_settings.temperature_unit = 1;
  Write_Bytes("/home/nrv/upload/nrv_quit.cfg", file);
  now = 0;
  Import_Config_File(0);
  quit_import_armed = 1;
  now = 3000;
  Import_Config_File(0);  // armed: the file as it is now
  EXPECT_TRUE(Exists("/home/nrv/upload/nrv_quit.cfg"));
  EXPECT_EQ(quit_import_armed, 1);
  now = 4999;
  Import_Config_File(0);  // 4999 ms after the last unarmed check: not yet
  EXPECT_TRUE(Exists("/home/nrv/upload/nrv_quit.cfg"));
  now = 5000;
  Import_Config_File(0);
  EXPECT_EQ(quit_import_armed, 0);
  EXPECT_FALSE(Exists("/home/nrv/upload/nrv_quit.cfg"));
  EXPECT_EQ(nrv_work.general_settings.temperature_unit, 0);
  EXPECT_EQ(Last_Event(), "nrv_quit.cfg of " + Local_Time(Word_At(file, 0)) + " taken over");
}

// A user table with name 3 set is exported and the name cleared; the upload with its magic raised
// by one is refused as Invalid without a change mark, and the untouched upload restores the name
// in both the working copy and the shared segment.
TEST_F(TransferBoard, UserFileRoundTripAndRefusal) {
  Factory_Board();
  Put(nrv_work.user_table.user_name[3], "operator");
  Export_User_File();
  const std::vector<uint8_t> file = Read_Bytes(USER_TRANSFER_EXPORT);
  Put(nrv_work.user_table.user_name[3], "");
  std::vector<uint8_t> bad = file;
  bad[8]++;
  Write_Bytes("/home/nrv/upload/nrv.user", bad);
  // at moves on after each check, in the loop's increment.
  for (int i = 0; i < 2; ++i, at += 3000) {
    now = at;
    Import_User_File();
  }
  EXPECT_FALSE(Exists("/home/nrv/upload/nrv.user"));
  EXPECT_EQ(Last_Event(), "nrv.user: Invalid");
  EXPECT_EQ(Slot(SLOT_DAEMON).users_changed, 0);
  Write_Bytes("/home/nrv/upload/nrv.user", file);
  for (int i = 0; i < 2; ++i, at += 3000) {
    now = at;
    Import_User_File();
  }
  EXPECT_STREQ(nrv_work.user_table.user_name[3], "operator");
  EXPECT_STREQ(shared_segment->user_table.user_name[3], "operator");
  EXPECT_EQ(Slot(SLOT_DAEMON).users_changed, 1);
  EXPECT_EQ(Last_Event(), "nrv.user of " + Local_Time(Word_At(file, 0)) + " taken over");
}

// An upload carrying the old layout's date is Incompatible and changes nothing; one of the current
// layout is taken and written to NRV.CMB at the same 5056 bytes.
TEST_F(TransferBoard, CombinationFileOfTheCurrentLayoutOnly) {
  nrv_work.combinations[5].operator_12 = 1;
  Save_Combinations();
  const std::vector<uint8_t> file = Read_Bytes(COMBINATION_FILE_COPY);
  ASSERT_EQ(file.size(), 5056u);
  nrv_work.combinations[5].operator_12 = 0;
  std::vector<uint8_t> old = file;
  const uint32_t old_date = COMBINATION_FILE_OLD_DATE;
  // Word 0 is the header's date field; only it differs from the current file.
  memcpy(old.data(), &old_date, 4);
  uint32_t check_at = 3000;  // the first check of nrv.cmb waits its period
  Write_Bytes("/home/nrv/upload/nrv.cmb", old);
  for (int i = 0; i < 2; ++i, check_at += 3000) {
    now = check_at;
    Import_Combination_File();
  }
  EXPECT_FALSE(Exists("/home/nrv/upload/nrv.cmb"));
  EXPECT_EQ(Last_Event(), "nrv.cmb: Incompatible");
  EXPECT_EQ(nrv_work.combinations[5].operator_12, 0);
  Write_Bytes("/home/nrv/upload/nrv.cmb", file);
  for (int i = 0; i < 2; ++i, check_at += 3000) {
    now = check_at;
    Import_Combination_File();
  }
  EXPECT_EQ(Last_Event(), Get_Text(TEXT_EV_COMBINATIONS_TAKEN));
  EXPECT_EQ(nrv_work.combinations[5].operator_12, 1);
  EXPECT_EQ(Read_Bytes("/home/hb2/NRV.CMB").size(), 5056u);
}

// Each bad upload (marker changed, the first 100 bytes only, a four-byte file) is deleted without
// touching the live web_f.txt; only a file that passes the check replaces it.
TEST_F(TransferBoard, LanguageFileTakenOnlyWhenValid) {
  // Another valid language file than the board's second one.
  const std::string good = Read_File("/home/hb2/web_e.txt");
  const std::string live = Read_File("/home/hb2/web_f.txt");
  ASSERT_NE(good, live);
  ASSERT_GT(good.size(), 8u);
  std::string wrong_marker = good;
  wrong_marker[0] = 'x';
  std::string broken = good.substr(0, 100);
  for (const std::string& bad : {wrong_marker, broken, std::string("wtlo")}) {
    Write_Text_File("/home/nrv/upload/web_f.txt", bad);
    for (int i = 0; i < 2; ++i, at += 3000) {
      now = at;
      Import_Text_File();
    }
    EXPECT_FALSE(Exists("/home/nrv/upload/web_f.txt"));
    EXPECT_EQ(Read_File("/home/hb2/web_f.txt"), live);
    EXPECT_EQ(Last_Event(), Get_Text(TEXT_EV_TEXTS_REFUSED));
  }
  Write_Text_File("/home/nrv/upload/web_f.txt", good);
  for (int i = 0; i < 2; ++i, at += 3000) {
    now = at;
    Import_Text_File();
  }
  EXPECT_FALSE(Exists("/home/nrv/upload/web_f.txt"));
  EXPECT_EQ(Read_File("/home/hb2/web_f.txt"), good);
  EXPECT_EQ(Last_Event(), Get_Text(TEXT_EV_TEXTS_TAKEN));
}

namespace {

// Bytes that a damaged upload carries: from a fixed seed, so every run sees
// the same file.
void Scramble(std::vector<uint8_t>& file, size_t offset, size_t count, uint32_t seed) {
  for (size_t i = 0; i < count; ++i) {
    // Each step multiplies and adds with 32-bit wrap-around, and the byte is bits 16 to 23 of the
    // new state, so one seed always gives the same run of bytes.
    seed = seed * 1103515245u + 12345u;
    file[offset + i] = static_cast<uint8_t>(seed >> 16);
  }
}

// Puts bytes at offset; past the end they are appended.
void Put_Bytes(std::vector<uint8_t>& file, size_t offset, const std::string& bytes) {
  // An offset at the end, such as file.size(), appends the bytes; the file grows as far as they
  // reach.
  if (offset + bytes.size() > file.size()) file.resize(offset + bytes.size());
  memcpy(file.data() + offset, bytes.data(), bytes.size());
}

// The value's bytes in host order, the same order Word_At reads a word in.
std::string Word(int32_t x) { return std::string(reinterpret_cast<const char*>(&x), sizeof x); }
std::string Half(uint16_t x) { return std::string(reinterpret_cast<const char*>(&x), sizeof x); }
std::string Zeros(size_t n) { return std::string(n, '\0'); }

}  // namespace

// One table of the import cases, each on the untouched factory export of its
// file: a damaged file is refused whole and the event names the first field
// refused; a value the system itself may store (a page, the defaults, a
// unit's report, a record of an older unit) is taken.
TEST_F(TransferBoard, DamagedRecordsRefuseTheWholeFile) {
  // The goods are the factory exports of all three files, so every case damages what a fresh board
  // writes.
  Factory_Board();
  const std::vector<uint8_t> cfg = Exported();
  Export_User_File();
  const std::vector<uint8_t> user = Read_Bytes(USER_TRANSFER_EXPORT);
  Save_Combinations();
  const std::vector<uint8_t> cmb = Read_Bytes(COMBINATION_FILE_COPY);
  ASSERT_EQ(cmb.size(), 5056u);
  // The administrator's and first user's names, for the duplicate-name cases; the defaults must
  // set both.
  const std::string admin = nrv_work.user_table.admin_name;
  const std::string user1 = nrv_work.user_table.user_name[0];
  ASSERT_FALSE(admin.empty());
  ASSERT_FALSE(user1.empty());

  // The unit records follow the header and topology, the general settings follow the UNIT_COUNT
  // unit records, and the config file's combinations follow the settings; in nrv.cmb the shutdown
  // servers follow 160 combinations and 4 logic entries. unit1 and unit3 are the second and fourth
  // records, named unit 2 and unit 4 in the events.
  constexpr size_t UNITS = H + sizeof(TransferTopology);
  constexpr size_t SETTINGS = UNITS + UNIT_COUNT * sizeof(UnitConfig);
  constexpr size_t CFG_COMBINATIONS = SETTINGS + sizeof(GeneralSettings);
  constexpr size_t CMB_SERVERS = H + 160 * sizeof(Combination) + 4 * sizeof(LogicEntry);
  constexpr size_t unit1 = UNITS + sizeof(UnitConfig);  // the second unit
  constexpr size_t unit3 = UNITS + 3 * sizeof(UnitConfig);
  constexpr size_t TABLE = H;
  enum Kind { CFG, USER, CMB };
  const char* const uploads[] = {CONFIG_UPLOAD, "/home/nrv/upload/nrv.user", "/home/nrv/upload/nrv.cmb"};
  const char* const names[] = {"nrv.cfg", "nrv.user", "nrv.cmb"};
  const std::vector<uint8_t>* const goods[] = {&cfg, &user, &cmb};
  const std::string TAKEN = "";
  // Events count from 1: user_name[4] is user name 5, combination index 16 is combination 17,
  // server index 13 is server 14.
  const struct Case {
    Kind kind;
    const char* what;
    size_t offset;
    std::string bytes;   // put at offset; empty: 100 or 300 scrambled bytes
    std::string event;   // "": taken; "*": any refusal of this file
    bool (*holds)();     // what a taken file left, when the case has more to show
  } cases[] = {
      {USER, "100 bytes after the header", TABLE, "", "*", nullptr},
      {USER, "18 bytes appended", user.size(), std::string(18, 'x'), "nrv.user refused: file too long", nullptr},
      {USER, "the body all zero", TABLE, Zeros(sizeof(UserTable)), "nrv.user refused: administrator name damaged",
       nullptr},
      {USER, "the administrator's name zeroed", TABLE + offsetof(UserTable, admin_name), Zeros(21),
       "nrv.user refused: administrator name damaged", nullptr},
      {USER, "the administrator's password zeroed", TABLE + offsetof(UserTable, admin_salt), Zeros(20),
       "nrv.user refused: administrator password damaged", nullptr},
      {USER, "control character in the administrator's name", TABLE + offsetof(UserTable, admin_name) + 2, "\x01",
       "nrv.user refused: administrator name damaged", nullptr},
      {USER, "a name without its end", TABLE + offsetof(UserTable, user_name[4]), std::string(21, 'a'),
       "nrv.user refused: user name 5 damaged", nullptr},
      {USER, "'$' in a salt", TABLE + offsetof(UserTable, user_password[2]) + 3, "$",
       "nrv.user refused: user password 3 damaged", nullptr},
      {USER, "half a hash", TABLE + offsetof(UserTable, admin_hash) + 6, Zeros(6),
       "nrv.user refused: administrator password damaged", nullptr},
      {USER, "a user named as the administrator", TABLE + offsetof(UserTable, user_name[4]), admin + '\0',
       "nrv.user refused: user name 5 same as administrator name", nullptr},
      {USER, "two users of one name", TABLE + offsetof(UserTable, user_name[6]), user1 + '\0',
       "nrv.user refused: user name 7 same as user name 1", nullptr},
      {USER, "a new user", TABLE + offsetof(UserTable, user_name[2]), "operator", TAKEN,
       [] { return std::string(nrv_work.user_table.user_name[2]) == "operator"; }},
      {USER, "a password set", TABLE + offsetof(UserTable, user_password[2]), "abcdefgh./0123456789", TAKEN,
       nullptr},
      {USER, "time-out -5: never", TABLE + offsetof(UserTable, admin_timeout), Word(-5), TAKEN,
       [] { return nrv_work.user_table.admin_timeout == -5; }},
      {USER, "time-out 0: never", TABLE + offsetof(UserTable, user_timeout[2]), Word(0), TAKEN, nullptr},
      {USER, "time-out 2^31-1", TABLE + offsetof(UserTable, user_timeout[3]), Word(INT32_MAX), TAKEN, nullptr},
      {USER, "view options all clear", TABLE + offsetof(UserTable, view_options[5]), Word(0), TAKEN, nullptr},
      {USER, "rights of an older unit", TABLE + offsetof(UserTable, unit_rights[1]), Word(0x00000302), TAKEN,
       [] { return nrv_work.user_table.unit_rights[1] == 0x08080F0Bu; }},

      {CMB, "300 bytes", H + 400, "", "*", nullptr},
      {CMB, "18 bytes appended", cmb.size(), std::string(18, 'x'), "nrv.cmb refused: file too long", nullptr},
      {CMB, "condition unit 5", H + 16 * sizeof(Combination) + offsetof(Combination, condition2), "\x05",
       "nrv.cmb refused: combination 17, condition 2 damaged", nullptr},
      {CMB, "message state 24", H + 4 * sizeof(Combination) + offsetof(Combination, condition1) + 2, "\x98",
       "nrv.cmb refused: combination 5, condition 1 damaged", nullptr},
      {CMB, "operator 2", H + 159 * sizeof(Combination) + offsetof(Combination, operator_34), "\x02",
       "nrv.cmb refused: combination 160, operator 2 damaged", nullptr},
      {CMB, "logic result 3", H + 160 * sizeof(Combination) + sizeof(LogicEntry) + 15, "\x03",
       "nrv.cmb refused: logic entry 2, result damaged", nullptr},
      {CMB, "server address", CMB_SERVERS + 13 * sizeof(ShutdownServer) + 21, "10.1.2.300",
       "nrv.cmb refused: shutdown server 14, address damaged", nullptr},
      {CMB, "server name", CMB_SERVERS + 39 * sizeof(ShutdownServer), "a<",
       "nrv.cmb refused: shutdown server 40, name damaged", nullptr},
      {CMB, "server port 10000", CMB_SERVERS + offsetof(ShutdownServer, port), Half(10000),
       "nrv.cmb refused: shutdown server 1, port damaged", nullptr},
      {CMB, "server delay 65535", CMB_SERVERS + 39 * sizeof(ShutdownServer) + offsetof(ShutdownServer, delay),
       Half(65535), "nrv.cmb refused: shutdown server 40, delay damaged", nullptr},
      {CMB, "a negated condition and a schedule", H + 4 * sizeof(Combination),
       std::string("\x02\x07\x85\0\0\x04\0\x0a\x03\x04", 10), TAKEN,
       [] { return nrv_work.combinations[4].condition3.unit == 10; }},
      {CMB, "a server switched on", CMB_SERVERS + 13 * sizeof(ShutdownServer) + 21,
       std::string("10.1.2.3", 8) + Zeros(9) + Half(9999) + "\x01", TAKEN,
       [] { return nrv_work.shutdown_servers[1][3].enabled == 1; }},

      {CFG, "300 bytes in the unit records", unit1 + offsetof(UnitConfig, sensor_name), "", "*", nullptr},
      {CFG, "18 bytes appended", cfg.size(), std::string(18, 'x'), "nrv.cfg refused: file too long", nullptr},
      {CFG, "a unit type against its topology", UNITS + offsetof(UnitConfig, unit_type), "\x06",
       "nrv.cfg refused: unit 1, unit type damaged", nullptr},
      {CFG, "sensor name", unit1 + offsetof(UnitConfig, sensor_name) + 12 * CONFIG_TEXT_SIZE, "a\x7f",
       "nrv.cfg refused: unit 2, sensor name 13 damaged", nullptr},
      {CFG, "broken UTF-8", UNITS + offsetof(UnitConfig, message_text), "ab\x85",
       "nrv.cfg refused: unit 1, message text 1 damaged", nullptr},
      {CFG, "high limit 2^31-1", UNITS + offsetof(UnitConfig, high_limit), Word(INT32_MAX),
       "nrv.cfg refused: unit 1, high limit 1 damaged", nullptr},
      {CFG, "low limit past the scale", unit3 + offsetof(UnitConfig, low_limit) + 4 * 59, Word(-1000001),
       "nrv.cfg refused: unit 4, low limit 60 damaged", nullptr},
      {CFG, "sensor setting 1001", unit1 + offsetof(UnitConfig, sensor_setting) + 4 * 2, Word(1001),
       "nrv.cfg refused: unit 2, sensor setting 3 damaged", nullptr},
      {CFG, "scale end", UNITS + offsetof(UnitConfig, scale_high) + 4 * 9, Word(100001),
       "nrv.cfg refused: unit 1, scale high 10 damaged", nullptr},
      {CFG, "offset", unit1 + offsetof(UnitConfig, offset) + 4 * 3, Word(-20001),
       "nrv.cfg refused: unit 2, offset 4 damaged", nullptr},
      {CFG, "hysteresis 11", UNITS + offsetof(UnitConfig, hysteresis) + 5, "\x0b",
       "nrv.cfg refused: unit 1, hysteresis 6 damaged", nullptr},
      {CFG, "output switch 3", UNITS + offsetof(UnitConfig, output_switch), Word(3),
       "nrv.cfg refused: unit 1, output switch 1 damaged", nullptr},
      {CFG, "output time -1", unit1 + offsetof(UnitConfig, output_time) + 4 * 39, Word(-1),
       "nrv.cfg refused: unit 2, output time 40 damaged", nullptr},
      {CFG, "output mode 256", UNITS + offsetof(UnitConfig, output_mode) + 4, Word(256),
       "nrv.cfg refused: unit 1, output mode 2 damaged", nullptr},
      {CFG, "output link 100", UNITS + offsetof(UnitConfig, output_link), Word(100),
       "nrv.cfg refused: unit 1, output link 1 damaged", nullptr},
      {CFG, "message count", unit3 + offsetof(UnitConfig, message_count), "\x3d",
       "nrv.cfg refused: unit 4, message count damaged", nullptr},
      {CFG, "relay flag 2", UNITS + offsetof(UnitConfig, relay_flag) + 59, "\x02",
       "nrv.cfg refused: unit 1, relay flag 60 damaged", nullptr},
      {CFG, "delay", unit1 + offsetof(UnitConfig, delay) + 4 * 7, Word(1000),
       "nrv.cfg refused: unit 2, delay 8 damaged", nullptr},
      {CFG, "supply monitoring 3", SETTINGS + offsetof(GeneralSettings, supply_monitoring) + 1, "\x03",
       "nrv.cfg refused: general settings, supply monitoring 2 damaged", nullptr},
      {CFG, "supply trap switch 2", SETTINGS + offsetof(GeneralSettings, supply_switches) + 3, "\x02",
       "nrv.cfg refused: general settings, supply trap switch 4 damaged", nullptr},
      {CFG, "voltage word", SETTINGS + offsetof(GeneralSettings, voltage_word_b) + 4 * 5, Word(256),
       "nrv.cfg refused: general settings, second voltage word 6 damaged", nullptr},
      {CFG, "schedule day 10", SETTINGS + offsetof(GeneralSettings, schedule_day) + 7, "\x0a",
       "nrv.cfg refused: general settings, schedule day 8 damaged", nullptr},
      {CFG, "schedule text", SETTINGS + offsetof(GeneralSettings, schedule_end) + 6 * 5, "00:00!",
       "nrv.cfg refused: general settings, schedule end 6 damaged", nullptr},
      {CFG, "schedule switch 2", SETTINGS + offsetof(GeneralSettings, schedule_switch), "\x02",
       "nrv.cfg refused: general settings, schedule switch 1 damaged", nullptr},
      {CFG, "ping target", SETTINGS + offsetof(GeneralSettings, ping_target), "\x05",
       "nrv.cfg refused: general settings, ping target damaged", nullptr},
      {CFG, "combination", CFG_COMBINATIONS + 2 * sizeof(Combination) + 15, "\x07",
       "nrv.cfg refused: combination 3, result damaged", nullptr},
      // Texts as the defaults and the pages leave them: a German default name
      // (UTF-8), a Latin-1 letter of an older page, the allowed punctuation.
      {CFG, "names as the defaults and pages leave them", UNITS + offsetof(UnitConfig, sensor_name),
       std::string("T\xc3\xbcrkontakt\0", 12) + Zeros(9) + "K\xfchl 1", TAKEN,
       [] { return std::string(nrv_work.unit_config[0].sensor_name[0]) == "T\xc3\xbcrkontakt"; }},
      {CFG, "punctuation", UNITS + offsetof(UnitConfig, message_text) + 2 * CONFIG_TEXT_SIZE, "Door (east) #2: 5%",
       TAKEN, nullptr},
      {CFG, "limits in tenths of the widest scale", unit1 + offsetof(UnitConfig, high_limit), Word(1000000),
       TAKEN, nullptr},
      {CFG, "a low limit below zero", unit1 + offsetof(UnitConfig, low_limit), Word(-1000000), TAKEN, nullptr},
      {CFG, "an offset of a tenth of the widest scale", UNITS + offsetof(UnitConfig, offset), Word(20000), TAKEN,
       nullptr},
      {CFG, "the unit's own bytes", UNITS + offsetof(UnitConfig, version), "\xff", TAKEN, nullptr},
      {CFG, "module mask", unit3 + offsetof(UnitConfig, module_mask), "\xff", TAKEN, nullptr},
      {CFG, "schedule action 255", SETTINGS + offsetof(GeneralSettings, schedule_action) + 7, "\xff", TAKEN, nullptr},
      {CFG, "hysteresis 10", UNITS + offsetof(UnitConfig, hysteresis), "\x0a", TAKEN, nullptr},
  };
  // Each scrambled case takes the next seed, so they differ from each other yet repeat on every
  // run.
  uint32_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = *goods[c.kind];
    if (c.bytes.empty()) {
      // 100 bytes for the user file and 300 for the others; such a case expects only some refusal
      // of its file.
      Scramble(file, c.offset, c.kind == USER ? 100 : 300, seed++);
    } else {
      Put_Bytes(file, c.offset, c.bytes);
    }
    Write_Bytes(uploads[c.kind], file);
    // Not the factory values: a take-over shows.
    nrv_work.general_settings.temperature_unit = 1;
    Put(nrv_work.user_table.user_name[2], "marker");
    nrv_work.combinations[4].output_action = 1;
    Slot(SLOT_DAEMON).users_changed = 0;
    Slot(SLOT_DAEMON).combinations_changed = 0;
    testing::internal::CaptureStdout();
    // Every round runs all three imports, so only the uploaded file acts; two rounds 3 s apart see
    // the upload and then read it.
    for (int i = 0; i < 2; ++i, at += 3000) {
      now = at;
      Import_Config_File(0);
      Import_User_File();
      Import_Combination_File();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Exists(uploads[c.kind]));
    const std::string name = names[c.kind];
    const std::string last = Last_Event();
    // A take-over event starts with the file's name and a space and contains "taken over"; a
    // refusal starts with the name and " refused: ".
    const bool taken = last.rfind(name + " ", 0) == 0 && last.find("taken over") != std::string::npos;
    if (c.event == TAKEN) {
      EXPECT_TRUE(taken) << last;
      // A taken file changes only its own areas: the temperature unit only for nrv.cfg, user name
      // 2 only for nrv.user, combination 4 for nrv.cfg and nrv.cmb.
      EXPECT_EQ(nrv_work.general_settings.temperature_unit, c.kind == CFG ? 0 : 1);
      EXPECT_EQ(std::string(nrv_work.user_table.user_name[2]) == "marker", c.kind != USER);
      EXPECT_EQ(nrv_work.combinations[4].output_action == 1, c.kind == USER);
      if (c.holds) {
        EXPECT_TRUE(c.holds());
      }
      continue;
    }
    if (c.event == "*") {
      EXPECT_EQ(last.rfind(name + " refused: ", 0), 0u) << last;
    } else {
      EXPECT_EQ(last, c.event);
    }
    // A refusal also prints the file's quoted name on the console.
    EXPECT_NE(out.find("'" + name + "' "), std::string::npos) << out;
    // Nothing is taken from a refused file, and no change mark is set.
    EXPECT_EQ(nrv_work.general_settings.temperature_unit, 1);
    EXPECT_STREQ(nrv_work.user_table.user_name[2], "marker");
    EXPECT_EQ(nrv_work.combinations[4].output_action, 1);
    EXPECT_EQ(Slot(SLOT_DAEMON).users_changed, 0);
    EXPECT_EQ(Slot(SLOT_DAEMON).combinations_changed, 0);
  }

  // Undamaged, each is taken.
  for (Kind kind : {CFG, USER, CMB}) {
    // Each good file is taken in turn; after all three, every marker is back at its factory value.
    Write_Bytes(uploads[kind], *goods[kind]);
    for (int i = 0; i < 2; ++i, at += 3000) {
      now = at;
      Import_Config_File(0);
      Import_User_File();
      Import_Combination_File();
    }
    EXPECT_FALSE(Exists(uploads[kind]));
    EXPECT_EQ(Last_Event().find("refused"), std::string::npos) << Last_Event();
  }
  EXPECT_STREQ(nrv_work.user_table.user_name[2], "");
  EXPECT_EQ(nrv_work.combinations[4].output_action, 0);
  EXPECT_EQ(nrv_work.general_settings.temperature_unit, 0);
}

// The configuration that the unit defaults give every unit kind, with every
// sensor and output type in its slots, is exported and taken back: the
// record checks refuse damage, never what the system itself wrote. A sensor
// type that differs from the file's own topology is refused.
TEST_F(TransferBoard, EveryUnitKindsOwnExportIsTaken) {
  // Five rounds of four unit kinds, one kind per unit.
  const uint8_t kinds[][UNIT_COUNT] = {{2, 3, 4, 5}, {6, 7, 8, 9}, {10, 11, 12, 13}, {15, 17, 18, 19}, {20, 21, 22, 23}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(std::to_string(kind[0]) + ".." + std::to_string(kind[3]));
    Factory_Board();
    for (int u = 0; u < UNIT_COUNT; ++u) {
      BusStatus& bus = nrv_work.bus_status[u];
      bus.unit_type = kind[u];
      bus.value_count = UNIT_SENSORS;
      bus.output_count = UNIT_OUTPUTS;
      bus.module_mask = 0x0F;
      // Sensor types run on across the units and wrap below 128, output types below 64, so the
      // slots hold many different types.
      for (int i = 0; i < UNIT_SENSORS; ++i) bus.sensor_type[i] = static_cast<uint8_t>((i + UNIT_SENSORS * u) % 128);
      for (int j = 0; j < UNIT_OUTPUTS; ++j) bus.output_type[j] = static_cast<uint8_t>((j + UNIT_OUTPUTS * u) % 64);
      nrv_work.unit_status[u].unit_state = UNIT_STATE_CHANGED;
      Set_Unit_Defaults(static_cast<uint8_t>(u));
    }
    const std::vector<uint8_t> file = Exported();
    Write_Bytes(CONFIG_UPLOAD, file);
    Two_Checks();
    // The export of the defaults is taken back whole.
    EXPECT_EQ(Last_Event(), "nrv.cfg of " + Local_Time(Word_At(file, 0)) + " taken over");
  }
  std::vector<uint8_t> file = Exported();
  constexpr size_t UNITS = H + sizeof(TransferTopology);
  // Flipping the low bit of byte 59 in the third record's sensor types makes it differ from the
  // file's own topology; the event names unit 3 and sensor type 60.
  file[UNITS + 2 * sizeof(UnitConfig) + offsetof(UnitConfig, sensor_type) + 59] ^= 1;
  Write_Bytes(CONFIG_UPLOAD, file);
  Two_Checks();
  EXPECT_EQ(Last_Event(), "nrv.cfg refused: unit 3, sensor type 60 damaged");
}
