#include "daemon/base/shared_copy.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/shm_copy.h"
#include "common/shm_field.h"
#include "common/syslog_line.h"
#include "daemon/base/debug.h"
#include "daemon/base/time_base.h"

SharedSegment nrv_work;
// What the segment held at the last copy-in, kept only for the regions written
// back by changed bytes; such a publication writes back only what the daemon
// changed since, so requests of other programs survive.
static SharedSegment nrv_shadow;

uint8_t Save_Changed;
uint8_t state_dirty;
uint8_t Save_UnitSaveGeneral;
uint8_t Save_Net;
uint8_t status_changes_dirty;
uint8_t alarm_list_dirty;
uint8_t alarm_history_dirty;
uint8_t event_log_dirty;
// The last publication was dropped (lock failed, segment removed).
static uint8_t publish_failed;

namespace {

// The counter moves in 100 ms steps: 900 on it is less than a second of real
// time between two refreshes of the rings.
constexpr uint32_t RING_REFRESH_MS = 900;
uint32_t rings_published_at;

// The regions the publication writes back by changed bytes; only these keep
// a shadow.
constexpr RegionId merged_regions[] = {REGION_UNIT_STATUS,      REGION_UNIT_CONFIG,        REGION_SYSTEM_STATE,
                                       REGION_GENERAL_SETTINGS, REGION_STATUS_CHANGE_LIST, REGION_NET_CONFIG};

// The shadow of the merged regions among these takes what the working copy
// holds (after a copy-in, or after they were written whole).
void Take_Shadow(const RegionId* regions, int count) {
  for (int i = 0; i < count; i++) {
    const RegionId id = regions[i];
    bool merged = false;
    for (RegionId m : merged_regions) merged = merged || m == id;
    if (merged) memcpy(Region_Ptr(&nrv_shadow, id), Region_Ptr(&nrv_work, id), shm_regions[id].size);
  }
}

// Puts region on the list when its flag is set or force; clears the flag.
void Publish_If(ShmCopy* list, int* n, uint8_t* flag, bool force, ShmCopy entry) {
  if (*flag || force) list[(*n)++] = entry;
  *flag = 0;
}

}  // namespace

int Copy_From_Shared() {
  static const RegionId copy_in[] = {
      REGION_UNIT_STATUS,  REGION_UNIT_CONFIG,        REGION_SYSTEM_STATE, REGION_GENERAL_SETTINGS,
      REGION_HARDWARE_INFO, REGION_STATUS_CHANGE_LIST, REGION_NET_CONFIG,   REGION_BUS_STATUS,
  };
  constexpr int count = sizeof copy_in / sizeof copy_in[0];
  if (Shm_Copy_In(&nrv_work, nullptr, copy_in, count) < 0) return -1;
  Take_Shadow(copy_in, count);
  return 0;
}

void Copy_To_Shared(uint8_t publish_all, uint8_t publish_tables) {
  if (publish_failed) publish_all = publish_tables = 1;
  // At start-up the segment may hold anything: publish_all writes whole regions.
  const ShmCopyMode merge = publish_all ? COPY_WHOLE : COPY_CHANGED;
  ShmCopy list[16];
  int n = 0;
  list[n++] = {REGION_UNIT_STATUS, merge};
  list[n++] = {REGION_BUS_COMMAND, COPY_WHOLE};
  list[n++] = {REGION_ACTIVE_INPUTS, COPY_WHOLE};
  // The rings are large and rarely change: written when they did, and
  // refreshed now and then so that a stray write does not stand.
  const bool refresh = publish_all || now - rings_published_at >= RING_REFRESH_MS;
  if (refresh) rings_published_at = now;
  Publish_If(list, &n, &alarm_list_dirty, refresh, {REGION_ALARM_LIST, COPY_WHOLE});
  Publish_If(list, &n, &alarm_history_dirty, refresh, {REGION_ALARM_HISTORY, COPY_WHOLE});
  Publish_If(list, &n, &event_log_dirty, refresh, {REGION_EVENT_LOG, COPY_WHOLE});
  if (Save_Changed || publish_all) {
    list[n++] = {REGION_UNIT_CONFIG, merge};
    Save_Changed = 0;
    if (nrv_debug_mask & 2) printf("Save_Changed\n");
  }
  if (state_dirty || publish_all) {
    list[n++] = {REGION_SYSTEM_STATE, merge};
    state_dirty = 0;
  }
  if (Save_UnitSaveGeneral || publish_all) {
    list[n++] = {REGION_GENERAL_SETTINGS, merge};
    Save_UnitSaveGeneral = 0;
    if (nrv_debug_mask & 2) printf("Save_UnitSaveGeneral\n");
  }
  if (Save_Net || publish_all) {
    list[n++] = {REGION_NET_CONFIG, merge};
    Save_Net = 0;
    if (nrv_debug_mask & 2) printf("Save_Net\n");
  }
  if (publish_tables) {
    list[n++] = {REGION_COMBINATIONS, COPY_WHOLE};
    list[n++] = {REGION_COMBINATION_LOGIC, COPY_WHOLE};
    list[n++] = {REGION_SHUTDOWN_SERVERS, COPY_WHOLE};
    list[n++] = {REGION_ACCESS_TABLE, COPY_WHOLE};
    list[n++] = {REGION_USER_TABLE, COPY_WHOLE};
    if (nrv_debug_mask & 2) printf("Combi/Access->shared\n");
  }
  const bool changes = status_changes_dirty;
  if (changes) {
    list[n++] = {REGION_STATUS_CHANGE_LIST, merge};
    status_changes_dirty = 0;
  }
  ShmCopyOutcome outcome;
  publish_failed = Shm_Copy_Out(&nrv_work, &nrv_shadow, list, n, nullptr, &outcome) < 0;
  if (outcome.result == COPY_REFUSED) Tell_Program_Fault(outcome.why);
  if (publish_failed) {
    status_changes_dirty |= changes;
    return;
  }
  for (int i = 0; i < n; i++) {
    if (list[i].mode == COPY_WHOLE) Take_Shadow(&list[i].region, 1);
  }
  // Readers look at the list once this byte is set, so it follows the copy.
  if (changes) Shm_Put_Byte(&shared_segment->client_slots[SLOT_DAEMON].changes_published, 1);
}

int Copy_Regions_In(const RegionId* regions, int count) {
  if (Shm_Copy_In(&nrv_work, nullptr, regions, count) < 0) return -1;
  Take_Shadow(regions, count);
  return 0;
}

namespace {

size_t Work_Offset(const uint8_t* work_byte) {
  return static_cast<size_t>(work_byte - reinterpret_cast<const uint8_t*>(&nrv_work));
}

}  // namespace

uint8_t Copy_In_Value(const uint8_t* work_byte) {
  return reinterpret_cast<const uint8_t*>(&nrv_shadow)[Work_Offset(work_byte)];
}

int Settle_Change_Mark(uint8_t* work_byte, uint8_t to) {
  const size_t offset = Work_Offset(work_byte);
  uint8_t* seen = reinterpret_cast<uint8_t*>(&nrv_shadow) + offset;
  uint8_t expected = *seen;
  uint8_t* field = reinterpret_cast<uint8_t*>(shared_segment) + offset;
  const int changed = expected != to && Shm_Swap_Byte_If(field, expected, to);
  // Copy and copy-in record agree, so a publication never writes this byte.
  *work_byte = to;
  *seen = to;
  return changed;
}
