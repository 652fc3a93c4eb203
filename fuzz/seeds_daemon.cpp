// Seed inputs of nrv_main's file targets, written by nrv_main's own writers
// from its defaults (and a few entries in the two logs), plus the older
// layouts of NRV.CFG and NRV.CMB, the factory-defaults file, the transfer
// files and the language files of the board. Runs in a private board (the writers use the board's
// paths); writes OUT/<target>/<name>.
//
//   fuzz_seeds_daemon OUT
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/text_table.h"
#include "daemon/records/access_files.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/config_convert.h"
#include "daemon/records/config_file.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/records/log_files.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/transfer_files.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/records/event_log.h"
#include "fuzz/fuzz_target.h"

namespace {

std::string out;
bool ok = true;

std::vector<uint8_t> Read(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path, "rb");
  if (!f) return bytes;
  int c;
  while ((c = getc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return bytes;
}

void Put(const char* target, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string folder = out + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::string path = folder + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  bool done = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && fclose(f) != 0) done = false;
  if (!done || bytes.empty()) {
    fprintf(stderr, "fuzz_seeds_daemon: no seed %s\n", path.c_str());
    ok = false;
  }
}

// The file as the writer left it, and the same body under each older date code.
void Put_With_Old_Headers(const char* target, const char* path, const std::vector<uint32_t>& old_dates) {
  std::vector<uint8_t> file = Read(path);
  Put(target, "current", file);
  for (uint32_t date : old_dates) {
    std::vector<uint8_t> old = file;
    if (old.size() >= sizeof date) memcpy(old.data(), &date, sizeof date);
    char name[16];
    snprintf(name, sizeof name, "%08x", date);
    Put(target, name, old);
  }
}

// A transfer file of size bytes (0: any) behind its selector byte.
void Put_Transfer(const char* name, uint8_t selector, const char* path, size_t size) {
  std::vector<uint8_t> file = Read(path);
  if (size && file.size() != size) {
    fprintf(stderr, "fuzz_seeds_daemon: %s has %zu bytes, not %zu\n", path, file.size(), size);
    ok = false;
  }
  file.insert(file.begin(), selector);
  Put("transfer_import", name, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') {
    fprintf(stderr, "usage: fuzz_seeds_daemon /OUT\n");
    return 2;
  }
  out = argv[1];
  mkdir(out.c_str(), 0755);
  Fuzz_Record_Start();

  Set_Config_Defaults();
  Save_Config();
  std::vector<uint32_t> old_dates;
  for (uint32_t date : {0x20040315u, 0x20060906u, 0x20060403u, 0x20070222u, 0x20070524u, 0x20080212u,
                        0x20070720u, 0x20080606u, 0x20090305u}) {
    if (Find_Old_Config_Layout(date)) old_dates.push_back(date);
    else ok = false, fprintf(stderr, "fuzz_seeds_daemon: no older layout %08x\n", date);
  }
  Put_With_Old_Headers("config_file", CONFIG_PATH, old_dates);

  Set_Access_Defaults();
  Save_Access_Codes();
  Put("access_file", "defaults", Read(ACCESS_FILE));

  Set_User_Defaults();
  Save_Users();
  Put("user_file", "defaults", Read(USER_FILE));

  Set_Combination_Defaults(COMBINATION_GROUP_ALL);
  Save_Combinations();
  Put_With_Old_Headers("combination_file", COMBINATION_FILE_PATH, {COMBINATION_FILE_OLD_DATE});

  Clear_Event_Log();
  Add_Event("Seed event one", 1);
  Add_Event("Seed event two", 2);
  Save_Event_Logs();
  Put("event_logs", "three", Read(EVENT_LOGS_PATH));

  Clear_Alarm_History();
  Add_Alarm_History(1000, 0, 0, 10, 2, 1);
  Add_Alarm_History(2000, 1, 3, 9, 1, 0);
  Save_Alarm_History();
  Put("alarm_history", "two", Read(ALARM_HISTORY_PATH));

  Put("factory_defaults", "board", Read(FACTORY_DEFAULTS_PATH));

  // The transfer files whole, as the exports write them from the defaults the
  // import target runs with, each behind the selector of its import.
  memset(&nrv_work, 0, sizeof nrv_work);
  Set_Config_Defaults();
  Set_User_Defaults();
  Set_Combination_Defaults(COMBINATION_GROUP_ALL);
  Export_Config_File();
  Export_User_File();
  Save_Combinations();
  Put_Transfer("cfg", 0, CONFIG_TRANSFER_EXPORT, CONFIG_TRANSFER_SIZE);
  Put_Transfer("user", 1, USER_TRANSFER_EXPORT, USER_TRANSFER_SIZE);
  Put_Transfer("cmb", 2, COMBINATION_FILE_COPY, 0);
  Put_Transfer("quit", 3, CONFIG_TRANSFER_EXPORT, CONFIG_TRANSFER_SIZE);

  for (const char* name : {"web_e.txt", "web_f.txt"}) {
    std::vector<uint8_t> file = Read(name);
    Put("language_file", name, file);
    if (file.size() != TEXT_FILE_SIZE) continue;
    // One-text inputs: each registered text of the first file.
    for (int k = 0; k < text_use_count && name[4] == 'e'; k++) {
      const char* text = Get_File_Text(file.data(), text_uses[k].number);
      std::vector<uint8_t> one{static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8)};
      one.insert(one.end(), text, text + strlen(text));
      Put("language_file", "use-" + std::to_string(k), one);
    }
  }
  return ok ? 0 : 1;
}
