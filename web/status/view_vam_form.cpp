// The rack form: the copy of one height unit out of the controller's record,
// the form fields applied by their table (view_vam_fields.h), and the
// request that unitbus sends on. Its stamp and stale posts: view_vam_stamp.cpp.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <syslog.h>

#include "common/allowed_chars.h"
#include "common/syslog_line.h"
#include "common/text_format.h"
#include "common/text_table.h"
#include "common/text_numbers.h"
#include "common/segment.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "common/vam_busy.h"
#include "common/vam_request.h"
#include "common/xml_text.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/form_number.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/common/web_rights.h"
#include "web/status/status_later.h"
#include "web/status/status_render.h"
#include "web/status/status_request.h"
#include "web/status/view_common.h"
#include "web/status/view_vam.h"
#include "web/status/view_vam_fields.h"
#include "web/common/cgi_pages.h"

VamWork vam_work;
uint32_t vam_change_mask;
uint8_t vam_changed_fields;
uint8_t vam_option_counter = 255;
bool vam_busy_timed_out;
bool vam_post_refused;
bool vam_post_stale;
bool vam_post_taking;

namespace vam_form {

// One text of vam_work with its place in the controller's record and in the request.
struct TextLink {
  size_t work;      // offset in VamWork
  size_t record;    // offset of entry 0 in VamUnitData (rack texts: the text)
  size_t request;   // offset in VamRequest
  uint16_t chars;   // characters, without the NUL
};

#define NRV_RACK_TEXT(f) {offsetof(VamWork, f), offsetof(VamUnitData, f), offsetof(VamRequest, f), sizeof(VamWork::f) - 1}
const TextLink rack_texts[] = {NRV_RACK_TEXT(location), NRV_RACK_TEXT(building), NRV_RACK_TEXT(level),
                               NRV_RACK_TEXT(room),     NRV_RACK_TEXT(row),      NRV_RACK_TEXT(racknumber)};
const TextLink unit_texts[] = {
    NRV_RACK_TEXT(tag_name),        NRV_RACK_TEXT(manufacturer), NRV_RACK_TEXT(dev_type),     NRV_RACK_TEXT(serial),
    NRV_RACK_TEXT(vendor),          NRV_RACK_TEXT(mac1),         NRV_RACK_TEXT(mac2),         NRV_RACK_TEXT(service_contact),
    NRV_RACK_TEXT(dev_name),        NRV_RACK_TEXT(inventory),    NRV_RACK_TEXT(service_last), NRV_RACK_TEXT(service_next),
    NRV_RACK_TEXT(update_last),     NRV_RACK_TEXT(update_next),  NRV_RACK_TEXT(first_start),  NRV_RACK_TEXT(aux),
};
#undef NRV_RACK_TEXT

char* Work_At(size_t offset) { return reinterpret_cast<char*>(&vam_work) + offset; }

// The labels the rack text form gives its fields; others are named by what was typed.
struct FieldLabel {
  uint16_t field;
  int text;
};
const FieldLabel field_labels[] = {{2100, TEXT_RACK_LOCATION},     {2101, TEXT_RACK_LOCATION + 1},
                                   {2102, TEXT_RACK_LOCATION + 2}, {2103, TEXT_RACK_LOCATION + 3},
                                   {2104, TEXT_RACK_LOCATION + 4}, {2105, TEXT_RACK_LOCATION + 5},
                                   {2106, 113}};

int Field_Label(unsigned field) {
  for (const FieldLabel& l : field_labels) {
    if (l.field == field) return l.text;
  }
  return 0;
}

// Width of the VamWork text at offset (its characters).
size_t Text_Chars(size_t offset) {
  for (const TextLink& t : rack_texts) if (t.work == offset) return t.chars;
  for (const TextLink& t : unit_texts) if (t.work == offset) return t.chars;
  return 0;
}

// The characters a text field keeps of value (chars at most, as the browser
// counts them; out: 256 bytes): the allowed ones, line breaks where the
// field and program keep them. False when one was left out.
bool Text_As_Taken(char* out, const char* value, size_t chars, bool line_breaks) {
  memset(out, 0, 256);
  const bool keep = line_breaks && cgi_program && cgi_program->keep_line_breaks;
  return Copy_Filtered_Text(out, value, chars, keep);
}

// Whether value is the text dest (chars bytes) holds, as the page shows it
// (a Latin-1 letter of the record as the UTF-8 the browser posts). The
// unit's name and the rack texts come padded with blanks and print without
// them (padded): their trailing blanks count on neither side.
bool Same_Text(const char* value, const char* dest, size_t chars, bool padded) {
  if (padded) return Same_Field_Text(value, dest, chars);
  return Xml_Text_Is(value, dest, chars);
}

// Takes a posted text into dest (chars + 1 bytes) when it differs: a text as
// the page showed it stays untouched, a longer one (in characters, as the
// browser counts them) is refused whole, and characters that may not stand
// in it are left out; both are noted. True when taken.
bool Take_Text(unsigned field, char* dest, size_t chars, const char* value, bool line_breaks, bool padded = false) {
  if (Same_Text(value, dest, chars, padded)) return false;
  if (Text_Char_Count(value) > chars) {
    Take_Text_Check(field, value, static_cast<unsigned>(chars), false);
    return false;
  }
  char filtered[256];
  if (!Text_As_Taken(filtered, value, chars, line_breaks)) Refuse_Field(field, STORED_WITHOUT, value);
  if (Same_Text(filtered, dest, chars, padded)) return false;
  memcpy(dest, filtered, chars);
  return true;
}

// The numbers of the form are 16 bits wide: a larger one is refused, never
// wrapped into another (70000 is no 4464).
constexpr int64_t NUMBER_MAX = 0xFFFF;
constexpr int64_t CURRENT_MAX = 199;  // tenths of an ampere

// The value of a numeric field: a whole number (a decimal one by its whole
// part when typed, and said so), noted when it is none or past 16 bits.
bool Number_Of(unsigned field, const char* value, bool typed, unsigned* number) {
  int64_t v = 0;
  if (!Take_Whole_Number(field, value, 0, NUMBER_MAX, &v, typed)) return false;
  *number = static_cast<unsigned>(v);
  return true;
}

void Mark_Config_Changed(unsigned unit) {
  cgi_image.unit_config[unit].changed = 1;
  unit_config_dirty = true;
  Note_Record_Change(RECORD_OWED_CONFIG);
}

// A field posted twice is one change: it counts only when its bits are new.
void Change(uint32_t mask, bool counts, uint8_t count = 1) {
  if (counts && (mask & ~vam_change_mask)) vam_changed_fields = static_cast<uint8_t>(vam_changed_fields + count);
  vam_change_mask |= mask;
}

// The fields that change the unit record of the height unit.
void Apply_Config(unsigned unit, unsigned h, const VamField& f, const char* value) {
  uint8_t* config = reinterpret_cast<uint8_t*>(&cgi_image.unit_config[unit]);
  unsigned v = 0;
  if (f.kind == FIELD_CONFIG_TEXT) {
    char* text = reinterpret_cast<char*>(config + f.target + 8 * h);
    Cgi_Judge_Field(text, 8);
    if (!Take_Text(f.number, text, 7, value, false)) return;
    text[7] = '\0';
  } else {
    if (!Number_Of(f.number, value, false, &v)) return;
    if (f.kind == FIELD_CONFIG_SWITCH) config[f.target + h] = static_cast<uint8_t>(v & 1);
    if (f.kind == FIELD_CONFIG_TARGET && v < 4) config[f.target + 4 * h + v] = 1;
    if (f.kind == FIELD_CONFIG_BIT && v < 4) config[f.target + h] |= static_cast<uint8_t>(1u << v);
  }
  Mark_Config_Changed(unit);
}

// The unit's name is its own, read off the bus: written only where its
// operator changed it on the page, whoever changed it since.
void Apply_Unit_Name(unsigned unit, const char* value, unsigned place) {
  switch (Stamp_Live_Verdict("p2106", place, value)) {
    case LIVE_AS_PRINTED: return;
    case LIVE_MOVED: Refuse_Moved(2106, value, Stamp_Live_Now("p2106", place)); return;
    default: break;
  }
  UnitStatus& status = cgi_image.unit_status[unit];
  char name[11] = {};
  memcpy(name, status.name, sizeof status.name);
  if (!Take_Text(2106, name, 10, value, false, true)) return;
  SetRequest& request = cgi_image.set_requests[unit][SLOT_CGI];
  Cgi_Judge_Field(request.name, sizeof request.name);
  memcpy(status.name, name, sizeof name);
  memcpy(request.name, name, sizeof name);
  request.name_changed = 1;
  request.name_request = 1;
  set_requests_dirty = true;
}

// The number of a numeric field as the page prints it.
void Shown_Number(const VamField& f, char* out, size_t room) {
  const VamWork& w = vam_work;
  switch (f.kind) {
    case FIELD_RACK_UNITS: snprintf(out, room, "%u", static_cast<unsigned>(w.rack_units)); break;
    case FIELD_TAG_OFFSET: snprintf(out, room, "%u", static_cast<unsigned>(w.tag_offset)); break;
    case FIELD_POWER: snprintf(out, room, "%u", static_cast<unsigned>(w.power_w)); break;
    case FIELD_VOLTAGE: snprintf(out, room, "%u", static_cast<unsigned>(w.voltage_v)); break;
    case FIELD_CURRENT:
      snprintf(out, room, "%u.%u", static_cast<unsigned>(w.current_da) / 10, static_cast<unsigned>(w.current_da) % 10);
      break;
    default: out[0] = '\0'; break;
  }
}

void Apply_Number(unsigned unit, const VamField& f, const char* value) {
  // The number as the page showed it stays untouched, even outside the field's range.
  char shown[24];
  Shown_Number(f, shown, sizeof shown);
  if (f.kind != FIELD_DEV_CLASS && strcmp(value, shown) == 0) return;
  unsigned v;
  if (f.kind == FIELD_CURRENT) {
    int32_t tenths;
    if (Refuse_Cut_Number(f.number, value)) return;
    const int reading = Parse_Current_Tenths(value, &tenths);
    if (reading != CURRENT_TAKEN) {
      Refuse_Field(f.number, reading == CURRENT_OUT_OF_RANGE ? REFUSED_RANGE : REFUSED_NUMBER, value);
      return;
    }
    char stored[24];
    snprintf(stored, sizeof stored, "%u.%u", static_cast<unsigned>(tenths) / 10, static_cast<unsigned>(tenths) % 10);
    Note_Stored_As(f.number, value, stored);
    if (tenths != vam_work.current_da) {
      vam_work.current_da = tenths;
      Change(f.mask, f.counts);
    }
    return;
  }
  // A choice of the page's list takes its whole numbers only; a typed number
  // counts a decimal one by its whole part, as every whole-number field.
  if (!Number_Of(f.number, value, f.kind != FIELD_DEV_CLASS, &v)) return;
  bool in_range = true;
  switch (f.kind) {
    case FIELD_RACK_UNITS:
      if (v == vam_work.rack_units) return;
      if (v < 1 || v > cgi_image.unit_status[unit].sensor_count) {
        in_range = false;
        break;
      }
      vam_work.rack_units = static_cast<uint8_t>(v);
      if ((v - 1) * 3 < vam_work.tag_offset) {
        vam_work.tag_offset = 0;
        Change(0x2 | f.mask, true, 2);
      } else {
        Change(f.mask, true);
      }
      break;
    case FIELD_DEV_CLASS:
      if (v > 255) {
        in_range = false;
        break;
      }
      // A choice of the page's list; 0 replaces only the class 255.
      if (v == vam_work.dev_class || (v == 0 && vam_work.dev_class != 255)) return;
      vam_work.dev_class = v;
      Change(f.mask, true);
      break;
    case FIELD_TAG_OFFSET:
      if (v == vam_work.tag_offset) return;
      if (vam_work.rack_units == 0 || v > (vam_work.rack_units - 1u) * 3) {
        in_range = false;
        break;
      }
      vam_work.tag_offset = static_cast<uint8_t>(v);
      Change(f.mask, true);
      break;
    case FIELD_POWER:
      if (static_cast<int32_t>(v) == vam_work.power_w) return;
      if (v >= 10000) {
        in_range = false;
        break;
      }
      vam_work.power_w = static_cast<int32_t>(v);
      Change(f.mask, true);
      break;
    case FIELD_VOLTAGE:
      if (static_cast<int32_t>(v) == vam_work.voltage_v) return;
      if (v > 400) {
        in_range = false;
        break;
      }
      vam_work.voltage_v = static_cast<int32_t>(v);
      Change(f.mask, true);
      break;
    default: break;
  }
  if (!in_range) Refuse_Field(f.number, REFUSED_RANGE, value);
}

// Whether value is what the form showed in field f: a pair posted so
// loses nothing when it is not applied. Check boxes count as typed: the form
// clears the boxes it shows before its pairs set them again.
bool Shown_As(unsigned unit, unsigned h, const VamField& f, const char* value) {
  const uint8_t* config = reinterpret_cast<const uint8_t*>(&cgi_image.unit_config[unit]);
  char shown[24];
  int64_t v = 0;
  switch (f.kind) {
    case FIELD_RACK_TEXT:
    case FIELD_TEXT:
      return Same_Text(value, Work_At(f.target), Text_Chars(f.target), f.kind == FIELD_RACK_TEXT);
    case FIELD_UNIT_NAME: return Same_Field_Text(value, cgi_image.unit_status[unit].name, 10);
    case FIELD_DEV_CLASS: return Read_Whole_Number(value, &v) && v == vam_work.dev_class;
    case FIELD_CONFIG_SWITCH:
      return h < VAM_HEIGHT_UNITS && Read_Whole_Number(value, &v) && v >= 0 && (v & 1) == config[f.target + h];
    case FIELD_CONFIG_TEXT:
      return h < VAM_HEIGHT_UNITS && Xml_Text_Is(value, reinterpret_cast<const char*>(config + f.target + 8 * h), 7);
    case FIELD_CONFIG_TARGET:
    case FIELD_CONFIG_BIT: return false;
    default:
      Shown_Number(f, shown, sizeof shown);
      return strcmp(value, shown) == 0;
  }
}

void Copy_Text_Out(uint8_t* base, size_t at, const TextLink& t) { memcpy(base + at, Work_At(t.work), t.chars); }

// The rack texts into the request (the record held for writing).
void Vam_Write_Rack(VamRequest& request) {
  uint8_t* base = reinterpret_cast<uint8_t*>(&request);
  for (const TextLink& t : rack_texts) Copy_Text_Out(base, t.request, t);
}

// Every field of height unit h into the request, changed or not, and its
// index (the record held for writing). tag_position is unitbus's own.
void Vam_Write_Height_Unit(VamRequest& request, unsigned h) {
  uint8_t* base = reinterpret_cast<uint8_t*>(&request);
  request.tag_offset = vam_work.tag_offset;
  request.rack_units = vam_work.rack_units;
  request.dev_class = static_cast<uint8_t>(vam_work.dev_class);
  for (const TextLink& t : unit_texts) Copy_Text_Out(base, t.request, t);
  request.power_w = vam_work.power_w;
  request.current_da = vam_work.current_da;
  request.voltage_v = vam_work.voltage_v;
  request.tag_index = static_cast<uint8_t>(h);
}

// A request handed to unitbus and not yet written to the controller shows
// as it will stand, its rack texts and its height unit's fields alike: the
// post's own answer, a post refused meanwhile and any page printed
// meanwhile show it (their forms' stamps hold once it is written). Read
// under the reader bit, which keeps the pages' writers out.
void Take_Pending(const VamRequest& request, unsigned h) {
  const uint32_t flags = Shm_Get_Word(&request.flags);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&request);
  if (flags & MASK_RACK) {
    for (const TextLink& t : rack_texts) {
      memcpy(Work_At(t.work), base + t.request, t.chars);
      Work_At(t.work)[t.chars] = '\0';
    }
  }
  if (!vam_work.height_unit_read || request.tag_index != h) return;
  for (const VamField& f : fields) {
    const uint32_t bits = f.number == 2134 ? f.mask | VAM_REQ_INVENTORY_2 : f.mask;
    if (!(flags & bits & MASK_HEIGHT_UNIT)) continue;
    switch (f.kind) {
      case FIELD_TEXT:
        for (const TextLink& t : unit_texts) {
          if (t.work != f.target) continue;
          memcpy(Work_At(t.work), base + t.request, t.chars);
          Work_At(t.work)[t.chars] = '\0';
        }
        break;
      case FIELD_RACK_UNITS: vam_work.rack_units = request.rack_units; break;
      case FIELD_TAG_OFFSET: vam_work.tag_offset = request.tag_offset; break;
      case FIELD_DEV_CLASS: vam_work.dev_class = request.dev_class; break;
      case FIELD_POWER: vam_work.power_w = request.power_w; break;
      case FIELD_CURRENT: vam_work.current_da = request.current_da; break;
      case FIELD_VOLTAGE: vam_work.voltage_v = request.voltage_v; break;
      default: break;
    }
  }
}

}  // namespace vam_form

