// Robustness of the request processor and the session ageing against
// whatever other programs leave in the segment: random client slots, unit
// names without terminator, odd versions and download values, sessions with
// any bytes and time-outs. Every request must be taken, nothing may read or
// write out of bounds (the sanitizer build runs this too).
#include <climits>
#include <cstddef>
#include <random>

#include "common/unit_type.h"
#include "request_fixture.h"

namespace {

using RequestsFuzz = RequestBoard;

const size_t request_bytes[] = {
    offsetof(ClientSlot, access_changed),   offsetof(ClientSlot, combinations_changed),
    offsetof(ClientSlot, users_changed),    offsetof(ClientSlot, defaults_request),
    offsetof(ClientSlot, tz_request),       offsetof(ClientSlot, modem_request),
    offsetof(ClientSlot, modem_files_request), offsetof(ClientSlot, dialout_request),
    offsetof(ClientSlot, snmp_changed),     offsetof(ClientSlot, resend_request),
    offsetof(ClientSlot, clear_history_request), offsetof(ClientSlot, clear_events_request),
    offsetof(ClientSlot, ping_request),
};

template <typename T>
void Fill_Random(std::mt19937& rng, T& record) {
  uint8_t* p = reinterpret_cast<uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; i++) p[i] = static_cast<uint8_t>(rng());
}

TEST_F(RequestsFuzz, RandomSlotsAndSessionsAreTakenWithinBounds) {
  std::mt19937 rng(1103);
  const int32_t odd_values[] = {0, 1, -1, INT_MIN, INT_MAX, 999, -999, 1000000};
  uint32_t t = 0;
  Pass(t);
  for (int round = 0; round < 150; round++) {
    SCOPED_TRACE(round);
    for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
      ClientSlot& slot = Slot(k);
      Fill_Random(rng, slot);
      slot.reboot_request = 0;  // a reboot waits 5 s; its own test covers it
    }
    for (int u = 0; u < UNIT_COUNT; u++) {
      Fill_Random(rng, shared_segment->unit_status[u].name);
      shared_segment->unit_config[u].unit_type = rng() % 2 ? static_cast<uint8_t>(UNIT_TYPE_VAM) : static_cast<uint8_t>(rng());
      shared_segment->vam_unit_data[u].sw_controller = odd_values[rng() % 8];
      shared_segment->vam_unit_data[u].sw_antenna = odd_values[rng() % 8];
    }
    Fill_Random(rng, shared_segment->admin_session);
    for (Session& s : shared_segment->sessions) Fill_Random(rng, s);
    nrv_work.user_table.admin_timeout = odd_values[rng() % 8];
    for (int i = 0; i < USER_SESSIONS; i++) {
      nrv_work.user_table.user_timeout[i] = odd_values[rng() % 8];
      Fill_Random(rng, nrv_work.user_table.user_name[i]);
    }
    clock_shift = rng() % 4 == 0 ? odd_values[rng() % 8] : 0;

    Pass(t += 100);
    Age_Admin_Session();
    Age_User_Sessions();

    for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
      const uint8_t* slot = reinterpret_cast<const uint8_t*>(&Slot(k));
      for (size_t offset : request_bytes) EXPECT_EQ(slot[offset], 0) << "slot " << k << " +" << offset;
      EXPECT_EQ(Slot(k).net_reload & NET_RELOAD_REQUEST, 0) << "slot " << k;
      for (uint8_t progress : Slot(k).download_progress) EXPECT_LE(progress, DOWNLOAD_ENDED_ABOVE);
    }
  }
}

}  // namespace
