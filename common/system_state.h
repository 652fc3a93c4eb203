// SystemState: the installation's overall state, texts and switches that
// nrv_main publishes for every program (region system_state).
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Packed to byte alignment so that every field sits at the fixed offset asserted below, with no
// padding between fields; voltage lands at 96 only because of the reserved bytes before it.
struct SystemState {
  uint8_t reserved_0;
  uint8_t quit_request;          // non-zero ends nrv_main's main loop
  uint8_t overall_state;
  uint8_t summary_level;
  char daemon_version[20];
  char kernel_release[20];
  char hw_version[20];
  char manufacture_date[20];
  char serial[7];                // shares its end with configured_units
  uint8_t configured_units;
  uint8_t supply_state[2];
  // Two spare bytes after supply_state (92 and 93) bring voltage to offset 96.
  uint8_t reserved_94[2];
  // Six values of four bytes fill 96 to 119, so voltage_state follows at 120.
  int32_t voltage[6];
  uint8_t voltage_state[6];
  char date_text[11];
  char time_text[9];
  uint8_t schedule_state[8];
  uint8_t link_state;            // also an input of the overall state
  char link_text[40];
  uint8_t link_speed;
  uint8_t link_duplex;
  uint8_t link_autoneg;
  uint8_t ping_alarm;            // also an input of the overall state
  uint8_t reserved_199;
  char serline_text[30];         // text from client slot 5
  char ntp_status[26];           // shares its end with access_file_present
  uint8_t access_file_present;
  char tz_text[50];
  uint8_t tz_set;
  uint8_t hw_generation;         // 1 or 2
  // The last state byte, at 309; the option switches start right after it, at 310.
  uint8_t texts_loaded;
  // option switches of options.nrv (20 bytes, cleared before every read)
  uint8_t display_no_ip;
  uint8_t access_eight_eyes;
  uint8_t kaba_mpr;
  uint8_t code_all_traps;
  uint8_t eight_eyes_se;
  uint8_t alarmrelay_no_warning;
  uint8_t access_vud;
  uint8_t access_ec;
  uint8_t zu_zizadore;
  uint8_t qel_ravid;
  uint8_t feig_rfid;
  // The eleven named switches plus these nine make the twenty option bytes, 310 to 329.
  uint8_t options_reserved[9];
  // Fills 330 to 351, which brings the whole struct to 352 bytes.
  uint8_t reserved_330[22];
};
#pragma pack(pop)

// Adding, removing or resizing any field shifts the asserted offsets or size and stops the build.
static_assert(sizeof(SystemState) == 352);
static_assert(offsetof(SystemState, quit_request) == 1);
static_assert(offsetof(SystemState, overall_state) == 2);
static_assert(offsetof(SystemState, summary_level) == 3);
static_assert(offsetof(SystemState, daemon_version) == 4);
static_assert(offsetof(SystemState, kernel_release) == 24);
static_assert(offsetof(SystemState, hw_version) == 44);
static_assert(offsetof(SystemState, manufacture_date) == 64);
static_assert(offsetof(SystemState, serial) == 84);
// serial takes seven bytes, 84 to 90, so configured_units lands at 91.
static_assert(offsetof(SystemState, configured_units) == 91);
static_assert(offsetof(SystemState, supply_state) == 92);
static_assert(offsetof(SystemState, voltage) == 96);
static_assert(offsetof(SystemState, voltage_state) == 120);
static_assert(offsetof(SystemState, date_text) == 126);
static_assert(offsetof(SystemState, time_text) == 137);
static_assert(offsetof(SystemState, schedule_state) == 146);
static_assert(offsetof(SystemState, link_state) == 154);
static_assert(offsetof(SystemState, link_text) == 155);
static_assert(offsetof(SystemState, link_speed) == 195);
static_assert(offsetof(SystemState, link_duplex) == 196);
static_assert(offsetof(SystemState, link_autoneg) == 197);
static_assert(offsetof(SystemState, ping_alarm) == 198);
// ping_alarm at 198 and reserved_199 put serline_text at 200.
static_assert(offsetof(SystemState, serline_text) == 200);
static_assert(offsetof(SystemState, ntp_status) == 230);
// ntp_status runs 26 bytes from 230 and ends at 255.
static_assert(offsetof(SystemState, access_file_present) == 256);
static_assert(offsetof(SystemState, tz_text) == 257);
static_assert(offsetof(SystemState, tz_set) == 307);
static_assert(offsetof(SystemState, hw_generation) == 308);
static_assert(offsetof(SystemState, texts_loaded) == 309);
static_assert(offsetof(SystemState, display_no_ip) == 310);
static_assert(offsetof(SystemState, access_eight_eyes) == 311);
static_assert(offsetof(SystemState, kaba_mpr) == 312);
// code_all_traps (313), alarmrelay_no_warning (315), zu_zizadore (318) and qel_ravid (319) are
// pinned by the neighbours asserted around them.
static_assert(offsetof(SystemState, eight_eyes_se) == 314);
static_assert(offsetof(SystemState, access_vud) == 316);
static_assert(offsetof(SystemState, access_ec) == 317);
static_assert(offsetof(SystemState, feig_rfid) == 320);
// Checks where options_reserved ends, not where it starts: it must stop at 330, where reserved_330
// begins.
static_assert(offsetof(SystemState, options_reserved) + 9 == 330);