using namespace vam_form;

void Vam_Tell_Busy_Wait(unsigned unit, uint32_t began_ms) {
  uint32_t waited_ms = vam_busy_monotonic.now_ms() - began_ms;
  char line[128];
  snprintf(line, sizeof line, "unit %.2u: the rack controller's record stayed busy: gave up after %u ms", unit + 1u,
           waited_ms);
  // The facility of the system's messages: the line lands in syslog.nrv.
  Syslog_Line("nrvstatus", LOG_PID, Shm_Get_Byte(&shared_segment->net_config.syslog_facility), LOG_WARNING, line);
}

bool Vam_Height_Unit_Valid(unsigned unit, unsigned h) {
  return Unit_Is_Bus(unit) && h < VAM_HEIGHT_UNITS && h < cgi_image.unit_status[unit].sensor_count;
}

bool Vam_Read_Unit(unsigned unit, unsigned h) {
  memset(&vam_work, 0, sizeof vam_work);
  if (!Unit_Is_Bus(unit)) return false;
  VamUnitData& record = shared_segment->vam_unit_data[unit];
  const uint32_t began_ms = vam_busy_monotonic.now_ms();
  if (!Vam_Busy_Read_Begin(&record.busy_word, VAM_FLAG_READING, VAM_BUSY_WAIT_MS)) {
    vam_busy_timed_out = true;
    Vam_Tell_Busy_Wait(unit, began_ms);
    return false;
  }
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&record);
  for (const TextLink& t : rack_texts) memcpy(Work_At(t.work), base + t.record, t.chars + 1u);
  if (Vam_Height_Unit_Valid(unit, h)) {
    for (const TextLink& t : unit_texts) memcpy(Work_At(t.work), base + t.record + (t.chars + 1u) * h, t.chars + 1u);
    vam_work.hole = record.tag_hole[h];
    vam_work.tag_offset = record.tag_offset[h];
    vam_work.rack_units = record.rack_units[h];
    vam_work.tag_position = record.tag_position[h];
    vam_work.dev_class = record.dev_class[h];
    vam_work.power_w = record.power_w[h];
    vam_work.current_da = record.current_da[h];
    vam_work.voltage_v = record.voltage_v[h];
    vam_work.height_unit_read = true;
  }
  Take_Pending(shared_segment->vam_request[unit], h);
  Vam_Busy_Read_End(&record.busy_word, VAM_FLAG_READING);
  return true;
}

