// nrvstatus copies in what its page reads and no more: every page of the
// table, for every unit kind, prints and writes the same whatever fills the
// regions its snapshot leaves out, and the lists no status page shows are
// never copied. In a private board, one child process per request.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/shm.h"
#include "tests/web/image_fill.h"
#include "web/common/cgi_program.h"
#include "web/status/status_dispatch.h"
#include "web/status/status_request.h"

namespace {

void Fill_Texts() {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
  }
}

// A unit of type with eight sensors of mixed kinds, values and states.
void Unit(unsigned u, uint8_t type) {
  UnitConfig& c = shared_segment->unit_config[u];
  UnitStatus& s = shared_segment->unit_status[u];
  c.unit_type = type;
  c.serial = 1000 + u;
  c.module_mask = 0x05;
  snprintf(s.name, sizeof s.name, "Unit-%u", u + 1);
  s.unit_state = UNIT_STATE_OK;
  s.summary = 1 + u % 3;
  s.sensor_count = 8;
  s.output_count = 2;
  const uint8_t kinds[] = {10, 12, 4, 16, 38, 100, 103, 108};
  for (unsigned i = 0; i < 8; i++) {
    c.sensor_type[i] = kinds[(i + u) % 8];
    snprintf(c.sensor_name[i], sizeof c.sensor_name[i], "S%u.%u", u + 1, i + 1);
    s.sensor_value[i] = static_cast<int32_t>(80 + 11 * i);
    s.message_status[i] = static_cast<uint8_t>(4 + i % 5);
    s.output_type[i] = static_cast<uint8_t>(i % 2 ? 9 : 7);
  }
}

void Set_Form(const char* form) {
  setenv("REQUEST_METHOD", "GET", 1);
  setenv("QUERY_STRING", form, 1);
}

class StatusSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    memset(shared_segment, 0, sizeof *shared_segment);
    Fill_Texts();
    cgi_program = &STATUS_PROGRAM;
    SharedSegment& s = *shared_segment;
    s.admin_session = {1, {}, -1, 10, "admin", 0};
    s.general_settings.web_mode = 1;
    s.general_settings.supply_monitoring[0] = 2;
    s.system_state.hw_generation = 1;
    strcpy(s.system_state.tz_text, "CET-1CEST");
    // The lists the pages never show, filled, so a copy of them would show.
    memset(&s.alarm_list, 0x3C, sizeof s.alarm_list);
    memset(&s.status_change_list, 0x3C, sizeof s.status_change_list);
    Unit(0, 2);
    Unit(1, 4);
    Unit(2, 6);
    Unit(3, 15);
    unsetenv("REQUEST_METHOD");
    unsetenv("QUERY_STRING");
    ASSERT_EQ(chdir(NRV_WEB_SOURCE), 0);
  }

  RegionSet Check(unsigned page, unsigned unit_field, const char* form = nullptr) {
    char query[24];
    snprintf(query, sizeof query, "%.3u%.2u0117%.10u", page, unit_field, 4294967295u);
    if (form) Set_Form(form);
    RegionSet changed = Expect_Snapshot_Holds_What_Page_Reads(
        Status_Page_Reads(page),
        [&] {
          char name[] = "nrvstatus.cgi";
          char* argv[] = {name, query, nullptr};
          Status_Serve(2, argv);
        },
        std::string("page ") + query + (form ? form : ""));
    unsetenv("REQUEST_METHOD");
    unsetenv("QUERY_STRING");
    return changed;
  }
};

TEST_F(StatusSnapshot, EveryPageHoldsWhatItReads) {
  const RegionSet never_shown = Region_Bit(REGION_ALARM_LIST) | Region_Bit(REGION_STATUS_CHANGE_LIST);
  RegionSet copied = 0;
  // The unit pages of every kind (plain, refreshing, with a clear request).
  const uint8_t types[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 23};
  for (uint8_t t : types) {
    const unsigned u = t % 4;
    Unit(u, t);
    copied |= Check(108 + t, u + 1);
    copied |= Check(198 + t, u + 1);
    copied |= Check(248 + t, u + 1, "clear=1");
  }
  // Overview, supply, the rack pages and their posts, the LEDs, the layout, an unknown page.
  const struct {
    unsigned page, unit_field;
    const char* form;
  } pages[] = {
      {100, 1, nullptr}, {101, 2, nullptr}, {102, 1, "clear=1"}, {100, 5, nullptr}, {180, 5, nullptr},
      {181, 6, nullptr}, {182, 5, "clear=1"}, {169, 1, nullptr}, {170, 4, nullptr}, {171, 4, nullptr},
      {172, 4, "p2101=Bau+C&p2106=Rack+Nord&end=1"}, {173, 4, nullptr}, {174, 4, "p2113=srv&p2114=2&end=1"},
      {175, 4, nullptr}, {176, 4, nullptr}, {263, 4, "led_on=1"}, {150, 1, nullptr}, {177, 1, nullptr},
  };
  for (const auto& p : pages) copied |= Check(p.page, p.unit_field, p.form);
  EXPECT_EQ(copied & never_shown, 0u);
}

}  // namespace
