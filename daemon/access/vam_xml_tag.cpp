// One tag of an import: its height unit and identifier checked, then its
// groups compared with what the controller reported. Differences go into the
// request record, the flag word last; a failed group raises nothing.
#include <cstring>
#include <string>

#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_counts.h"
#include "common/vam_request.h"
#include "common/vam_unit_data.h"
#include "daemon/access/vam_xml.h"
#include "daemon/access/vam_xml_steps.h"
#include "daemon/base/shared_copy.h"

namespace {

// A one-bit mask for a request flag bit: Bit(13) is 0x2000.
constexpr uint32_t Bit(int n) { return uint32_t{1} << n; }

// The tag being imported: its slot, request record and noted bits.
struct TagImport {
  // Zero-based unit index, used for the unit's status in nrv_work.
  uint8_t unit;
  // Slot index, hu - 1: hu 5 addresses element 4 of every per-slot array.
  int i;
  VamUnitData& data;
  VamRequest& req;
  // Flag bits gathered by the groups; they reach the request's flags word only after every group
  // has been read.
  uint32_t bits = 0;
};

// True when v differs from the stored text, which ends at its first NUL, or after N characters
// when it fills the array: a stored "abc" in char[8] is compared as 3 characters.
template <size_t N>
bool Differs(const std::string& v, const char (&stored)[N]) {
  return v.compare(0, std::string::npos, stored, strnlen(stored, N)) != 0;
}

// A text that differs goes into its request field, cut to the field.
template <size_t N, size_t M>
void Text_Item(TagImport& t, const std::string& v, const char (&stored)[M], char (&field)[N], int bit) {
  if (!Differs(v, stored)) return;
  // The field is zeroed first and at most N - 1 bytes are copied, so it always ends in NUL: a
  // 40-character value in a 32-byte field keeps 31.
  memset(field, 0, N);
  memcpy(field, v.data(), v.size() < N - 1 ? v.size() : N - 1);
  t.bits |= Bit(bit);
}

void Number_Item(TagImport& t, int32_t v, int32_t low, int32_t high, int32_t stored, int32_t& field, int bit) {
  // A value outside low..high is ignored without failing the group, as is one equal to the stored
  // number: powerInWatt 0 or 10000 raises nothing.
  if (v < low || v > high || v == stored) return;
  field = v;
  t.bits |= Bit(bit);
}

// The attributes of a group's element, all present, or false.
template <size_t N>
bool Read_Group(pugi::xml_node tag, const char* element, const char* const (&names)[N], std::string (&out)[N]) {
  // A missing element or any missing attribute fails the group; the attributes are filtered in the
  // order of names.
  pugi::xml_node e = tag.child(element);
  if (!e) return false;
  for (size_t k = 0; k < N; k++) {
    pugi::xml_attribute a = e.attribute(names[k]);
    if (!a) return false;
    out[k] = Vam_Xml_Filtered(a.value());
  }
  return true;
}

// An element's content: all its text and CDATA parts joined; false when it
// is missing, longer than a value may be, or (cdata) has no CDATA part.
bool Read_Element(pugi::xml_node tag, const char* element, bool cdata, std::string& out) {
  pugi::xml_node e = tag.child(element);
  if (!e) return false;
  std::string raw;
  bool has_cdata = false;
  // Only text and CDATA children count, joined in document order; comments and child elements are
  // skipped.
  for (pugi::xml_node c : e.children()) {
    if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) continue;
    has_cdata = has_cdata || c.type() == pugi::node_cdata;
    raw += c.value();
    // The limit is checked on the raw joined text, before filtering, so the group can fail even
    // when filtering would have shortened the text.
    if (raw.size() > VAM_XML_VALUE_CHARS) return false;
  }
  // For inventory and aux, at least part of the content must come as CDATA.
  if (cdata && !has_cdata) return false;
  out = Vam_Xml_Filtered(raw.c_str());
  return true;
}

