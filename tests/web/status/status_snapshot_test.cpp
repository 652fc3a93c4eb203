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

constexpr RegionSet NEVER_SHOWN = Region_Bit(REGION_ALARM_LIST) | Region_Bit(REGION_STATUS_CHANGE_LIST);

class StatusSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    Fill_Request_Segment(NEVER_SHOWN);
    cgi_program = &STATUS_PROGRAM;
    shared_segment->general_settings.supply_monitoring[0] = 2;
    Fill_Unit(0, 2);
    Fill_Unit(1, 4);
    Fill_Unit(2, 6);
    Fill_Unit(3, 15);
    ASSERT_EQ(chdir(NRV_WEB_SOURCE), 0);
  }

  RegionSet Check(unsigned page, unsigned unit_field, const char* form = nullptr) {
    char query[24];
    snprintf(query, sizeof query, "%.3u%.2u0117%.10u", page, unit_field, 4294967295u);
    return Check_Request(Status_Page_Reads(page), Status_Serve, query, form);
  }
};

TEST_F(StatusSnapshot, EveryPageHoldsWhatItReads) {
  RegionSet copied = 0;
  // The unit pages of every kind (plain, refreshing, with a clear request).
  const uint8_t types[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 23};
  for (uint8_t t : types) {
    const unsigned u = t % 4;
    Fill_Unit(u, t);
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
  EXPECT_EQ(copied & NEVER_SHOWN, 0u);
}

}  // namespace
