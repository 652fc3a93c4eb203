// The network side's readers of outside files, through their real callers:
// a net.cfg upload (import, then the export of what it left), the SNMP
// agent's stored users (the configuration writer), an uploaded options.ppp
// (the PPP files) and the system password file (the hash lookup).
//
// Input: [selector][file bytes...]; selector & 3 picks the file.
#include <cstring>

#include "daemon/services/net_items.h"
#include "daemon/services/net_text.h"
#include "daemon/services/ppp_files.h"
#include "daemon/base/shared_copy.h"
#include "daemon/services/snmpd_conf.h"
#include "daemon/base/time_base.h"
#include "fuzz/fuzz_target.h"

namespace {

// Every text item of the record still ends inside its field.
void Require_Texts_End() {
  const uint8_t* net = reinterpret_cast<const uint8_t*>(&nrv_work.net_config);
  for (int i = 0; i < net_item_count; i++) {
    const NetItem& item = net_items[i];
    if (item.kind > ITEM_PLAIN) continue;
    Fuzz_Require(memchr(net + item.offset, 0, item.width) != nullptr, "text item ends inside its field");
  }
}

void Import(const uint8_t* data, size_t size) {
  Fuzz_Put_File("/home/nrv/upload/net.cfg", data, size);
  // Two checks past the interval: the second sighting takes the file.
  for (int i = 0; i < 2; i++) {
    now += 4000;
    Import_Net_Text();
  }
  Require_Texts_End();
  Export_Net_Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  data++;
  size--;
  memset(&nrv_work.net_config, 0, sizeof nrv_work.net_config);
  switch (selector & 3) {
    case 0:
      Import(data, size);
      break;
    case 1: {
      Fuzz_Put_File(SNMPD_STORED_PATH, data, size);
      SnmpUsers users;
      Read_Snmp_Users(&users);
      for (const char* name : users.name)
        Fuzz_Require(memchr(name, 0, SNMP_USER_ROOM) != nullptr, "stored user name ends inside its room");
      nrv_work.net_config.snmp_version = 1;
      Write_Snmpd_Conf(0);
      break;
    }
    case 2:
      Fuzz_Put_File(PPP_OPTIONS_UPLOAD, data, size);
      nrv_work.net_config.ppp_dial_in = 1;
      Write_Ppp_Files();
      break;
    default: {
      Fuzz_Put_File("/tmp/passwd", data, size);
      char hash[128];
      Read_Password_Hash("/tmp/passwd", "nrv", hash, sizeof hash);
      Fuzz_Require(memchr(hash, 0, sizeof hash) != nullptr, "hash ends inside its room");
      break;
    }
  }
  return 0;
}
