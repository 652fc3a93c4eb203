// GeneralSettings: general unit settings (region general_settings and the
// second body block of NRV.CFG). Several fields are plain setting bytes and
// texts whose users name them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t GS_OPTION_SECOND_LANGUAGE = 0x01;  // option_bits: web_f.txt instead of web_e.txt
constexpr uint8_t GS_OPTION_UNIT_NO_RELAY = 0x80;    // option_bits: read by the change dispatcher

#pragma pack(push, 1)
// The struct is packed, so each field sits at the offset the asserts below name, and fields named
// by a number carry that offset.
struct GeneralSettings {
  uint8_t changed;               // set by a page that edited the record
  uint8_t temperature_unit;      // 1 Fahrenheit, other Celsius
  uint8_t level_b_switch;
  uint8_t relay_acknowledge;
  uint8_t relay_mode;
  uint8_t web_mode;
  uint8_t supply_monitoring[2];  // 2 monitored
  // There are two names of 11 bytes each, so 8 + 2 * 11 puts supply_switch_30 at offset 30.
  char supply_name[2][11];
  uint8_t supply_switch_30;
  uint8_t supply_switch_31;
  uint8_t supply_switches[4];
  uint8_t voltage_input_count;
  char voltage_input_name[6][21];
  // The six names of 21 bytes end at 37 + 126 = 163, and this byte moves voltage_word_a to 164.
  uint8_t reserved_163;
  int32_t voltage_word_a[6];
  int32_t voltage_word_b[6];
  // The five schedule arrays hold eight entries each. An HH:MM time is five characters, which
  // leaves one of its six bytes free.
  uint8_t schedule_day[8];
  char schedule_start[8][6];     // HH:MM
  char schedule_end[8][6];       // HH:MM
  uint8_t schedule_switch[8];
  uint8_t schedule_action[8];
  // This field starts right after the eight bytes of schedule_action that begin at 324, hence 332.
  char text_332[5];
  char service_centre[31];
  uint8_t setting_368;
  // Four texts of 31 bytes each give 369 + 124 = 493.
  char texts_369[4][31];
  char text_493[31];
  // This field takes three bytes, 524 to 526, so ping_target lands at 527.
  char text_524[3];
  uint8_t ping_target;           // 1-based index into the ping addresses, 0 none
  uint8_t setting_528;
  uint8_t setting_529;
  // text_530 and text_538 take eight bytes each, so page_background follows at 546.
  char text_530[8];
  char text_538[8];
  uint8_t page_background;
  uint8_t option_bits;           // GS_OPTION_...
  // Each block holds six 32-bit words: 548 + 24 = 572, and 572 + 24 = 596, the size of the record.
  int32_t words_548[6];
  int32_t words_572[6];
};
#pragma pack(pop)

// Adding, removing or resizing any field shifts the later offsets and stops the build here, so the
// region and the NRV.CFG block keep this layout.
static_assert(sizeof(GeneralSettings) == 596);
static_assert(offsetof(GeneralSettings, changed) == 0);
static_assert(offsetof(GeneralSettings, temperature_unit) == 1);
static_assert(offsetof(GeneralSettings, level_b_switch) == 2);
static_assert(offsetof(GeneralSettings, relay_acknowledge) == 3);
static_assert(offsetof(GeneralSettings, relay_mode) == 4);
static_assert(offsetof(GeneralSettings, web_mode) == 5);
static_assert(offsetof(GeneralSettings, supply_monitoring) == 6);
static_assert(offsetof(GeneralSettings, supply_name) == 8);
static_assert(offsetof(GeneralSettings, supply_switch_30) == 30);
static_assert(offsetof(GeneralSettings, supply_switch_31) == 31);
static_assert(offsetof(GeneralSettings, supply_switches) == 32);
static_assert(offsetof(GeneralSettings, voltage_input_count) == 36);
static_assert(offsetof(GeneralSettings, voltage_input_name) == 37);
static_assert(offsetof(GeneralSettings, voltage_word_a) == 164);
static_assert(offsetof(GeneralSettings, voltage_word_b) == 188);
static_assert(offsetof(GeneralSettings, schedule_day) == 212);
static_assert(offsetof(GeneralSettings, schedule_start) == 220);
static_assert(offsetof(GeneralSettings, schedule_end) == 268);
static_assert(offsetof(GeneralSettings, schedule_switch) == 316);
static_assert(offsetof(GeneralSettings, schedule_action) == 324);
static_assert(offsetof(GeneralSettings, text_332) == 332);
static_assert(offsetof(GeneralSettings, service_centre) == 337);
static_assert(offsetof(GeneralSettings, setting_368) == 368);
static_assert(offsetof(GeneralSettings, texts_369) == 369);
static_assert(offsetof(GeneralSettings, text_493) == 493);
static_assert(offsetof(GeneralSettings, text_524) == 524);
static_assert(offsetof(GeneralSettings, ping_target) == 527);
static_assert(offsetof(GeneralSettings, setting_528) == 528);
static_assert(offsetof(GeneralSettings, setting_529) == 529);
static_assert(offsetof(GeneralSettings, text_530) == 530);
static_assert(offsetof(GeneralSettings, text_538) == 538);
static_assert(offsetof(GeneralSettings, page_background) == 546);
static_assert(offsetof(GeneralSettings, option_bits) == 547);
static_assert(offsetof(GeneralSettings, words_548) == 548);
static_assert(offsetof(GeneralSettings, words_572) == 572);