// The info group: a changed name sets bit 3, a new height bit 2 and a new offset bit 1.
bool Info_Group(TagImport& t, pugi::xml_node tag) {
  static const char* const names[] = {"name", "rackUnits", "tagOffset"};
  std::string v[3];
  if (!Read_Group(tag, "info", names, v)) return false;
  const int i = t.i;
  Text_Item(t, v[0], t.data.tag_name[i], t.req.tag_name, 3);
  const uint8_t units = static_cast<uint8_t>(Vam_Xml_Number(v[1]));
  // A height of 0, an unchanged one or one above the unit's sensor count is ignored.
  if (units != 0 && units != t.data.rack_units[i] && units <= nrv_work.unit_status[t.unit].sensor_count) {
    // The controller's record takes the new height at once: the offset
    // bound below and the next export use it.
    t.data.rack_units[i] = units;
    t.req.rack_units = units;
    t.bits |= Bit(2);
    // An offset the new height no longer holds is requested as 0: with 2 units the bound is 3, so
    // a stored offset of 5 goes to 0.
    if (t.data.tag_offset[i] > (units - 1) * 3) {
      t.req.tag_offset = 0;
      t.bits |= Bit(1);
    }
  }
  const uint8_t offset = static_cast<uint8_t>(Vam_Xml_Number(v[2]));
  // The bound uses the height just taken, if any, so this step must follow the height step; 4
  // units allow offsets 0 to 9. An offset given here replaces the 0 requested above.
  const uint16_t bound = static_cast<uint16_t>((t.data.rack_units[i] - 1) * 3);
  if (offset != t.data.tag_offset[i] && offset <= bound) {
    t.req.tag_offset = offset;
    t.bits |= Bit(1);
  }
  return true;
}

// Five texts, with bits 4, 5, 6, 7 and 10.
bool Device_Group(TagImport& t, pugi::xml_node tag) {
  static const char* const names[] = {"manufacturer", "type", "serial", "vendor", "serviceContact"};
  std::string v[5];
  if (!Read_Group(tag, "device", names, v)) return false;
  const int i = t.i;
  Text_Item(t, v[0], t.data.manufacturer[i], t.req.manufacturer, 4);
  Text_Item(t, v[1], t.data.dev_type[i], t.req.dev_type, 5);
  Text_Item(t, v[2], t.data.serial[i], t.req.serial, 6);
  Text_Item(t, v[3], t.data.vendor[i], t.req.vendor, 7);
  Text_Item(t, v[4], t.data.service_contact[i], t.req.service_contact, 10);
  return true;
}

// The class, 1 to 14, sets bit 13; three texts set bits 12, 8 and 9, and three ranged numbers set
// bits 15, 16 and 17.
bool Properties_Group(TagImport& t, pugi::xml_node tag) {
  static const char* const names[] = {"devClass", "devName", "mac1", "mac2", "powerInWatt", "currentInAmp",
                                      "voltageInVolt"};
  std::string v[7];
  if (!Read_Group(tag, "properties", names, v)) return false;
  const int i = t.i;
  const uint8_t dev_class = static_cast<uint8_t>(Vam_Xml_Number(v[0]));
  if (dev_class >= 1 && dev_class <= 14 && dev_class != t.data.dev_class[i]) {
    t.req.dev_class = dev_class;
    t.bits |= Bit(13);
  }
  Text_Item(t, v[1], t.data.dev_name[i], t.req.dev_name, 12);
  Text_Item(t, v[2], t.data.mac1[i], t.req.mac1, 8);
  Text_Item(t, v[3], t.data.mac2[i], t.req.mac2, 9);
  Number_Item(t, Vam_Xml_Number(v[4]), 1, 9999, t.data.power_w[i], t.req.power_w, 15);
  // Current is compared in tenths, 1 to 199, which is 0.1 A to 19.9 A: "2,5" gives 25.
  Number_Item(t, Vam_Xml_Tenths(v[5]), 1, 199, t.data.current_da[i], t.req.current_da, 16);
  Number_Item(t, Vam_Xml_Number(v[6]), 1, 400, t.data.voltage_v[i], t.req.voltage_v, 17);
  return true;
}

// The firstStart text, bit 22; CDATA is allowed here but not required.
bool First_Start_Group(TagImport& t, pugi::xml_node tag) {
  std::string v;
  if (!Read_Element(tag, "firstStart", false, v)) return false;
  Text_Item(t, v, t.data.first_start[t.i], t.req.first_start, 22);
  return true;
}

// Last and next service, bits 18 and 19.
bool Service_Group(TagImport& t, pugi::xml_node tag) {
  static const char* const names[] = {"last", "next"};
  std::string v[2];
  if (!Read_Group(tag, "service", names, v)) return false;
  Text_Item(t, v[0], t.data.service_last[t.i], t.req.service_last, 18);
  Text_Item(t, v[1], t.data.service_next[t.i], t.req.service_next, 19);
  return true;
}

// Last and next update, bits 20 and 21.
bool Update_Group(TagImport& t, pugi::xml_node tag) {
  static const char* const names[] = {"last", "next"};
  std::string v[2];
  if (!Read_Group(tag, "update", names, v)) return false;
  Text_Item(t, v[0], t.data.update_last[t.i], t.req.update_last, 20);
  Text_Item(t, v[1], t.data.update_next[t.i], t.req.update_next, 21);
  return true;
}

