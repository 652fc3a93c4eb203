// nrv_main's readers of files users upload to the board: the access code
// list in both line formats and the card users (through the reader input
// and the card check), and the option file.
//
// Input: [selector][reader value low byte][file bytes...]; selector & 3
// picks the file, bit 2 the card mode, bit 3 the all-traps option.
#include <cstring>
#include <initializer_list>

#include "common/shm.h"
#include "daemon/access/access_codes.h"
#include "daemon/main/options.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "fuzz/fuzz_target.h"

namespace {

// Units 1 and 2 are access units with a lock on each door.
void Access_Units(int32_t code) {
  memset(nrv_work.unit_status, 0, sizeof nrv_work.unit_status);
  memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
  for (int u = 0; u < 2; u++) {
    nrv_work.unit_config[u].unit_type = 3;
    nrv_work.unit_status[u].output_type[0] = 4;
    nrv_work.unit_status[u].output_type[3] = 4;
  }
  nrv_work.unit_status[0].sensor_value[6] = code;
}

void Put_Card_Key() {
  char* key = shared_segment->client_slots[SLOT_SERLINE].card_key;
  memcpy(key, "12345678ABCDEF0123456", 22);
}

void Require_Doors_Sane() {
  for (const UnitStatus& st : nrv_work.unit_status) {
    for (int slot : {6, 7}) {
      const uint8_t s = st.sensor_state[slot];
      Fuzz_Require(s == 0 || s == READER_GRANTED || s == READER_IDLE || s == READER_DENIED, "reader state");
    }
  }
  for (const auto& unit : shared_segment->set_requests) {
    for (const SetRequest& r : unit) {
      for (uint8_t d : r.door_request) Fuzz_Require(d == 0 || d == 4, "door request is an open request");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static SharedSegment& segment = Fuzz_Segment();
  (void)segment;
  const uint8_t selector = data[0];
  const int32_t code = 1000 + data[1];
  data += 2;
  size -= 2;
  memset(&nrv_work.system_state, 0, sizeof nrv_work.system_state);
  memset(shared_segment->set_requests, 0, sizeof shared_segment->set_requests);
  memset(shared_segment->client_slots[SLOT_SERLINE].card_key, 0, 40);
  Reset_Access_State();
  now += 5000;
  switch (selector & 3) {
    case 0:
    case 1:
      Fuzz_Put_File("/home/nrv/upload/access.nrv", data, size);
      nrv_work.system_state.access_ec = selector & 1;
      nrv_work.system_state.kaba_mpr = (selector >> 2) & 1;
      nrv_work.system_state.code_all_traps = (selector >> 3) & 1;
      Access_Units(code);
      if (nrv_work.system_state.kaba_mpr) {
        Put_Card_Key();
        Check_Access_Code_Default(0, 0);
      } else {
        Process_Access_Input(0, 6);
      }
      Require_Doors_Sane();
      break;
    default:
      if (selector & 4) {
        Fuzz_Put_File("/home/nrv/upload/CcUsers", data, size);
        Access_Units(code);
        Put_Card_Key();
        Check_Card_User();
        Require_Doors_Sane();
      } else {
        Fuzz_Put_File("/home/nrv/upload/options.nrv", data, size);
        Read_Option_File();
      }
      break;
  }
  return 0;
}
