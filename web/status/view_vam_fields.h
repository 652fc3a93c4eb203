// Inside the rack forms, shared by their files (only they include this): the
// form fields as a table and the helpers both the applier
// (view_vam_form.cpp) and the forms' stamp and stale posts
// (view_vam_stamp.cpp) read them by.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/unit_config.h"
#include "web/status/view_vam.h"

namespace vam_form {

constexpr uint32_t MASK_RACK = 0x80000000;
constexpr uint32_t MASK_HEIGHT_UNIT = 0x07FFFFFF;

// What a form field changes.
enum FieldKind : uint8_t {
  FIELD_RACK_TEXT,   // a rack text
  FIELD_TEXT,        // a text of the height unit
  FIELD_UNIT_NAME,
  FIELD_RACK_UNITS,
  FIELD_DEV_CLASS,
  FIELD_TAG_OFFSET,
  FIELD_POWER,
  FIELD_CURRENT,
  FIELD_VOLTAGE,
  FIELD_CONFIG_SWITCH,  // UnitConfig byte per height unit := value & 1
  FIELD_CONFIG_TARGET,  // one of the four target bytes := 1
  FIELD_CONFIG_BIT,     // one bit of the target set
  FIELD_CONFIG_TEXT,    // an 8-byte text, 7 characters
};

struct VamField {
  uint16_t number;
  FieldKind kind;
  size_t target;   // offset in VamWork, or of entry 0 in UnitConfig
  uint32_t mask;
  bool counts;
  bool line_breaks;
};

#define W(f) offsetof(VamWork, f)
#define C(f) offsetof(UnitConfig, f)
inline const VamField fields[] = {
    {2100, FIELD_RACK_TEXT, W(location), MASK_RACK, false, false},
    {2101, FIELD_RACK_TEXT, W(building), MASK_RACK, false, false},
    {2102, FIELD_RACK_TEXT, W(level), MASK_RACK, false, false},
    {2103, FIELD_RACK_TEXT, W(room), MASK_RACK, false, false},
    {2104, FIELD_RACK_TEXT, W(row), MASK_RACK, false, false},
    {2105, FIELD_RACK_TEXT, W(racknumber), MASK_RACK, false, false},
    {2106, FIELD_UNIT_NAME, 0, 0, false, false},
    {2113, FIELD_TEXT, W(tag_name), 0x8, false, false},
    {2114, FIELD_RACK_UNITS, 0, 0x4, true, false},
    {2115, FIELD_TEXT, W(manufacturer), 0x10, true, false},
    {2116, FIELD_TEXT, W(dev_type), 0x20, true, false},
    {2117, FIELD_TEXT, W(serial), 0x40, true, false},
    {2118, FIELD_TEXT, W(mac1), 0x100, true, false},
    {2119, FIELD_TEXT, W(mac2), 0x200, true, false},
    {2120, FIELD_TEXT, W(vendor), 0x80, true, false},
    {2121, FIELD_DEV_CLASS, 0, 0x2000, true, false},
    {2122, FIELD_TEXT, W(dev_name), 0x1000, true, false},
    {2124, FIELD_TAG_OFFSET, 0, 0x2, true, false},
    {2125, FIELD_POWER, 0, 0x8000, true, false},
    {2126, FIELD_CURRENT, 0, 0x10000, true, false},
    {2127, FIELD_VOLTAGE, 0, 0x20000, true, false},
    {2128, FIELD_TEXT, W(service_contact), 0x400, true, true},
    {2129, FIELD_TEXT, W(service_last), 0x40000, true, false},
    {2130, FIELD_TEXT, W(service_next), 0x80000, true, false},
    {2131, FIELD_TEXT, W(update_last), 0x100000, true, false},
    {2132, FIELD_TEXT, W(update_next), 0x200000, true, false},
    {2133, FIELD_TEXT, W(first_start), 0x400000, true, false},
    {2134, FIELD_TEXT, W(inventory), 0x4000, true, true},
    {2140, FIELD_CONFIG_SWITCH, C(relay_flag), 0, false, false},
    {2142, FIELD_CONFIG_SWITCH, C(buzzer_flag), 0, false, false},
    {2144, FIELD_CONFIG_SWITCH, C(latch_flag), 0, false, false},
    {2146, FIELD_CONFIG_TARGET, C(report_flag), 0, false, false},
    {2150, FIELD_CONFIG_BIT, C(schedule_mask), 0, false, false},
    {2154, FIELD_CONFIG_TEXT, C(short_text_a), 0, false, false},
    {2155, FIELD_CONFIG_TEXT, C(short_text_b), 0, false, false},
};
#undef W
#undef C

// The VamWork text at offset, and its width (its characters).
char* Work_At(size_t offset);
size_t Text_Chars(size_t offset);
// The characters a text field keeps of value (out: 256 bytes); false when one was left out.
bool Text_As_Taken(char* out, const char* value, size_t chars, bool line_breaks);
// Whether value is the text dest (chars bytes) holds, as the page shows it.
bool Same_Text(const char* value, const char* dest, size_t chars, bool padded);
// Whether value is what the form showed in field f.
bool Shown_As(unsigned unit, unsigned h, const VamField& f, const char* value);

// The forms' stale posts (view_vam_stamp.cpp): each pair posted otherwise
// than its field stands noted REFUSED_CHANGED (with controller_only, only
// the fields of the controller's request); a stamped post whose page's
// settings changed since refused (true); a post whose unit record's
// write-back was refused as stale named as such.
void Name_Posted_Fields(unsigned unit, unsigned h, bool controller_only);
bool Refuse_Stale_Post(unsigned unit, unsigned h, bool rack_form);
void Refuse_Stale_Write_Back(unsigned unit, unsigned h, bool rack_form);

}  // namespace vam_form
