// The fixture of the message-state tests: unit 0 of a kind on the daemon's
// working copy and a private segment image, one block per call.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/units/schedule_gates.h"
#include "daemon/units/unit_values.h"

inline std::unique_ptr<SharedSegment> segment_image(new SharedSegment);

class MessagesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&nrv_work, 0, sizeof nrv_work);
    memset(segment_image.get(), 0, sizeof *segment_image);
    shared_segment = segment_image.get();
    for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) Forget_Sent_Changes(unit);
    Reset_Message_States();
    memset(group_transfer_flag, 0, sizeof group_transfer_flag);
    memset(output_group_switched, 0, sizeof output_group_switched);
    transfer_start_flag = 0;
    Save_Changed = 0;
    now = 0;
  }
  void TearDown() override { shared_segment = nullptr; }

  // Unit 0 of the given kind with `count` messages, sensor slots of `sensor_type`.
  void Unit(uint8_t unit_type, uint8_t count, uint8_t sensor_type = SENSOR_TYPE_TEMPERATURE) {
    config().unit_type = unit_type;
    config().message_count = count;
    status().sensor_count = count;
    status().unit_state = UNIT_STATE_OK;
    for (int j = 0; j < UNIT_MESSAGES; j++) {
      config().sensor_type[j] = sensor_type;
      status().message_status[j] = MSG_STATUS_OFF;
      status().sensor_state[j] = SENSOR_STATE_OK;
    }
  }
  UnitStatus& status(int unit = 0) { return nrv_work.unit_status[unit]; }
  UnitConfig& config(int unit = 0) { return nrv_work.unit_config[unit]; }
  SetRequest& request(int slot, int unit = 0) { return shared_segment->set_requests[unit][slot]; }
  uint8_t& message(int j) { return status().message_status[j]; }

  // One 1000 ms block of the evaluation.
  void Block(void (*evaluation)()) {
    evaluation();
    now += 1000;
  }
  void Schedule(int i, uint8_t action, uint8_t state = 1) {
    nrv_work.general_settings.schedule_action[i] = action;
    nrv_work.system_state.schedule_state[i] = state;
  }
};

// A sensor state (or an output state) and the message it makes.
struct StateCase {
  uint8_t sensor_state;
  uint8_t message_status;
};
