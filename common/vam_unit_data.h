// VamUnitData: what a rack RFID controller (unit type 15) reported, one record
// per unit in region vam_unit_data. unitbus writes it in place; busy_word is
// its only guard. Texts have one byte more than their characters for the NUL;
// the per-height-unit arrays hold entry h (0..59) for height unit h+1.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int VAM_HEIGHT_UNITS = 60;

// busy_word: a writer holds the record while this bit is set.
constexpr uint32_t VAM_FLAG_WRITING = 0x8000;
// busy_word: a page copies out while this bit is set.
constexpr uint32_t VAM_FLAG_READING = 0x8;

#pragma pack(push, 1)
struct VamUnitData {
  uint32_t busy_word;
  char location[33];
  char building[33];
  char level[33];
  char room[33];
  char row[17];
  char racknumber[9];
  char production_date[7];
  uint8_t reserved_169[3];
  uint32_t operating_hours;
  int32_t sw_controller;        // version v, shown as v/1000 . v%1000
  int32_t sw_bootloader;
  int32_t sw_base_firmware;
  int32_t sw_antenna;
  uint8_t reserved_192[4];
  uint8_t tag_spare[VAM_HEIGHT_UNITS];
  uint8_t tag_hole[VAM_HEIGHT_UNITS];
  char tag_uid[VAM_HEIGHT_UNITS][17];
  uint8_t tag_offset[VAM_HEIGHT_UNITS];
  uint8_t rack_units[VAM_HEIGHT_UNITS];
  uint8_t tag_position[VAM_HEIGHT_UNITS];
  uint8_t dev_class[VAM_HEIGHT_UNITS];
  char tag_name[VAM_HEIGHT_UNITS][21];
  char manufacturer[VAM_HEIGHT_UNITS][17];
  char dev_type[VAM_HEIGHT_UNITS][17];
  char serial[VAM_HEIGHT_UNITS][17];
  char vendor[VAM_HEIGHT_UNITS][17];
  char mac1[VAM_HEIGHT_UNITS][21];
  char mac2[VAM_HEIGHT_UNITS][21];
  char service_contact[VAM_HEIGHT_UNITS][65];
  char dev_name[VAM_HEIGHT_UNITS][33];
  char inventory[VAM_HEIGHT_UNITS][201];
  int32_t power_w[VAM_HEIGHT_UNITS];
  int32_t current_da[VAM_HEIGHT_UNITS];  // tenths of an ampere
  int32_t voltage_v[VAM_HEIGHT_UNITS];
  char service_last[VAM_HEIGHT_UNITS][41];
  char service_next[VAM_HEIGHT_UNITS][41];
  char update_last[VAM_HEIGHT_UNITS][21];
  char update_next[VAM_HEIGHT_UNITS][21];
  char first_start[VAM_HEIGHT_UNITS][9];
  char aux[VAM_HEIGHT_UNITS][41];
};
#pragma pack(pop)

static_assert(sizeof(VamUnitData) == 38536);
static_assert(offsetof(VamUnitData, location) == 4);
static_assert(offsetof(VamUnitData, building) == 37);
static_assert(offsetof(VamUnitData, level) == 70);
static_assert(offsetof(VamUnitData, room) == 103);
static_assert(offsetof(VamUnitData, row) == 136);
static_assert(offsetof(VamUnitData, racknumber) == 153);
static_assert(offsetof(VamUnitData, production_date) == 162);
static_assert(offsetof(VamUnitData, operating_hours) == 172);
static_assert(offsetof(VamUnitData, sw_controller) == 176);
static_assert(offsetof(VamUnitData, sw_bootloader) == 180);
static_assert(offsetof(VamUnitData, sw_base_firmware) == 184);
static_assert(offsetof(VamUnitData, sw_antenna) == 188);
static_assert(offsetof(VamUnitData, tag_spare) == 196);
static_assert(offsetof(VamUnitData, tag_hole) == 256);
static_assert(offsetof(VamUnitData, tag_uid) == 316);
static_assert(offsetof(VamUnitData, tag_offset) == 1336);
static_assert(offsetof(VamUnitData, rack_units) == 1396);
static_assert(offsetof(VamUnitData, tag_position) == 1456);
static_assert(offsetof(VamUnitData, dev_class) == 1516);
static_assert(offsetof(VamUnitData, tag_name) == 1576);
static_assert(offsetof(VamUnitData, manufacturer) == 2836);
static_assert(offsetof(VamUnitData, dev_type) == 3856);
static_assert(offsetof(VamUnitData, serial) == 4876);
static_assert(offsetof(VamUnitData, vendor) == 5896);
static_assert(offsetof(VamUnitData, mac1) == 6916);
static_assert(offsetof(VamUnitData, mac2) == 8176);
static_assert(offsetof(VamUnitData, service_contact) == 9436);
static_assert(offsetof(VamUnitData, dev_name) == 13336);
static_assert(offsetof(VamUnitData, inventory) == 15316);
static_assert(offsetof(VamUnitData, power_w) == 27376);
static_assert(offsetof(VamUnitData, current_da) == 27616);
static_assert(offsetof(VamUnitData, voltage_v) == 27856);
static_assert(offsetof(VamUnitData, service_last) == 28096);
static_assert(offsetof(VamUnitData, service_next) == 30556);
static_assert(offsetof(VamUnitData, update_last) == 33016);
static_assert(offsetof(VamUnitData, update_next) == 34276);
static_assert(offsetof(VamUnitData, first_start) == 35536);
static_assert(offsetof(VamUnitData, aux) == 36076);
