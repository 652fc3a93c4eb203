/*
 * Describes every tag field the request W can write and the n records can return. Each row gives
 * the field's flag bit, its start block and block count in the tag, its offsets in VamRequest and
 * VamUnitData, and its place in the answer n. The REQ and DATA macros take offsets and entry sizes
 * from the structs themselves. Vam_Field_By_Block finds the row whose start block the answer w
 * confirmed.
 */
#include "busd/vam_fields.h"

#include "common/vam_request.h"
#include "common/vam_unit_data.h"

// Byte offset of a VamRequest member, narrowed to the 16-bit request_offset.
#define REQ(f) static_cast<uint16_t>(offsetof(VamRequest, f))
// Expands to two initializers, data_offset and entry_size: the array's offset in VamUnitData and
// the size of one height unit's element.
#define DATA(f) static_cast<uint16_t>(offsetof(VamUnitData, f)), static_cast<uint8_t>(sizeof(VamUnitData::f[0]))

// Each field starts where the one before it ends (53 + 5 blocks = 58), and a text holds four
// characters per block (5 blocks, 20). In answer n, a block sits at 5 + 4 × (block − record); for
// example, dev_class (block 108 of record 59) starts at 5 + 32 = 37, and its low half is at 39.
const VamField VAM_FIELDS[] = {
    {0x1, 50, 1, VAM_FIELD_BYTE, REQ(tag_position), 0, DATA(tag_position), 0, 50, 7},
    {0x2, 51, 1, VAM_FIELD_BYTE, REQ(tag_offset), 0, DATA(tag_offset), 0, 50, 11},
    {0x4, 52, 1, VAM_FIELD_BYTE, REQ(rack_units), 0, DATA(rack_units), 0, 50, 15},
    {0x8, 53, 5, VAM_FIELD_TEXT, REQ(tag_name), 20, DATA(tag_name), 20, 50, 17},
    {0x10, 58, 4, VAM_FIELD_TEXT, REQ(manufacturer), 16, DATA(manufacturer), 16, 50, 37},
    {0x20, 62, 4, VAM_FIELD_TEXT, REQ(dev_type), 16, DATA(dev_type), 16, 50, 53},
    {0x40, 66, 4, VAM_FIELD_TEXT, REQ(serial), 16, DATA(serial), 16, 50, 69},
    {0x80, 70, 4, VAM_FIELD_TEXT, REQ(vendor), 16, DATA(vendor), 16, 50, 85},
    {0x100, 74, 5, VAM_FIELD_TEXT, REQ(mac1), 20, DATA(mac1), 20, 50, 101},
    {0x200, 79, 5, VAM_FIELD_TEXT, REQ(mac2), 20, DATA(mac2), 20, 50, 121},
    {0x400, 84, 16, VAM_FIELD_TEXT, REQ(service_contact), 64, DATA(service_contact), 64, 50, 141},
    {0x1000, 100, 8, VAM_FIELD_TEXT, REQ(dev_name), 32, DATA(dev_name), 32, 59, 5},
    {0x2000, 108, 1, VAM_FIELD_BYTE, REQ(dev_class), 0, DATA(dev_class), 0, 59, 39},
    // The inventory text goes in two halves; only the second one's
    // confirmation copies the whole text.
    {0x4000, 109, 25, VAM_FIELD_TEXT, REQ(inventory), 100, 0, 0, 0, 0, 0},
    {0x01000000, 134, 25, VAM_FIELD_TEXT, REQ(inventory) + 100, 100, DATA(inventory), 200, 59, 41},
    {0x8000, 159, 2, VAM_FIELD_INT, REQ(power_w), 0, DATA(power_w), 0, 48, 5},
    {0x10000, 161, 2, VAM_FIELD_INT, REQ(current_da), 0, DATA(current_da), 0, 48, 13},
    {0x20000, 163, 2, VAM_FIELD_INT, REQ(voltage_v), 0, DATA(voltage_v), 0, 48, 21},
    {0x40000, 165, 10, VAM_FIELD_TEXT, REQ(service_last), 40, DATA(service_last), 40, 48, 29},
    {0x80000, 175, 10, VAM_FIELD_TEXT, REQ(service_next), 40, DATA(service_next), 40, 48, 69},
    {0x100000, 185, 5, VAM_FIELD_TEXT, REQ(update_last), 20, DATA(update_last), 20, 48, 109},
    {0x200000, 190, 5, VAM_FIELD_TEXT, REQ(update_next), 20, DATA(update_next), 20, 48, 129},
    {0x400000, 195, 2, VAM_FIELD_TEXT, REQ(first_start), 8, DATA(first_start), 8, 48, 149},
    {0x800000, 197, 10, VAM_FIELD_TEXT, REQ(aux), 40, DATA(aux), 40, 48, 157},
};
// Row count taken from the array's size, so it follows any added or removed row.
const int VAM_FIELD_COUNT = sizeof VAM_FIELDS / sizeof VAM_FIELDS[0];

const VamField* Vam_Field_By_Block(uint8_t start_block) {
  // Linear search that returns the first row matching the block. Block 109 finds the first
  // inventory half.
  for (const VamField& f : VAM_FIELDS)
    if (f.start_block == start_block) return &f;
  // A block where no field starts, such as 54 inside tag_name, gives nullptr.
  return nullptr;
}
