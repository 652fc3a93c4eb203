// A unit forgotten, and the message defaults of newly present sensors.
#include <cstring>

#include "common/text_format.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/acquisition.h"
#include "daemon/monitor/acquisition_rules.h"
#include "daemon/monitor/limit_transfer.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/units/unit_values.h"

// Message names: language text 2000 + sensor type, with unit and message number.
constexpr int TEXT_SENSOR_NAME = 2000;
// A delayed-input sensor waits this many seconds before its message.
constexpr int32_t DELAYED_SENSOR_DELAY_S = 10;

// Status and configuration are zeroed, and then the type and state are set explicitly. The unit's
// output history, limit edits and sent changes are dropped as well.
void Reset_Unit(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  memset(&nrv_work.unit_status[unit], 0, sizeof(UnitStatus));
  memset(&nrv_work.unit_config[unit], 0, sizeof(UnitConfig));
  nrv_work.unit_config[unit].unit_type = UNIT_TYPE_NONE;
  nrv_work.unit_status[unit].unit_state = UNIT_STATE_ABSENT;
  Forget_Output_History(unit);
  Forget_Limit_Edits(unit);
  Forget_Sent_Changes(unit);
}

// A count of 255 takes the clamped sensor count and sets every message past it to OFF. Any count
// is capped at UNIT_MESSAGES. For example, with sensor_count 5, messages from 5 up go OFF and
// message_count becomes 5. Only messages with status NEW get the defaults.
void Set_New_Sensor_Defaults(uint8_t unit, uint8_t count, uint8_t flag) {
  if (unit >= UNIT_COUNT) return;
  UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  if (count == 255) {
    count = static_cast<uint8_t>(Clamp_Count(st->sensor_count, MAX_UNIT_SENSORS));
    for (int m = count; m < UNIT_MESSAGES; m++) st->message_status[m] = MSG_STATUS_OFF;
  }
  count = count > UNIT_MESSAGES ? UNIT_MESSAGES : count;
  cfg->message_count = count;
  for (uint8_t m = 0; m < count; m++) {
    if (st->message_status[m] != MSG_STATUS_NEW) continue;
    const uint8_t type = cfg->sensor_type[m];
    cfg->latch_flag[m] = 0;
    cfg->schedule_mask[m] = 0;
    cfg->delay[m] = type == SENSOR_TYPE_DELAYED ? DELAYED_SENSOR_DELAY_S : 0;
    cfg->relay_flag[m] = 1;
    cfg->buzzer_flag[m] = 1;
    memset(cfg->report_flag[m], 1, sizeof cfg->report_flag[m]);
    // Slots past the output table have no output.
    const uint8_t output_type = m < UNIT_OUTPUTS ? st->output_type[m] : 1;
    // A message goes OFF only when it has no configured sensor and also has no output (output type
    // 1) or flag is 1.
    const bool off = type == SENSOR_TYPE_NONE && (output_type == 1 || flag == 1);
    st->message_status[m] = off ? MSG_STATUS_OFF : MSG_STATUS_NEW;
    // Unit and message are numbered from 1 in the text, so unit 0 with message 2 gives 1 and 3.
    Format_Text(cfg->message_text[m], sizeof cfg->message_text[m], Get_Text(TEXT_SENSOR_NAME + type), "ii",
                unit + 1, m + 1);
    Clear_Sensor_Texts(unit, m);
  }
}
