// The imports of the transfer files that users put into the upload folder.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "common/shm.h"
#include "common/shm_copy.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/records/access_files.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/config_file.h"
#include "daemon/base/file_ops.h"
#include "daemon/records/language.h"
#include "daemon/records/record_checks.h"
#include "daemon/records/record_file.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/records/transfer_files.h"
#include "daemon/base/upload_sighting.h"
#include "daemon/records/event_log.h"

namespace {

constexpr uint32_t IMPORT_INTERVAL_MS = 2999;
constexpr uint32_t QUIT_IMPORT_DELAY_MS = 4999;
constexpr char TEXT_UPLOAD[] = "/home/nrv/upload/web_f.txt";
constexpr char TEXT_TARGET[] = "/home/hb2/web_f.txt";
constexpr mode_t TEXT_MODE = 0644;

// The check rhythm and sighting of one upload.
struct UploadCheck {
  const char* name;
  uint8_t first_waits;  // the first check waits its interval too
  uint8_t checked;      // 0: the next check runs at once
  uint32_t stamp;
  UploadSighting sighting;
};

UploadCheck config_check{"nrv.cfg", 0, 0, 0, {}};
UploadCheck quit_check{"nrv_quit.cfg", 1, 1, 0, {}};
UploadCheck user_check{"nrv.user", 0, 0, 0, {}};
UploadCheck combination_check{"nrv.cmb", 1, 1, 0, {}};
UploadCheck text_check{"web_f.txt", 0, 0, 0, {}};
UploadCheck* const upload_checks[] = {&config_check, &quit_check, &user_check, &combination_check, &text_check};

uint8_t quit_seen;  // the delayed import took its first sighting
uint32_t quit_stamp;

// Scratch copies: nothing is taken over from a file that is not complete.
struct ConfigBody {
  UnitConfig unit_config[UNIT_COUNT];
  GeneralSettings general_settings;
  Combination combinations[160];
  LogicEntry combination_logic[4];
  ShutdownServer shutdown_servers[4][10];
};
ConfigBody body;
UserTable users;
uint8_t text_image[TEXT_FILE_SIZE + 1];

void Upload_Path(const UploadCheck& check, char* path, size_t room) {
  snprintf(path, room, "%s/%s", UPLOAD_FOLDER_PATH, check.name);
}

// 1 when the check is due and the upload was seen unchanged by the check
// before: it is read now.
int Upload_Ready(UploadCheck& check) {
  if (check.checked && now - check.stamp <= IMPORT_INTERVAL_MS) return 0;
  check.checked = 1;
  check.stamp = now;
  char path[64];
  Upload_Path(check, path, sizeof path);
  return Check_Upload_Sighting(&check.sighting, path);
}

// The upload opened for reading once Upload_Ready let it through; null when
// it went in between (the sighting starts again).
FILE* Open_Upload(UploadCheck& check) {
  char path[64];
  Upload_Path(check, path, sizeof path);
  FILE* file = fopen(path, "rb");
  if (!file) Reset_Upload_Sighting(&check.sighting);
  return file;
}

// The upload is gone, whatever came of it.
void Remove_Upload(UploadCheck& check) {
  char path[64];
  Upload_Path(check, path, sizeof path);
  Remove_File(path);
  Reset_Upload_Sighting(&check.sighting);
}

void Format_Export_Time(uint32_t stamp, char* out, size_t room) {
  const time_t t = static_cast<time_t>(stamp);
  struct tm local;
  if (!localtime_r(&t, &local) || strftime(out, room, "%d.%m.%Y %H:%M:%S", &local) == 0) snprintf(out, room, "?");
}

void Event_With(uint16_t number, const char* conversions, const char* a, const char* b) {
  char text[200];
  Format_Text(text, sizeof text, Get_Text(number), conversions, a, b);
  Add_Event(text, 1);
}

// Reads the header; FS_OK when it is one of magic and format.
FileStatus Read_Transfer_Header(FILE* file, RecordFileHeader* header, uint32_t magic, int print) {
  const size_t got = fread(header, 1, sizeof *header, file);
  if (got != sizeof *header) {
    if (print) printf("header %d != %d\n\r", static_cast<int>(got), static_cast<int>(sizeof *header));
    return FS_READ_FAILED;
  }
  if (header->magic != magic) return FS_INVALID;
  if (header->format != TRANSFER_FORMAT) return FS_INCOMPATIBLE;
  return FS_OK;
}

constexpr size_t DAMAGE_TEXT = 96;

// Each transfer file has one length, whatever its header's size word says:
// a longer one is not the file it claims to be. A shorter one fails its reads.
bool Upload_Too_Long(FILE* file, size_t total) {
  struct stat st;
  return fstat(fileno(file), &st) == 0 && static_cast<uint64_t>(st.st_size) > total;
}

// A file refused whole for a reason of its own; the event names it.
void Tell_Refused(const char* file, const char* reason) {
  printf("'%s' refused: %s\n\r", file, reason);
  Event_With(TEXT_EV_TRANSFER_REFUSED, "ss", file, reason);
}

void Tell_Too_Long(const char* file) { Tell_Refused(file, Get_Text(TEXT_TRANSFER_TOO_LONG)); }

// The first damaged record of the combination blocks in the scratch copy.
int Damaged_Combination_Blocks(char* out, size_t room) {
  return Find_Damaged_Record(body.combinations, sizeof body.combinations[0], 160, "combination", combination_checks,
                             combination_check_count, out, room) ||
         Find_Damaged_Record(body.combination_logic, sizeof body.combination_logic[0], 4, "logic entry",
                             combination_checks, combination_check_count, out, room) ||
         Find_Damaged_Record(body.shutdown_servers, sizeof body.shutdown_servers[0][0], 40, "shutdown server",
                             shutdown_server_checks, shutdown_server_check_count, out, room);
}

// The first damaged record of a "nrv.cfg" body; the unit records must also
// carry the types of the file's own topology, which came from them.
int Damaged_Config_Body(const TransferTopology& topology, char* out, size_t room) {
  for (int u = 0; u < UNIT_COUNT; u++) {
    const UnitConfig& unit = body.unit_config[u];
    if (unit.unit_type != topology.unit_type[u]) {
      snprintf(out, room, "unit %d, unit type", u + 1);
      return 1;
    }
    const int sensors = topology.sensor_count[u] < UNIT_SENSORS ? topology.sensor_count[u] : UNIT_SENSORS;
    for (int j = 0; j < sensors; j++) {
      if (unit.sensor_type[j] == topology.sensor_type[u][j]) continue;
      snprintf(out, room, "unit %d, sensor type %d", u + 1, j + 1);
      return 1;
    }
  }
  return Find_Damaged_Record(body.unit_config, sizeof body.unit_config[0], UNIT_COUNT, "unit", unit_config_checks,
                             unit_config_check_count, out, room) ||
         Find_Damaged_Record(&body.general_settings, sizeof body.general_settings, 1, "general settings",
                             general_settings_checks, general_settings_check_count, out, room) ||
         Damaged_Combination_Blocks(out, room);
}

// A file with a damaged record is refused whole; the event names the record.
void Tell_Damaged(const char* file, const char* record) {
  printf("'%s' damaged: %s\n\r", file, record);
  Event_With(TEXT_EV_TRANSFER_DAMAGED, "ss", file, record);
}

// Publishes whole table regions of the working copy under one lock.
void Publish_Tables(const RegionId* regions, int count) {
  ShmCopy list[4];
  for (int i = 0; i < count; i++) list[i] = {regions[i], COPY_WHOLE};
  Shm_Copy_Out(&nrv_work, nullptr, list, count);
}

const RegionId combination_regions[] = {REGION_COMBINATIONS, REGION_COMBINATION_LOGIC, REGION_SHUTDOWN_SERVERS};

void Take_Combination_Blocks() {
  memcpy(nrv_work.combinations, body.combinations, sizeof body.combinations);
  memcpy(nrv_work.combination_logic, body.combination_logic, sizeof body.combination_logic);
  memcpy(nrv_work.shutdown_servers, body.shutdown_servers, sizeof body.shutdown_servers);
  Sanitise_Shutdown_Servers();
  Publish_Tables(combination_regions, 3);
}

// The units, settings and combinations of a complete file; each unit keeps
// its own change mark and serial number.
void Take_Config_Body() {
  for (int u = 0; u < UNIT_COUNT; u++) {
    UnitConfig& unit = body.unit_config[u];
    unit.changed = nrv_work.unit_config[u].changed;
    unit.serial = nrv_work.unit_config[u].serial;
    Sanitise_Unit_Config(unit);
    nrv_work.unit_config[u] = unit;
  }
  Sanitise_General_Settings(body.general_settings);
  nrv_work.general_settings = body.general_settings;
  nrv_work.general_settings.changed = 1;
  Save_Changed = 1;
  Save_UnitSaveGeneral = 1;
  Take_Combination_Blocks();
  Shm_Put_Byte(&shared_segment->client_slots[SLOT_DAEMON].combinations_changed, 1);
}

// Reads a "nrv.cfg" that the sighting let through; the outcome is an event.
void Read_Config_Upload(const UploadCheck& check, FILE* file) {
  static TransferTopology topology;
  static TransferTopology running;
  RecordFileHeader header;
  TransferMismatch mismatch = MISMATCH_NONE;
  FileStatus status = Read_Transfer_Header(file, &header, CONFIG_TRANSFER_MAGIC, 1);
  if (status == FS_OK && Upload_Too_Long(file, CONFIG_TRANSFER_SIZE)) {
    Tell_Too_Long(check.name);
    return;
  }
  if (status == FS_OK) {
    const size_t got = fread(&topology, 1, sizeof topology, file);
    if (got != sizeof topology) {
      printf("config %d != %d\n\r", static_cast<int>(got), static_cast<int>(sizeof topology));
      mismatch = MISMATCH_SHORT;
      status = FS_READ_FAILED;
    } else {
      Build_Transfer_Topology(&running);
      mismatch = Compare_Transfer_Topology(topology, running);
    }
  }
  if (status == FS_OK && mismatch == MISMATCH_NONE) {
    const RecordBlock blocks[] = {
        {body.unit_config, sizeof body.unit_config},
        {&body.general_settings, sizeof body.general_settings},
        {body.combinations, sizeof body.combinations},
        {body.combination_logic, sizeof body.combination_logic},
        {body.shutdown_servers, sizeof body.shutdown_servers},
    };
    status = Read_Record_Blocks(file, blocks, sizeof blocks / sizeof blocks[0]);
    if (status != FS_OK) mismatch = MISMATCH_SHORT;
  }
  char damaged[DAMAGE_TEXT];
  if (status == FS_OK && mismatch == MISMATCH_NONE && Damaged_Config_Body(topology, damaged, sizeof damaged)) {
    Tell_Damaged(check.name, damaged);
  } else if (mismatch != MISMATCH_NONE) {
    Event_With(TEXT_EV_TRANSFER_REFUSED, "ss", check.name, Get_Text(TEXT_TRANSFER_MISMATCH + static_cast<int>(mismatch)));
  } else if (status == FS_OK) {
    char stamp[32];
    Format_Export_Time(header.Date_Code, stamp, sizeof stamp);
    Event_With(TEXT_EV_TRANSFER_TAKEN, "ss", check.name, stamp);
    Take_Config_Body();
  }
  if (status != FS_OK) Event_With(TEXT_EV_TRANSFER_FAILED, "ss", check.name, File_Status_Word(status));
}

}  // namespace