VamWrite Vam_Write_Request(unsigned unit, unsigned h, bool look_only) {
  const bool rack = (vam_change_mask & MASK_RACK) != 0;
  const bool height_unit =
      (vam_change_mask & MASK_HEIGHT_UNIT) && Vam_Height_Unit_Valid(unit, h) && vam_work.height_unit_read;
  if (!rack && !height_unit) return VAM_WRITE_NONE;
  uint32_t* busy = &shared_segment->vam_unit_data[unit].busy_word;
  const uint32_t began_ms = vam_busy_monotonic.now_ms();
  if (!Vam_Busy_Write_Begin(busy, VAM_BUSY_WAIT_MS)) {
    vam_busy_timed_out = true;
    Vam_Tell_Busy_Wait(unit, began_ms);
    return VAM_WRITE_BUSY;
  }
  VamRequest& request = shared_segment->vam_request[unit];
  // The request holds one change at a time: the texts and the height unit
  // of another (a post, the daemon's tag name, unitbus's tag position) stay
  // until the controller took them. Only the LED bits may lie beside it.
  const bool taking = (Shm_Get_Word(&request.flags) & ~VAM_REQ_LEDS) != 0;
  if (taking || look_only) {
    Vam_Busy_Write_End(busy);
    return taking ? VAM_WRITE_TAKING : VAM_WRITE_FREE;
  }
  uint32_t bits = 0;
  if (rack) {
    Vam_Write_Rack(request);
    bits |= MASK_RACK;
  }
  if (height_unit) {
    Vam_Write_Height_Unit(request, h);
    bits |= vam_change_mask & MASK_HEIGHT_UNIT;
  }
  // An LED button of another page may set its bit meanwhile: added, never stored over.
  Shm_Set_Word_Bits(&request.flags, bits);
  Vam_Busy_Write_End(busy);
  Cgi_Note_Request_Sent();
  return VAM_WRITE_SENT;
}

