#include "daemon/monitor/status_words.h"

#include <cstring>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/thresholds.h"

void Evaluate_Status_Words(uint8_t unit, uint8_t slot) {
  if (unit >= UNIT_COUNT || slot >= MAX_STATUS_WORDS) return;
  UnitConfig* cfg = &nrv_work.unit_config[unit];
  UnitStatus* st = &nrv_work.unit_status[unit];
  // unitbus writes the words in place; the daemon does not copy this region in.
  const ExtUnitData* ext = &shared_segment->ext_unit_data[unit];
  uint32_t w1, w2;
  memcpy(&w1, &ext->status_word1[slot], sizeof w1);
  memcpy(&w2, &ext->status_word2[slot], sizeof w2);

  uint8_t state;
  if (cfg->sensor_type[slot] == SENSOR_TYPE_NONE) state = SENSOR_STATE_OFF;
  else if ((w1 & STATUS_WORD1_ALARM) || (w2 & STATUS_WORD2_ALARM)) state = SENSOR_STATE_ALARM;
  else if (w1 & STATUS_WORD1_WARNING) state = SENSOR_STATE_WARNING;
  else state = SENSOR_STATE_OK;
  st->sensor_state[slot] = state;

  // The pages show the last words from the scale fields. Marking the record
  // changed on every fetch would restart the 2000 ms save debounce for ever,
  // and a user's edit would never reach the file.
  const int32_t low = static_cast<int32_t>(w1);
  const int32_t high = static_cast<int32_t>(w2);
  if (cfg->scale_low[slot] == low && cfg->scale_high[slot] == high) return;
  cfg->scale_low[slot] = low;
  cfg->scale_high[slot] = high;
  UnitConfig* seg = &shared_segment->unit_config[unit];
  memcpy(&seg->scale_low[slot], &low, sizeof low);
  memcpy(&seg->scale_high[slot], &high, sizeof high);
  cfg->changed = 1;
  Save_Changed = 1;
}
