// VamRequest: requests of the daemon and the status pages to a rack RFID
// controller, one record per unit in region vam_request. Every party reads and
// writes it in place, never under the lock; the flag word is changed only by
// atomic bit operations (common/shm_field.h). unitbus sends what a bit asks
// for on the unit's next cyclic poll and clears the bit when the controller
// confirmed it. Texts have one byte more than their characters for the NUL.
#pragma once
#include <cstddef>
#include <cstdint>

// Bits of VamRequest.flags. Bits 0..10, 12..24 are tag fields (written by
// request "W"); their table is in busd/vam_fields.h.
constexpr uint32_t VAM_REQ_TAG_POSITION = 0x1;
constexpr uint32_t VAM_REQ_TAG_OFFSET = 0x2;
constexpr uint32_t VAM_REQ_RACK_UNITS = 0x4;
constexpr uint32_t VAM_REQ_TAG_NAME = 0x8;
constexpr uint32_t VAM_REQ_INVENTORY_1 = 0x4000;
constexpr uint32_t VAM_REQ_INVENTORY_2 = 0x01000000;  // set by unitbus once the first half is written
constexpr uint32_t VAM_REQ_LED_OFF = 0x08000000;
constexpr uint32_t VAM_REQ_LED_ON = 0x10000000;
// The tag-field bits: one tag's change, the tag that tag_index names.
constexpr uint32_t VAM_REQ_TAG_FIELDS = 0x01FFFFFF;
// The LED bits: set by a button beside whatever change is on its way.
constexpr uint32_t VAM_REQ_LEDS = VAM_REQ_LED_OFF | VAM_REQ_LED_ON;
constexpr uint32_t VAM_REQ_U = 0x80000000;  // write the rack description (request "U")

#pragma pack(push, 1)
struct VamRequest {
  uint32_t flags;
  char location[33];
  char building[33];
  char level[33];
  char room[33];
  char row[17];
  char racknumber[9];
  uint8_t tag_index;        // height unit 0..59 of the tag fields below
  uint8_t reserved_163;
  uint8_t tag_offset;       // holes between the tag and the device's top
  uint8_t rack_units;
  uint8_t tag_position;
  uint8_t dev_class;        // 1..14
  char tag_name[21];
  char manufacturer[17];
  char dev_type[17];
  char serial[17];
  char vendor[17];
  char mac1[21];
  char mac2[21];
  char service_contact[65];
  char dev_name[33];
  char inventory[201];      // sent as two halves of 100
  uint8_t reserved_598[2];
  int32_t power_w;
  int32_t current_da;       // tenths of an ampere
  int32_t voltage_v;
  char service_last[41];
  char service_next[41];
  char update_last[21];
  char update_next[21];
  char first_start[9];
  char aux[41];
  uint8_t reserved_786[2];
};
#pragma pack(pop)

static_assert(sizeof(VamRequest) == 788);
static_assert(offsetof(VamRequest, location) == 4);
static_assert(offsetof(VamRequest, building) == 37);
static_assert(offsetof(VamRequest, level) == 70);
static_assert(offsetof(VamRequest, room) == 103);
static_assert(offsetof(VamRequest, row) == 136);
static_assert(offsetof(VamRequest, racknumber) == 153);
static_assert(offsetof(VamRequest, tag_index) == 162);
static_assert(offsetof(VamRequest, tag_offset) == 164);
static_assert(offsetof(VamRequest, rack_units) == 165);
static_assert(offsetof(VamRequest, tag_position) == 166);
static_assert(offsetof(VamRequest, dev_class) == 167);
static_assert(offsetof(VamRequest, tag_name) == 168);
static_assert(offsetof(VamRequest, manufacturer) == 189);
static_assert(offsetof(VamRequest, dev_type) == 206);
static_assert(offsetof(VamRequest, serial) == 223);
static_assert(offsetof(VamRequest, vendor) == 240);
static_assert(offsetof(VamRequest, mac1) == 257);
static_assert(offsetof(VamRequest, mac2) == 278);
static_assert(offsetof(VamRequest, service_contact) == 299);
static_assert(offsetof(VamRequest, dev_name) == 364);
static_assert(offsetof(VamRequest, inventory) == 397);
static_assert(offsetof(VamRequest, power_w) == 600);
static_assert(offsetof(VamRequest, current_da) == 604);
static_assert(offsetof(VamRequest, voltage_v) == 608);
static_assert(offsetof(VamRequest, service_last) == 612);
static_assert(offsetof(VamRequest, service_next) == 653);
static_assert(offsetof(VamRequest, update_last) == 694);
static_assert(offsetof(VamRequest, update_next) == 715);
static_assert(offsetof(VamRequest, first_start) == 736);
static_assert(offsetof(VamRequest, aux) == 745);
