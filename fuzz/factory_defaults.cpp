// factory.defaults: the parser, then the user and access defaults that read
// the file (names, password hashing with the file's crypt setting, codes).
#include <cstring>

#include "daemon/records/access_files.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FactoryDefaults parsed;
  Parse_Factory_Defaults(reinterpret_cast<const char*>(data), size, &parsed, false);
  Fuzz_Require(parsed.count >= 0 && parsed.count <= FACTORY_ENTRIES, "entry count within the table");
  for (int i = 0; i < parsed.count; i++) {
    const FactoryEntry& e = parsed.entry[i];
    Fuzz_Require(memchr(e.key, 0, sizeof e.key) && memchr(e.value, 0, sizeof e.value), "keys and values end in NUL");
  }
  Fuzz_Put_File(FACTORY_DEFAULTS_PATH, data, size);
  memset(&nrv_work, 0, sizeof nrv_work);
  Set_User_Defaults();
  Set_Access_Defaults();
  const UserTable& t = nrv_work.user_table;
  Fuzz_Require(memchr(t.admin_name, 0, sizeof t.admin_name) != nullptr, "the administrator's name ends in NUL");
  return 0;
}