int Parse_Current_Tenths(const char* text, int32_t* tenths) {
  if (!*text) {
    *tenths = 0;
    return CURRENT_TAKEN;
  }
  // The sign once, in front; one point ("." or ","); a digit beside it:
  // "--5", "1-5" and "12.3.4" are no numbers.
  FormNumber number;
  if (!Read_Number(text, &number)) return CURRENT_NO_NUMBER;
  bool rest = false;
  const int64_t v = Number_Scaled(number, 1, &rest);
  // Exactly: 19.91 lies above 19.9, and "-0.0" is no value below 0.
  if (v < 0 || (number.negative && rest) || v > CURRENT_MAX || (v == CURRENT_MAX && rest)) return CURRENT_OUT_OF_RANGE;
  *tenths = static_cast<int32_t>(v);
  return CURRENT_TAKEN;
}

void Vam_Apply_Field(unsigned unit, unsigned h, const char* name, const char* value, unsigned place) {
  if (!Unit_Is_Bus(unit)) return;
  const long field = Posted_Field_Number(name, value);
  if (field < 0) return;
  const unsigned number = static_cast<unsigned>(field);
  for (const VamField& f : fields) {
    if (f.number != number) continue;
    Note_Form_Field();
    switch (f.kind) {
      case FIELD_RACK_TEXT:
        if (Take_Text(number, Work_At(f.target), Text_Chars(f.target), value, f.line_breaks, true)) Change(f.mask, false);
        break;
      case FIELD_TEXT:
        if (!vam_work.height_unit_read) return;
        if (Take_Text(number, Work_At(f.target), Text_Chars(f.target), value, f.line_breaks)) Change(f.mask, f.counts);
        break;
      case FIELD_UNIT_NAME: Apply_Unit_Name(unit, value, place); break;
      case FIELD_CONFIG_SWITCH:
      case FIELD_CONFIG_TARGET:
      case FIELD_CONFIG_BIT:
      case FIELD_CONFIG_TEXT:
        if (Vam_Height_Unit_Valid(unit, h)) Apply_Config(unit, h, f, value);
        break;
      default:
        if (vam_work.height_unit_read) Apply_Number(unit, f, value);
    }
    return;
  }
}