void Schedule_Quit_Import() {
  if (!quit_import_armed) {
    quit_stamp = now;
    quit_seen = 0;
    return;
  }
  if (!quit_seen) {
    // The file as it was at the arming; it is read only if still the same.
    quit_seen = 1;
    Reset_Upload_Sighting(&quit_check.sighting);
    char path[64];
    Upload_Path(quit_check, path, sizeof path);
    Check_Upload_Sighting(&quit_check.sighting, path);
  }
  if (now - quit_stamp > QUIT_IMPORT_DELAY_MS) {
    quit_import_armed = 0;
    quit_seen = 0;
    Import_Config_File(1);
  }
}

void Import_Config_File(uint8_t delayed) {
  UploadCheck& check = delayed ? quit_check : config_check;
  if (delayed) {
    char path[64];
    Upload_Path(check, path, sizeof path);
    if (!Check_Upload_Sighting(&check.sighting, path)) {
      Reset_Upload_Sighting(&check.sighting);
      return;
    }
  } else {
    Schedule_Quit_Import();
    Refresh_Config_Export();
    if (!Upload_Ready(check)) return;
  }
  FILE* file = Open_Upload(check);
  if (!file) return;
  Read_Config_Upload(check, file);
  fclose(file);
  Remove_Upload(check);
  fflush(stdout);
}

