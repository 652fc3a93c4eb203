// nrv_main's copy-in and publication on a segment of a private board.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

namespace {

uint8_t* Segment_Bytes() { return reinterpret_cast<uint8_t*>(shared_segment); }
uint8_t* Work_Bytes() { return reinterpret_cast<uint8_t*>(&nrv_work); }

bool Region_All(const uint8_t* image, RegionId id, uint8_t value) {
  const RegionInfo& r = shm_regions[id];
  for (uint32_t i = 0; i < r.size; i++) {
    if (image[r.offset + i] != value) return false;
  }
  return true;
}

class SharedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    Save_Changed = state_dirty = Save_UnitSaveGeneral = Save_Net = status_changes_dirty = 0;
    // Rings published just now: the next refresh is 900 ms of the counter away.
    now = 0;
    Copy_To_Shared(1, 0);
    memset(Segment_Bytes(), 0xAA, SHM_SIZE);
    Copy_From_Shared();
  }
};

TEST_F(SharedCopy, PassWithoutDirtyFlagPublishesOnlyTheDaemonsOwnLists) {
  memset(Work_Bytes(), 0x55, SHM_SIZE);
  Copy_To_Shared(0, 0);

  const RegionId always[] = {REGION_UNIT_STATUS, REGION_BUS_COMMAND, REGION_ACTIVE_INPUTS};
  for (int id = 0; id < REGION_COUNT; id++) {
    bool published = std::find(std::begin(always), std::end(always), id) != std::end(always);
    EXPECT_TRUE(Region_All(Segment_Bytes(), RegionId(id), published ? 0x55 : 0xAA)) << shm_regions[id].name;
  }
}

TEST_F(SharedCopy, DirtyFlagsPublishTheirRegionOnceAndClear) {
  const struct {
    uint8_t* flag;
    RegionId region;
  } cases[] = {
      {&Save_Changed, REGION_UNIT_CONFIG},
      {&state_dirty, REGION_SYSTEM_STATE},
      {&Save_UnitSaveGeneral, REGION_GENERAL_SETTINGS},
      {&Save_Net, REGION_NET_CONFIG},
      {&alarm_list_dirty, REGION_ALARM_LIST},
      {&alarm_history_dirty, REGION_ALARM_HISTORY},
      {&event_log_dirty, REGION_EVENT_LOG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shm_regions[c.region].name);
    Copy_From_Shared();
    Region_Ptr(&nrv_work, c.region)[0] = 0x11;
    Copy_To_Shared(0, 0);
    EXPECT_EQ(Region_Ptr(shared_segment, c.region)[0], 0xAA) << "published without its flag";
    *c.flag = 1;
    Copy_To_Shared(0, 0);
    EXPECT_EQ(Region_Ptr(shared_segment, c.region)[0], 0x11);
    EXPECT_EQ(*c.flag, 0);
  }
}

TEST_F(SharedCopy, UnchangedRingsAreRefreshedWithinASecondOfTheCounter) {
  const RegionId rings[] = {REGION_ALARM_LIST, REGION_ALARM_HISTORY, REGION_EVENT_LOG};
  for (RegionId id : rings) memset(Region_Ptr(&nrv_work, id), 0x55, shm_regions[id].size);
  // Across the counter's wrap: intervals are unsigned differences.
  const uint32_t start = 0xFFFFFE00u;
  now = start;
  Copy_To_Shared(0, 0);
  for (RegionId id : rings) EXPECT_TRUE(Region_All(Segment_Bytes(), id, 0x55)) << shm_regions[id].name;

  // A stray write into the segment stands until the refresh, no longer.
  for (RegionId id : rings) Region_Ptr(shared_segment, id)[7] = 0x77;
  now = start + 800;
  Copy_To_Shared(0, 0);
  for (RegionId id : rings) EXPECT_EQ(Region_Ptr(shared_segment, id)[7], 0x77) << shm_regions[id].name;
  now = start + 900;
  Copy_To_Shared(0, 0);
  for (RegionId id : rings) EXPECT_TRUE(Region_All(Segment_Bytes(), id, 0x55)) << shm_regions[id].name;
}

