// Unit models of the liquid-cooling unit (type 7), the cooling unit with its
// devices (type 6) and the wireless bases with 16 (type 11) and 32 (type 21)
// radio sensors, with the knobs a test turns on them. Their state lives in
// SimCool, one member of SimUnit; the rest of the unit (type, serial, state,
// sensors, outputs) is the unit's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SimUnit;

struct SimCool {
  uint8_t devices;       // cooling: 1..10 devices, 4 sensors and 2 outputs each
  uint8_t device;        // cooling: selected by "I"
  uint8_t report_count;  // wireless: sensor count in "l" when not 0
  uint8_t wl_fetched[32];  // wireless: details sent for this slot
  int32_t reg[32][4];    // 32-sensor base: registers 0x20..0x23 per slot
  uint16_t two_bit[32][3];  // registers 0x29, 0x2A, 0x2B: two bits per setting
  uint32_t status_word[32];
  // Knobs.
  char bad_length_letter;   // answer letter that gets one character too many
  int32_t bad_length_count; // -1 every such answer, n the next n
  int32_t wrong_sensor;     // 32-sensor base answers sensor k as k + 1, n times (-1 always)
  bool ws_slot_ff;          // "w s" names slot FF
};

// Sets a model's defaults when the unit's type is one of the four.
void Sim_Cool_Init(SimCool* c);
// The model's answer body to a request: 1 with *body set, 0 for no answer,
// -1 when the unit is not one of these types or the standard answer fits.
int Sim_Cool_Answer(SimUnit* u, const std::string& req, uint32_t now_ms, std::string* body);
// A knob or setting of these models ("devices N", "report_count N",
// "bad_length_of L off|always|N", "wrong_sensor off|always|N", "ws_slot_ff on|off",
// "status_word SLOT V"); -1 when the key is none of them, else 1 or 0 (bad value).
int Sim_Cool_Setting(SimUnit* u, const std::vector<std::string>& w);
