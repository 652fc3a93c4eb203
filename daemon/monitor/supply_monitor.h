// The supply monitor: polls the board's two internal supply units in turn,
// keeps per unit a presence state and per voltage (three per unit) an alarm
// state against its limits with hysteresis and a 5 s delay, reports changes
// (traps, status-change list, syslog, alarm list), feeds the panel summaries,
// writes the units' indicator bytes and publishes states and values in
// SystemState. A found unit is taken into use by an acknowledge (the panel key
// or a unit's own key held 2 s) or by unit detection's take-over request.
#pragma once
#include <cstdint>

constexpr int SUPPLY_VOLTAGES = 6;

// Supply unit states (SystemState.supply_state).
enum SupplyState : uint8_t {
  SUPPLY_IN_USE = 1,
  SUPPLY_FAULT = 2,
  SUPPLY_LOST = 5,
  SUPPLY_FOUND = 6,    // answers, not in use
  SUPPLY_ABSENT = 7,
};

// Voltage states (SystemState.voltage_state).
enum VoltageState : uint8_t {
  VOLTAGE_START = 1,
  VOLTAGE_OK = 4,
  VOLTAGE_LOW = 5,
  VOLTAGE_HIGH = 6,
  VOLTAGE_ABSENT = 7,
};

// GeneralSettings.supply_monitoring: 0 or 1 not in use, 2 in use.
constexpr uint8_t SUPPLY_SETTING_OFF = 1;
constexpr uint8_t SUPPLY_SETTING_ON = 2;

// Set by unit detection when it accepted changed units: found supply units
// are taken into use and failed ones out of use on the next round.
extern uint8_t supply_recheck;

// Start-up: unit states from the settings (1 in use, else 7), every voltage
// in its start state with its timer now.
void Init_Voltage_States();

// Slow task: one poll step, acknowledge, alarm evaluation and reporting,
// indicator output, publication.
void Power_Monitor_Task();
