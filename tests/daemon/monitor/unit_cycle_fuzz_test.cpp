// Robustness of the unit supervisor against whatever the segment holds: bus
// answers, unit states and counts from unitbus, commands and requests from
// any client, counts from a record file. Nothing may index past a record,
// and the handshake must stay within its states.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "daemon/base/shared_copy.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/panel.h"
#include "daemon/monitor/unit_cycle.h"
#include "tests/daemon/monitor/unit_cycle_doubles.h"
#include "tests/daemon/monitor/unit_driver.h"

namespace {

TEST(UnitCycleFuzz, RandomSegmentBytesKeepTheSupervisorInBounds) {
  std::mt19937 rng(20261212);
  auto byte = [&] { return static_cast<uint8_t>(rng()); };
  for (int round = 0; round < 40; round++) {
    Driver_Start(rng());
    Reset_Calls();
    for (int pass = 0; pass < 300; pass++) {
      const int unit = static_cast<int>(rng() % UNIT_COUNT);
      BusStatus& bus = nrv_work.bus_status[unit];
      switch (rng() % 10) {
        case 0: bus.handshake_status = byte(); break;
        case 1: bus.unit_state = byte(); break;
        case 2: bus.unit_type = byte(); break;
        case 3: bus.received_parts = byte(); bus.value_count = byte(); break;
        case 4: nrv_work.unit_config[unit].message_count = byte(); break;
        case 5: nrv_work.unit_status[unit].unit_state = byte(); break;
        case 6: driver_segment->client_slots[rng() % CLIENT_SLOT_COUNT].client_command = byte(); break;
        case 7: driver_segment->set_requests[unit][rng() % CLIENT_SLOT_COUNT].r_request = byte(); break;
        case 8: nrv_work.unit_status[unit].message_status[rng() % UNIT_MESSAGES] = byte(); break;
        default: panel_key = byte() & 1; break;
      }
      Driver_Pass(static_cast<uint32_t>(rng() % 3000));
      for (int u = 0; u < UNIT_COUNT; u++) {
        ASSERT_LE(handshake_state[u], HS_LOST);
        const uint8_t job = pending_job[u];
        ASSERT_TRUE(job == JOB_NONE || (job >= JOB_SEND_K && job <= JOB_SEND_R)) << static_cast<int>(job);
        ASSERT_LE(nrv_work.bus_command[u].handshake_command, BUS_CMD_SEND_R);
      }
      ASSERT_LT(nrv_work.status_change_list.newest, STATUS_CHANGE_COUNT);
      ASSERT_TRUE(unit_led_level >= 2 && unit_led_level <= 5);
      ASSERT_LE(unit_buzzer_level, 3);
    }
  }
}

}  // namespace