namespace {

// The pair scanned last is not applied: a form ends with its button. One
// that is a field of the form, typed into, is named as not taken, so the
// answer says so rather than "Saved.".
void Note_Last_Pair(unsigned unit, unsigned h) {
  if (!Url_Decode(form_name)) return;
  const long field = Form_Field_Number(form_name);
  if (field < 0) return;
  const unsigned number = static_cast<unsigned>(field);
  if (!Url_Decode(form_value)) {
    Refuse_Field(number, REFUSED_NUL, form_value);
    return;
  }
  if (Posted_Field_Number(form_name, form_value) < 0) return;
  for (const VamField& f : fields) {
    if (f.number == number && !Shown_As(unit, h, f, form_value)) Refuse_Field(number, REFUSED_LAST, form_value);
  }
}

}  // namespace

const char* Vam_Refused_Text(unsigned field) { return Refused_Text(field); }

unsigned Vam_Note_Count() { return Refusal_Count(); }

void Vam_Print_Notes() {
  if (vam_post_stale) printf("<p class=\"refused\" id=\"stale\">%s</p>\n", Get_Text(TEXT_POST_STALE));
  if (vam_post_taking) printf("<p class=\"refused\" id=\"taking\">%s</p>\n", Get_Text(TEXT_RACK_TAKING));
  Print_Refusal_Lines(Field_Label);
}