void Import_User_File() {
  if (!Upload_Ready(user_check)) return;
  FILE* file = Open_Upload(user_check);
  if (!file) return;
  RecordFileHeader header;
  FileStatus status = Read_Transfer_Header(file, &header, USER_TRANSFER_MAGIC, 0);
  const bool too_long = status == FS_OK && Upload_Too_Long(file, USER_TRANSFER_SIZE);
  if (status == FS_OK && !too_long && fread(&users, 1, sizeof users, file) != sizeof users) status = FS_READ_FAILED;
  fclose(file);
  Remove_Upload(user_check);
  char damaged[DAMAGE_TEXT], other[DAMAGE_TEXT];
  if (too_long) {
    Tell_Too_Long(user_check.name);
  } else if (status == FS_OK &&
             Find_Damaged_Record(&users, sizeof users, 1, nullptr, user_table_checks, user_table_check_count, damaged,
                                 sizeof damaged)) {
    Tell_Damaged(user_check.name, damaged);
  } else if (status == FS_OK && Find_Admin_Taken_Away(users, nrv_work.user_table, damaged, sizeof damaged)) {
    Tell_Damaged(user_check.name, damaged);
  } else if (status == FS_OK && Find_Shared_Name(users, damaged, other, sizeof damaged)) {
    // The login would give the name to the first account only.
    char reason[2 * DAMAGE_TEXT];
    Format_Text(reason, sizeof reason, Get_Text(TEXT_TRANSFER_SHARED_NAME), "ss", damaged, other);
    Tell_Refused(user_check.name, reason);
  } else if (status != FS_OK) {
    printf("'%s' %s\n\r", user_check.name, File_Status_Word(status));
    Event_With(TEXT_EV_USERS_FAILED, "s", File_Status_Word(status), nullptr);
  } else {
    char stamp[32];
    Format_Export_Time(header.Date_Code, stamp, sizeof stamp);
    Event_With(TEXT_EV_USERS_TAKEN, "s", stamp, nullptr);
    Sanitise_User_Table(&users);
    // A table of an older unit reads as the start-up load would read it.
    Upgrade_User_Rights(&users);
    nrv_work.user_table = users;
    const RegionId region[] = {REGION_USER_TABLE};
    Publish_Tables(region, 1);
    Shm_Put_Byte(&shared_segment->client_slots[SLOT_DAEMON].users_changed, 1);
  }
  fflush(stdout);
}

