// Message states of the rack RFID controllers: one message per height unit,
// from the slot states that the tag processing leaves.
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/messages.h"
#include "daemon/monitor/messages_frame.h"

namespace {

// A tag (4) is ok behind the latch, a fault (2) or an unknown state of the
// slot (7) after the delay, a device outside the rack or overlapping another
// (10) at once.
constexpr StateRules vam_rules = {
    MR_OFF, MR_OFF, MR_ALARM, MR_STATE_2, MR_OK,
    MR_OFF, MR_OFF, MR_WARNING, MR_OFF, MR_OFF, MR_FAULT};

}  // namespace

void Evaluate_Messages_Vam() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) {
    if (nrv_work.unit_config[unit].unit_type != UNIT_TYPE_VAM) continue;
    Note_Download(unit);
    UnitStatus& status = nrv_work.unit_status[unit];
    const uint8_t count = Message_Loop_Count(nrv_work.unit_config[unit].message_count);
    for (uint8_t j = 0; j < count; j++) {
      const uint8_t state = status.sensor_state[j];
      Note_Sensor_State(unit, j, state);
      Apply_Message_Rule(unit, j, state > 10 ? MR_OFF : Rule_For_State(vam_rules, state), OUTPUT_COLUMN_IO);
    }
    status.clear_request = 0;
  }
}