// The inventory text, bit 14; its content must include a CDATA part.
bool Inventory_Group(TagImport& t, pugi::xml_node tag) {
  std::string v;
  if (!Read_Element(tag, "inventory", true, v)) return false;
  Text_Item(t, v, t.data.inventory[t.i], t.req.inventory, 14);
  return true;
}

// The aux text, bit 23, with CDATA required as for inventory.
bool Aux_Group(TagImport& t, pugi::xml_node tag) {
  std::string v;
  if (!Read_Element(tag, "aux", true, v)) return false;
  Text_Item(t, v, t.data.aux[t.i], t.req.aux, 23);
  return true;
}

struct Group {
  const char* name;  // as the log names it
  bool (*read)(TagImport&, pugi::xml_node);
};

// Groups are read in this order, and the first failure stops the tag. Fields already filled by
// earlier groups stay in the request record, and a new height stays in the controller's record,
// but no flag bit is set for them.
const Group groups[] = {
    {"<info ", Info_Group},         {"<device ", Device_Group}, {"<properties ", Properties_Group},
    {"firstStart", First_Start_Group}, {"<service ", Service_Group}, {"<update ", Update_Group},
    {"inventory", Inventory_Group}, {"aux", Aux_Group},
};

}  // namespace

// Checks hu and uid before any group is read; each early return writes one log line and changes
// nothing.
void Import_Vam_Tag(uint8_t unit, pugi::xml_node tag) {
  pugi::xml_attribute hu = tag.attribute("hu");
  const std::string hu_text = hu ? Vam_Xml_Filtered(hu.value()) : std::string();
  if (hu_text.empty()) {
    Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_MISSING, "hu");
    return;
  }
  const int32_t h = Vam_Xml_Number(hu_text);
  const UnitStatus& st = nrv_work.unit_status[unit];
  // hu names one of the rack's height units, never a slot beyond them.
  if (h < 1 || h > Sensor_Count(st) || nrv_work.unit_config[unit].sensor_type[h - 1] != SENSOR_TYPE_RFID_TAG) {
    Vam_Xml_Log(unit, VAM_LOG_SKIPPED, VAM_TEXT_NOT_A_TAG_SLOT, h);
    return;
  }
  const int i = h - 1;
  pugi::xml_attribute uid = tag.attribute("uid");
  const std::string uid_text = uid ? Vam_Xml_Filtered(uid.value()) : std::string();
  if (uid_text.empty()) {
    Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_MISSING, "uid");
    return;
  }
  // The uid must match the text the controller reports for that slot, so the import only touches
  // the tag it names.
  if (Differs(uid_text, st.sensor_text[i])) {
    Vam_Xml_Log(unit, VAM_LOG_SKIPPED, VAM_TEXT_UID_DIFFERS, h);
    return;
  }
  TagImport t{unit, i, shared_segment->vam_unit_data[unit], shared_segment->vam_request[unit]};
  for (const Group& g : groups) {
    if (g.read(t, tag)) continue;
    Vam_Xml_Log(unit, VAM_LOG_SKIPPED, VAM_TEXT_GROUP_FAILED, h, g.name);
    return;
  }
  // With no difference the tag is logged as unchanged, and the request record's flags and tag
  // index are left alone.
  if (t.bits == 0) {
    Vam_Xml_Log(unit, VAM_LOG_OK, VAM_TEXT_TAG_SAME, h);
    return;
  }
  // The tag index is written before the flags, which are set last so that the fields and the index
  // are in place when a flag appears.
  t.req.tag_index = static_cast<uint8_t>(i);
  Shm_Set_Word_Bits(&t.req.flags, t.bits);
  Vam_Xml_Log(unit, VAM_LOG_OK, VAM_TEXT_TAG_CHANGED, h);
  // Counted for the completion message of the whole import.
  vam_xml_changed_tags[unit]++;
}

// Reads "12,34" as 123: the integer part times ten, plus the first digit after the first
// separator; further digits are dropped, not rounded.
int32_t Vam_Xml_Tenths(const std::string& v) {
  // The sign belongs to the whole value: "-0.5" has an integer part of 0.
  const size_t first = v.find_first_not_of(" \t\n\v\f\r");
  const bool negative = first != std::string::npos && v[first] == '-';
  const int64_t whole = Vam_Xml_Number(v);
  int64_t t = (whole < 0 ? -whole : whole) * 10;
  const size_t sep = v.find_first_of(".,");
  // A separator with no digit after it adds nothing: "7." gives 70.
  if (sep != std::string::npos && sep + 1 < v.size() && v[sep + 1] >= '0' && v[sep + 1] <= '9')
    t += v[sep + 1] - '0';
  if (negative) t = -t;
  // The value is computed in 64 bits, so |whole| * 10 cannot overflow before it is clamped.
  return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int32_t>(t);
}
