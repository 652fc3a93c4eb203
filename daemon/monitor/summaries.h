// The alarm-output summaries: every pass the relay demand, the LED mode, the
// buzzer mode and the summary level are combined from the sources that ask
// for them (the units' change dispatch and the supply monitor). The panel's
// output step drives relay, LED and buzzer from the result.
#pragma once
#include <cstdint>

// What one alarm source asks of the panel.
struct SummarySource {
  const uint8_t* relay_request;  // 1 = the relay is wanted
  const uint8_t* led_mode;       // 1 ok, 2 warning, 3 alarm, 7 fault (level A)
  const uint8_t* buzzer_mode;    // 0 none, 1 warning, 2 alarm, 3 fault (level B)
  const uint8_t* state_level;    // 2 ok .. 5 fault (SystemState summary level)
};

// The supply monitor's summary bytes (defined with the supply monitor); at
// rest until it reports (LED 1, buzzer 0, level 2, no relay).
extern uint8_t supply_relay_request;
extern uint8_t supply_led_mode;
extern uint8_t supply_buzzer_mode;
extern uint8_t supply_state_level;

// Every pass, after the unit cycle: acknowledge on the panel key's press,
// relay demand, LED mode, buzzer mode and SystemState +3 in the working copy.
void Update_Summaries();

// Back to the process-start state (the key seen released).
void Reset_Summaries();
