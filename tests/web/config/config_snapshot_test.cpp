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
#include <sys/prctl.h>
#include <unistd.h>

#include "common/client_slot.h"
#include "common/loaded_mark.h"
#include "common/shm.h"
#include "tests/web/image_fill.h"
#include "web/common/cgi_program.h"
#include "web/config/config_request.h"

namespace {

constexpr RegionSet NEVER_READ = Region_Bit(REGION_BUS_STATUS) | Region_Bit(REGION_NET_CONFIG) |
                                 Region_Bit(REGION_STATUS_CHANGE_LIST) | Region_Bit(REGION_ALARM_HISTORY) |
                                 Region_Bit(REGION_EVENT_LOG);

class ConfigSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    Fill_Request_Segment(NEVER_READ);
    cgi_program = &CONFIG_PROGRAM;
    // nrvget takes a post only while nrv_main runs: the test stands in for it.
    prctl(PR_SET_NAME, "nrv_main");
    shared_segment->client_slots[SLOT_DAEMON].pid = getpid();
    Put_Loaded_Mark(getpid());
    Fill_Unit(0, 9);
    Fill_Unit(1, 3);
    Fill_Unit(2, 2);
    Fill_Unit(3, 6);
  }

  RegionSet Check(unsigned page, unsigned unit_field, unsigned sub_field, const char* form = nullptr) {
    char query[24];
    snprintf(query, sizeof query, "%.2u%.2u%.2u17%.10u", page, unit_field, sub_field, 4294967295u);
    return Check_Request(Config_Page_Reads(page), Config_Serve, query, form);
  }
};

TEST_F(ConfigSnapshot, EveryPageHoldsWhatItReads) {
  RegionSet copied = 0;
  for (unsigned page : {47u, 48u, 49u, 50u, 51u, 53u, 54u, 67u, 71u, 99u}) {
    for (unsigned unit_field = 1; unit_field <= 9; unit_field++) copied |= Check(page, unit_field, 1);
  }
  // The unit page of every kind, shown and posted back.
  const uint8_t types[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 23};
  for (uint8_t t : types) {
    Fill_Unit(2, t);
    copied |= Check(47, 3, 1);
    copied |= Check(67, 3, 1, "p020=Renamed&ok=OK");
  }
  EXPECT_EQ(copied & NEVER_READ, 0u);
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
