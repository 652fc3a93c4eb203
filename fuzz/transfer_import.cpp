// The imports of the transfer files users put into the upload folder,
// through the slow task's checks: "nrv.cfg", "nrv.user", "nrv.cmb" and the
// delayed "nrv_quit.cfg". The installation runs with the defaults the seeds
// were exported from, so a seed's topology matches and its body is read.
// Whatever the file, it is gone afterwards, every unit keeps its own
// serial number and change mark, and what stands afterwards passes the
// import's record checks: the administrator keeps a name and a password and
// no two accounts share a name.
//
// Input: [selector][file bytes...]; selector & 3 picks the file.
#include <unistd.h>

#include <cstring>

#include "daemon/records/access_files.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/config_file.h"
#include "daemon/records/record_checks.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/records/transfer_files.h"
#include "fuzz/fuzz_target.h"

namespace {

constexpr uint32_t CHECK_STEP_MS = 3000;  // past the checks' interval

void Running_Installation() {
  memset(&nrv_work, 0, sizeof nrv_work);
  Set_Config_Defaults();
  Set_User_Defaults();
  Set_Combination_Defaults(COMBINATION_GROUP_ALL);
  for (uint32_t u = 0; u < UNIT_COUNT; u++) {
    nrv_work.unit_config[u].serial = 0x5E000 + u;
    nrv_work.unit_config[u].changed = static_cast<uint8_t>(u & 1);
  }
}

// Two checks past the interval: the second sighting reads the file.
void Check_Twice(void (*check)()) {
  for (int i = 0; i < 2; i++) {
    now += CHECK_STEP_MS;
    check();
  }
}

void Periodic_Config_Check() { Import_Config_File(0); }

// The delayed import: armed by a unit set-up, it reads the file once more
// than 4999 ms have passed.
void Delayed_Config_Import() {
  quit_import_armed = 0;
  Periodic_Config_Check();
  quit_import_armed = 1;
  Check_Twice(Periodic_Config_Check);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static SharedSegment& segment = Fuzz_Segment();
  (void)segment;
  const uint8_t selector = data[0];
  data++;
  size--;
  Running_Installation();
  const char* path = nullptr;
  char damaged[96];
  switch (selector & 3) {
    case 0:
      path = "/home/nrv/upload/nrv.cfg";
      Fuzz_Put_File(path, data, size);
      Check_Twice(Periodic_Config_Check);
      Fuzz_Require(!Find_Damaged_Record(nrv_work.unit_config, sizeof nrv_work.unit_config[0], UNIT_COUNT, "unit",
                                        unit_config_checks, unit_config_check_count, damaged, sizeof damaged) &&
                       !Find_Damaged_Record(&nrv_work.general_settings, sizeof nrv_work.general_settings, 1, nullptr,
                                            general_settings_checks, general_settings_check_count, damaged,
                                            sizeof damaged),
                   "the configuration passes the import's checks");
      break;
    case 1: {
      path = "/home/nrv/upload/nrv.user";
      Fuzz_Put_File(path, data, size);
      const UserTable before = nrv_work.user_table;
      Check_Twice(Import_User_File);
      for (const auto& name : nrv_work.user_table.user_name) Fuzz_Require(name[sizeof name - 1] == 0, "user names end inside their field");
      Fuzz_Require(!Find_Damaged_Record(&nrv_work.user_table, sizeof nrv_work.user_table, 1, nullptr, user_table_checks,
                                        user_table_check_count, damaged, sizeof damaged),
                   "the user table passes the import's checks");
      char other[96];
      Fuzz_Require(!Find_Admin_Taken_Away(nrv_work.user_table, before, damaged, sizeof damaged),
                   "the administrator keeps a name and a password");
      Fuzz_Require(!Find_Shared_Name(nrv_work.user_table, damaged, other, sizeof damaged),
                   "no two accounts share a name");
      break;
    }
    case 2:
      path = "/home/nrv/upload/nrv.cmb";
      Fuzz_Put_File(path, data, size);
      Check_Twice(Import_Combination_File);
      Fuzz_Require(!Find_Damaged_Record(nrv_work.combinations, sizeof nrv_work.combinations[0], 160, "combination",
                                        combination_checks, combination_check_count, damaged, sizeof damaged),
                   "the combinations pass the import's checks");
      break;
    default:
      path = "/home/nrv/upload/nrv_quit.cfg";
      Fuzz_Put_File(path, data, size);
      Delayed_Config_Import();
      break;
  }
  Fuzz_Require(access(path, F_OK) != 0, "the upload is gone after its import");
  for (uint32_t u = 0; u < UNIT_COUNT; u++) {
    Fuzz_Require(nrv_work.unit_config[u].serial == 0x5E000 + u, "a unit keeps its serial number");
    Fuzz_Require(nrv_work.unit_config[u].changed == (u & 1), "a unit keeps its change mark");
  }
  return 0;
}