TEST_F(SharedCopy, StatusChangesSetThePublishedByteOfSlotZero) {
  shared_segment->client_slots[SLOT_DAEMON].changes_published = 0;
  Copy_From_Shared();
  nrv_work.status_change_list.entries[0].date = 7;
  status_changes_dirty = 1;
  Copy_To_Shared(0, 0);
  EXPECT_EQ(Segment_Bytes()[258548 + 86], 1);
  EXPECT_EQ(shared_segment->status_change_list.entries[0].date, 7);
  EXPECT_EQ(status_changes_dirty, 0);
}

TEST_F(SharedCopy, PublicationKeepsAnotherProgramsChangeMadeDuringThePass) {
  shared_segment->system_state.quit_request = 0;
  Copy_From_Shared();
  // Another program asks the daemon to stop while the pass runs.
  shared_segment->system_state.quit_request = 1;
  nrv_work.system_state.overall_state = 4;
  state_dirty = 1;
  Copy_To_Shared(0, 0);
  EXPECT_EQ(shared_segment->system_state.quit_request, 1);
  EXPECT_EQ(shared_segment->system_state.overall_state, 4);
}

TEST_F(SharedCopy, ConfigPublicationKeepsTheBusDaemonsInPlaceByteBesideTheDaemonsOwnChange) {
  Copy_From_Shared();
  // unitbus marks height unit 4 of a rack controller vacant, in place and
  // without the lock, while the daemon edits height unit 5 in its copy.
  shared_segment->unit_config[0].sensor_type[3] = 1;
  nrv_work.unit_config[0].sensor_type[4] = 38;
  Save_Changed = 1;
  Copy_To_Shared(0, 0);
  EXPECT_EQ(shared_segment->unit_config[0].sensor_type[3], 1);
  EXPECT_EQ(shared_segment->unit_config[0].sensor_type[4], 38);
  // The next copy-in takes the bus daemon's byte, so later saves keep it too.
  Copy_From_Shared();
  EXPECT_EQ(nrv_work.unit_config[0].sensor_type[3], 1);
}

TEST_F(SharedCopy, StartUpPublishesEveryRegionWhole) {
  memset(Work_Bytes(), 0x55, SHM_SIZE);
  // A leftover byte in the segment that the working copy happens to match.
  Copy_From_Shared();
  memset(Work_Bytes(), 0x55, SHM_SIZE);
  Copy_To_Shared(1, 1);
  const RegionId published[] = {
      REGION_UNIT_STATUS,  REGION_UNIT_CONFIG,     REGION_SYSTEM_STATE,      REGION_GENERAL_SETTINGS,
      REGION_NET_CONFIG,   REGION_BUS_COMMAND,     REGION_ACTIVE_INPUTS,     REGION_ALARM_LIST,
      REGION_ALARM_HISTORY, REGION_EVENT_LOG,      REGION_COMBINATIONS,      REGION_COMBINATION_LOGIC,
      REGION_SHUTDOWN_SERVERS, REGION_ACCESS_TABLE, REGION_USER_TABLE,
  };
  for (RegionId id : published) EXPECT_TRUE(Region_All(Segment_Bytes(), id, 0x55)) << shm_regions[id].name;
  EXPECT_TRUE(Region_All(Segment_Bytes(), REGION_CLIENT_SLOTS, 0xAA));
  EXPECT_TRUE(Region_All(Segment_Bytes(), REGION_BUS_STATUS, 0xAA));

  // What was written whole is what the next merge compares with: another
  // program's change made after the start-up survives the daemon's next one.
  shared_segment->unit_status[2].name[0] = 'x';
  nrv_work.unit_status[1].name[0] = 'y';
  Copy_To_Shared(0, 0);
  EXPECT_EQ(shared_segment->unit_status[2].name[0], 'x');
  EXPECT_EQ(shared_segment->unit_status[1].name[0], 'y');
}

}  // namespace
