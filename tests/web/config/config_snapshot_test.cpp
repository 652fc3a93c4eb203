// nrvget copies in what its page reads and no more: every page of the table
// and its posts print and write the same whatever fills the regions the
// snapshot leaves out, a post's edits reach the segment, and the lists and
// records no configuration page reads are never copied. In a private board,
// one child process per request.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/client_slot.h"
#include "common/shm.h"
#include "tests/web/image_fill.h"
#include "web/common/cgi_program.h"
#include "web/config/config_request.h"

namespace {

void Fill_Texts() {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
  }
}

void Unit(unsigned u, uint8_t type) {
  UnitConfig& c = shared_segment->unit_config[u];
  UnitStatus& s = shared_segment->unit_status[u];
  c.unit_type = type;
  c.serial = 2000 + u;
  c.module_mask = 0x05;
  snprintf(s.name, sizeof s.name, "Unit-%u", u + 1);
  s.unit_state = UNIT_STATE_OK;
  s.sensor_count = 8;
  s.output_count = 4;
  const uint8_t kinds[] = {10, 12, 4, 16, 30, 100, 103, 108};
  for (unsigned i = 0; i < 8; i++) {
    c.sensor_type[i] = kinds[(i + u) % 8];
    snprintf(c.sensor_name[i], sizeof c.sensor_name[i], "S%u.%u", u + 1, i + 1);
    s.sensor_value[i] = static_cast<int32_t>(80 + 11 * i);
    s.message_status[i] = static_cast<uint8_t>(4 + i % 5);
    s.output_type[i] = static_cast<uint8_t>(i % 2 ? 9 : 7);
  }
}

class ConfigSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts();
    cgi_program = &CONFIG_PROGRAM;
    SharedSegment& s = *shared_segment;
    s.admin_session = {1, {}, -1, 10, "admin", 0};
    s.general_settings.web_mode = 1;
    s.system_state.hw_generation = 1;
    strcpy(s.system_state.tz_text, "CET-1CEST");
    // What no configuration page reads, filled, so a copy of it would show.
    for (RegionId id : never_read_list) {
      memset(reinterpret_cast<uint8_t*>(shared_segment) + shm_regions[id].offset, 0x3C, shm_regions[id].size);
    }
    Unit(0, 9);
    Unit(1, 3);
    Unit(2, 2);
    Unit(3, 6);
    unsetenv("REQUEST_METHOD");
    unsetenv("QUERY_STRING");
  }

  static constexpr RegionId never_read_list[] = {REGION_BUS_STATUS, REGION_NET_CONFIG, REGION_STATUS_CHANGE_LIST,
                                                 REGION_ALARM_HISTORY, REGION_EVENT_LOG};

  RegionSet Check(unsigned page, unsigned unit_field, unsigned sub_field, const char* form = nullptr) {
    char query[24];
    snprintf(query, sizeof query, "%.2u%.2u%.2u17%.10u", page, unit_field, sub_field, 4294967295u);
    if (form) {
      setenv("REQUEST_METHOD", "GET", 1);
      setenv("QUERY_STRING", form, 1);
    }
    RegionSet changed = Expect_Snapshot_Holds_What_Page_Reads(
        Config_Page_Reads(page),
        [&] {
          char name[] = "nrvget.cgi";
          char* argv[] = {name, query, nullptr};
          Config_Serve(2, argv);
        },
        std::string("page ") + query + " " + (form ? form : ""));
    unsetenv("REQUEST_METHOD");
    unsetenv("QUERY_STRING");
    return changed;
  }
};

TEST_F(ConfigSnapshot, EveryPageHoldsWhatItReads) {
  RegionSet never_read = 0;
  for (RegionId id : never_read_list) never_read |= Region_Bit(id);
  RegionSet copied = 0;
  for (unsigned page : {47u, 48u, 49u, 50u, 51u, 53u, 54u, 67u, 71u, 99u}) {
    for (unsigned unit_field = 1; unit_field <= 9; unit_field++) copied |= Check(page, unit_field, 1);
  }
  // The unit page of every kind, shown and posted back.
  const uint8_t types[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 23};
  for (uint8_t t : types) {
    Unit(2, t);
    copied |= Check(47, 3, 1);
    copied |= Check(67, 3, 1, "p020=Renamed&ok=OK");
  }
  EXPECT_EQ(copied & never_read, 0u);
}

// Each post's edit lands, from the page's own snapshot.
TEST_F(ConfigSnapshot, PostsWriteBackWhatTheyChanged) {
  Check(67, 1, 1, "p020=Power-1&p021=0&p130=Outlet+A&p140=12&p200=5&p150=1&ok=OK");
  EXPECT_STREQ(shared_segment->unit_config[0].output_name[0], "Outlet A");
  EXPECT_EQ(shared_segment->unit_config[0].changed, 1);
  EXPECT_STREQ(shared_segment->set_requests[0][SLOT_CGI].name, "Power-1");
  Check(48, 6, 1, "p021=0&p052=4711&p062=0&p062=1&ok=1");
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].access_changed, 1);
  Check(49, 5, 2, "p021=1&S1=01&M1=04&L1=01&ok=1");
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].combinations_changed, 1);
  shared_segment->client_slots[SLOT_CGI].combinations_changed = 0;
  Check(71, 5, 3, "p2003=ups-east&p2013=10.1.2.3&p2023=6010&p2043=1&ok=1");
  EXPECT_EQ(shared_segment->client_slots[SLOT_CGI].combinations_changed, 1);
  EXPECT_STREQ(shared_segment->shutdown_servers[2][3].name, "ups-east");
}

}  // namespace