void Import_Combination_File() {
  if (!Upload_Ready(combination_check)) return;
  FILE* file = Open_Upload(combination_check);
  if (!file) return;
  RecordFileHeader header;
  FileStatus status = FS_OK;
  constexpr size_t total = sizeof header + sizeof body.combinations + sizeof body.combination_logic +
                           sizeof body.shutdown_servers;
  bool too_long = false;
  if (fread(&header, 1, sizeof header, file) != sizeof header) {
    status = FS_READ_FAILED;
  } else if (header.magic != COMBINATION_FILE_MAGIC || header.Date_Code != COMBINATION_FILE_DATE ||
             header.format != COMBINATION_FILE_FORMAT) {
    status = FS_INCOMPATIBLE;
  } else if (Upload_Too_Long(file, total)) {
    too_long = true;
  } else {
    const RecordBlock blocks[] = {
        {body.combinations, sizeof body.combinations},
        {body.combination_logic, sizeof body.combination_logic},
        {body.shutdown_servers, sizeof body.shutdown_servers},
    };
    status = Read_Record_Blocks(file, blocks, 3);
  }
  fclose(file);
  Remove_Upload(combination_check);
  char damaged[DAMAGE_TEXT];
  if (too_long) {
    Tell_Too_Long(combination_check.name);
  } else if (status == FS_OK && Damaged_Combination_Blocks(damaged, sizeof damaged)) {
    Tell_Damaged(combination_check.name, damaged);
  } else if (status != FS_OK) {
    printf("'%s' %s\n\r", combination_check.name, File_Status_Word(status));
    Event_With(TEXT_EV_TRANSFER_FAILED, "ss", combination_check.name, File_Status_Word(status));
  } else {
    Add_Event(Get_Text(TEXT_EV_COMBINATIONS_TAKEN), 1);
    Take_Combination_Blocks();
    Save_Combinations();
  }
  fflush(stdout);
}

void Import_Text_File() {
  if (!Upload_Ready(text_check)) return;
  FILE* file = Open_Upload(text_check);
  if (!file) return;
  const size_t size = fread(text_image, 1, sizeof text_image, file);
  fclose(file);
  int bad_number = -1;
  const bool marked = size >= TEXT_MARKER_SIZE && memcmp(text_image, TEXT_MARKER, TEXT_MARKER_SIZE) == 0;
  if (!marked || Check_Text_File(text_image, static_cast<uint32_t>(size), &bad_number) != TEXT_FILE_OK) {
    Add_Event(Get_Text(TEXT_EV_TEXTS_REFUSED), 1);
    Remove_Upload(text_check);
  } else if (Move_File(TEXT_UPLOAD, TEXT_TARGET, TEXT_MODE) == 0) {
    Reset_Upload_Sighting(&text_check.sighting);
    Load_Text_Table();
    Add_Event(Get_Text(TEXT_EV_TEXTS_TAKEN), 1);
  }
  fflush(stdout);
}

void Start_Transfer_Imports() {
  for (UploadCheck* check : upload_checks) {
    check->checked = check->first_waits;
    check->stamp = 0;
    Reset_Upload_Sighting(&check->sighting);
  }
  quit_seen = 0;
  quit_stamp = 0;
}
