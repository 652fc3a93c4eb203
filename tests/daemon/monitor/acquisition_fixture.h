// A daemon working copy and a segment in process memory for the acquisition
// tests: no board, no unitbus; the test writes the bus image and the clock.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/monitor/thresholds.h"
#include "daemon/monitor/unit_cycle.h"
#include "daemon/units/unit_values.h"

class AcquisitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static SharedSegment segment;
    memset(&segment, 0, sizeof segment);
    memset(&nrv_work, 0, sizeof nrv_work);
    shared_segment = &segment;
    now = 1000;
    Save_Changed = 0;
    Reset_Thresholds();
    memset(first_fetch, 0, sizeof first_fetch);
    memset(pending_job, 0, sizeof pending_job);
    memset(group_transfer_flag, 0, sizeof group_transfer_flag);
    first_fetch_mask = 0;
    for (uint8_t u = 0; u < UNIT_COUNT; u++) Reset_Unit(u);
  }
  void TearDown() override { shared_segment = nullptr; }

  UnitConfig& cfg(int u = 0) { return nrv_work.unit_config[u]; }
  UnitStatus& st(int u = 0) { return nrv_work.unit_status[u]; }
  BusStatus& bus(int u = 0) { return nrv_work.bus_status[u]; }
  SharedSegment& seg() { return *shared_segment; }

  // A unit of the given kind, configured as the bus reports it and in state ok.
  void Configure_Unit(int u, uint8_t unit_type, std::initializer_list<uint8_t> sensor_types,
                      std::initializer_list<uint8_t> output_types = {}) {
    bus(u).unit_type = unit_type;
    cfg(u).unit_type = unit_type;
    bus(u).serial = 4711;
    cfg(u).serial = 4711;
    bus(u).unit_state = UNIT_STATE_OK;
    memcpy(bus(u).name, "Rack 7", 7);
    uint8_t i = 0;
    for (uint8_t t : sensor_types) {
      bus(u).sensor_type[i] = t;
      cfg(u).sensor_type[i] = t;
      i++;
    }
    bus(u).value_count = i;
    uint8_t j = 0;
    for (uint8_t t : output_types) {
      bus(u).output_type[j] = t;
      st(u).output_type[j] = t;
      j++;
    }
    bus(u).output_count = j;
    st(u).unit_state = UNIT_STATE_OK;
  }

  // Puts text number n into the segment's language table.
  void Put_Text(int n, const char* text) {
    size_t len = strlen(text) + 1;
    memcpy(seg().text_pool + pool_end, text, len);
    seg().text_offsets[n] = static_cast<uint16_t>(pool_end);
    pool_end += len;
  }
  size_t pool_end = 1;  // offset 0 holds the empty text
};