int Vam_Post(unsigned unit, unsigned h, bool rack_form) {
  form_cursor = 0;
  vam_change_mask = 0;
  vam_changed_fields = 0;
  vam_post_refused = false;
  vam_post_stale = false;
  vam_post_taking = false;
  Clear_Refusals();
  bool may = Unit_Is_Bus(unit) && cgi_image.unit_config[unit].unit_type == UNIT_TYPE_VAM &&
             cgi_image.general_settings.web_mode == WEB_MODE_FULL && View_Operate_Level(unit) == 2;
  if (!may) {
    // The refusal is the whole answer: no second header, no page after it.
    Print_Cgi_Header();
    Print_Info_Page(TEXT_NO_RIGHTS);
    vam_post_refused = true;
    return 0;
  }
  if (!Vam_Read_Unit(unit, h)) return 0;
  int result = 0;
  if (!Form_Sent()) return 0;
  SetRequest& in_place = shared_segment->set_requests[unit][SLOT_CGI];
  form_cursor = 0;
  bool fields = false;
  if (Cgi_Form_Has_Name("clear")) {
    if (Vam_Height_Unit_Valid(unit, h)) {
      Shm_Put_Byte(&in_place.tag_requests[h], 3);
      Cgi_Note_Request_Sent();
      result = 1;
    }
  } else if (Cgi_Form_Has_Name("extend")) {
    Shm_Put_Byte(&in_place.view_select, static_cast<uint8_t>((Shm_Get_Byte(&in_place.view_select) & 0xF0) | 1));
  } else if (Cgi_Form_Has_Name("basic")) {
    Shm_Clear_Bits(&in_place.view_select, 0x0F);
  } else {
    fields = true;
    if (Refuse_Stale_Post(unit, h, rack_form)) return 0;
    Status_Keep_Unit(unit);
    // Unticked boxes are not sent: the form that shows them clears them first.
    // Its radio buttons always send p2140; other forms leave the boxes alone.
    if (Vam_Height_Unit_Valid(unit, h) && Form_Has_Button("p2140")) {
      UnitConfig& config = cgi_image.unit_config[unit];
      config.schedule_mask[h] = 0;
      memset(config.report_flag[h], 0, sizeof config.report_flag[h]);
      Mark_Config_Changed(unit);
    }
    // Every pair but the last one (the submit button).
    for (uint16_t at = form_cursor; Cgi_Next_Pair(); at = form_cursor) {
      if (!Url_Decode(form_name)) continue;
      if (!Url_Decode(form_value)) {
        // "%00": the text is not what was typed; nothing of it is taken.
        const long field = Form_Field_Number(form_name);
        if (field >= 0) Refuse_Field(static_cast<unsigned>(field), REFUSED_NUL, form_value);
        continue;
      }
      Vam_Apply_Field(unit, h, form_name, form_value, Cgi_Pair_Place(form_name, at));
    }
    Note_Last_Pair(unit, h);
  }
  // One answer for the post: the unit record's part is written back first
  // and the request to the controller only after it was taken, so a
  // write-back refused as stale sends nothing. The request is looked at
  // before, and one that cannot take the change keeps the record's part back.
  VamWrite written = Vam_Write_Request(unit, h, true);
  if (written == VAM_WRITE_TAKING || written == VAM_WRITE_BUSY) {
    // Nothing of it stands: the page shows what does, with what is on its way.
    Status_Put_Back_Unit(unit);
    status_notice = nullptr;
    if (written == VAM_WRITE_BUSY) return 0;
    Clear_Refusals();
    vam_post_taking = true;
    Vam_Read_Unit(unit, h);
    return 0;
  }
  if ((unit_config_dirty || set_requests_dirty) && !Status_Write_Back(unit)) {
    // Otherwise the request's end tells that nothing of it was written.
    if (Cgi_Write_Back_Stale()) Refuse_Stale_Write_Back(unit, h, rack_form);
    return 0;
  }
  if (written == VAM_WRITE_FREE) written = Vam_Write_Request(unit, h);
  if (written == VAM_WRITE_TAKING || written == VAM_WRITE_BUSY) {
    // Another change came in since the look: the unit record's part stands,
    // the controller's fields are named as not sent beside what stands now.
    vam_post_taking = written == VAM_WRITE_TAKING;
    if (Vam_Read_Unit(unit, h)) Name_Posted_Fields(unit, h, true);
  }
  if (written == VAM_WRITE_SENT && (vam_change_mask & MASK_HEIGHT_UNIT) && Vam_Height_Unit_Valid(unit, h)) result = 1;
  // What became of the post, told under the heading: unitbus sends a
  // change to the controller later, so it is "sent", not saved.
  if (written == VAM_WRITE_SENT) {
    status_notice = Get_Text(TEXT_RACK_SENT);
  } else if (fields && Refusal_Count() == 0 && Form_Fields_Posted() && !vam_busy_timed_out) {
    status_notice = Status_Saved_Line();
  }
  return result;
}
