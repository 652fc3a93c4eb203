// The rack inventory upload of nrv_main: every step of an import run on the
// input as "/home/nrv/upload/vam1.xml" for a 60-tag rack whose controller
// takes each request at once. The request record must stay one the bus can
// send: texts ended within their fields, the height unit inside the rack.
#include <cstdio>
#include <cstring>

#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/unit_type.h"
#include "common/vam_request.h"
#include "daemon/access/vam_xml.h"
#include "daemon/base/shared_copy.h"
#include "fuzz/fuzz_target.h"

namespace {

// Unit 1: a rack controller, serial 12345, a tag "E0040000000000NN" in each
// of its 60 height units.
void Rack() {
  memset(nrv_work.unit_status, 0, sizeof nrv_work.unit_status);
  memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
  memset(shared_segment->vam_unit_data, 0, sizeof shared_segment->vam_unit_data);
  UnitConfig& c = nrv_work.unit_config[0];
  UnitStatus& s = nrv_work.unit_status[0];
  c.unit_type = UNIT_TYPE_VAM;
  c.serial = 12345;
  s.sensor_count = 60;
  for (int i = 0; i < 60; i++) {
    c.sensor_type[i] = SENSOR_TYPE_RFID_TAG;
    snprintf(s.sensor_text[i], sizeof s.sensor_text[i], "E0040000000000%02d", i);
  }
}

template <size_t N>
bool Ended(const char (&text)[N]) {
  return memchr(text, 0, N) != nullptr;
}

void Require_Request_Sane(const VamRequest& r) {
  Fuzz_Require(r.tag_index < 60, "tag index inside the rack");
  const bool ended = Ended(r.location) && Ended(r.building) && Ended(r.level) && Ended(r.room) && Ended(r.row) &&
                     Ended(r.racknumber) && Ended(r.tag_name) && Ended(r.manufacturer) && Ended(r.dev_type) &&
                     Ended(r.serial) && Ended(r.vendor) && Ended(r.mac1) && Ended(r.mac2) &&
                     Ended(r.service_contact) && Ended(r.dev_name) && Ended(r.inventory) &&
                     Ended(r.service_last) && Ended(r.service_next) && Ended(r.update_last) &&
                     Ended(r.update_next) && Ended(r.first_start) && Ended(r.aux);
  Fuzz_Require(ended, "request texts ended within their fields");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SharedSegment& segment = Fuzz_Segment();
  (void)segment;
  Rack();
  memset(shared_segment->vam_request, 0, sizeof shared_segment->vam_request);
  Reset_Vam_Xml();
  Fuzz_Put_File("/home/nrv/upload/vam1.xml", data, size);
  FILE* upload = fopen("/home/nrv/upload/vam1.xml", "rb");
  Fuzz_Require(upload != nullptr, "upload readable");
  // The document, the rack description, at most one step per tag, the end.
  for (int step = 0; step < 64; step++) {
    const int32_t r = Import_Vam_Xml(0, upload);
    Require_Request_Sane(shared_segment->vam_request[0]);
    const bool known = r == VAM_XML_STEP_DONE || r == VAM_XML_COMPLETE || r == VAM_XML_BROKEN ||
                       r == VAM_XML_MISSING || r == VAM_XML_FOREIGN;
    Fuzz_Require(known, "known step result");
    Fuzz_Require(vam_xml_position[0] >= 0 && vam_xml_position[0] <= step, "position counts done tags");
    if (r != VAM_XML_STEP_DONE) {
      Fuzz_Require(vam_xml_state[0] == 0 && vam_xml_position[0] == 0, "state reset at the end");
      break;
    }
    shared_segment->vam_request[0].flags = 0;
  }
  fclose(upload);
  return 0;
}
