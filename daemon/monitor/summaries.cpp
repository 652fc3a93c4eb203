// Alarm-output summaries. Each output combines the same byte of every source:
// the relay is wanted when any source wants it, the levels take the worst.
#include "daemon/monitor/summaries.h"

#include "daemon/base/shared_copy.h"
#include "daemon/monitor/dispatch.h"
#include "daemon/monitor/panel.h"

namespace {

constexpr uint8_t RELAY_NEVER = 2;
constexpr uint8_t RELAY_INVERTED = 0;

const SummarySource summary_sources[] = {
    {&unit_relay_request, &unit_worst_state, &unit_buzzer_level, &unit_led_level},
    {&supply_relay_request, &supply_led_mode, &supply_buzzer_mode, &supply_state_level},
};

uint8_t last_panel_key;

uint8_t Highest(uint8_t floor, const uint8_t* SummarySource::*field) {
  uint8_t level = floor;
  for (const SummarySource& s : summary_sources) {
    if (*(s.*field) > level) level = *(s.*field);
  }
  return level;
}

}  // namespace

void Update_Summaries() {
  const GeneralSettings& gs = nrv_work.general_settings;
  // A press of the panel key acknowledges the relay and silences the buzzer.
  if (panel_key && !last_panel_key) {
    relay_acknowledged = 1;
    buzzer_silenced = 1;
  }
  last_panel_key = panel_key;

  if (gs.relay_acknowledge == 0) relay_acknowledged = 0;
  uint8_t relay = 0;
  if (gs.relay_mode != RELAY_NEVER) {
    for (const SummarySource& s : summary_sources) {
      if (*s.relay_request == 1) relay = 1;
    }
    if (relay_acknowledged == 1) relay = 0;
    if (gs.relay_mode == RELAY_INVERTED) relay = !relay;
  }
  relay_state = relay;

  led_mode = Highest(1, &SummarySource::led_mode);
  buzzer_mode = (gs.level_b_switch == 0 || buzzer_silenced) ? 0 : Highest(0, &SummarySource::buzzer_mode);

  uint8_t level = Highest(2, &SummarySource::state_level);
  if (nrv_work.system_state.summary_level != level) {
    nrv_work.system_state.summary_level = level;
    state_dirty = 1;
  }
}

void Reset_Summaries() {
  last_panel_key = 0;
  supply_relay_request = 0;
  supply_led_mode = 1;
  supply_buzzer_mode = 0;
  supply_state_level = 2;
}
