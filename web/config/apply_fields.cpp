// The field rows of the unit form: what each posted field number changes,
// under which right, in which range. Operate rows (switching, sending) come
// first; a field in both tables is applied by both.
#include <climits>
#include <cstddef>
#include <cstring>

#include "common/allowed_chars.h"
#include "common/client_slot.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/temperature.h"
#include "common/text_format.h"
#include "common/unit_type.h"
#include "common/xml_text.h"
#include "web/common/cgi_image.h"
#include "web/common/web_rights.h"
#include "web/config/access_pages.h"
#include "web/config/apply_fields.h"
#include "web/config/config_parts.h"
#include "web/config/config_html.h"
#include "web/config/config_rows.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"
#include "web/config/unit_apply.h"

ControlWordEdit control_edit = NO_CONTROL_EDIT;

namespace {

uint8_t* Target(ApplyPair& pair, const FieldRow& row, unsigned index) {
  uint8_t* record = row.record == ON_UNIT ? reinterpret_cast<uint8_t*>(pair.config)
                                          : reinterpret_cast<uint8_t*>(pair.general);
  return record + row.offset + row.size * index;
}

// Display degrees far outside any range are refused before they are
// converted (the conversion multiplies them).
constexpr int32_t DEGREES_MAX = 100000;
bool Degrees_Ok(int32_t v) { return v >= -DEGREES_MAX && v <= DEGREES_MAX; }

// Notes the pair as not taken; false, as nothing was edited.
bool Refused(const ApplyPair& pair, RefusalReason why) {
  Refuse_Field(pair.n, why, pair.value);
  return false;
}

bool Edited(ApplyPair& pair, const FieldRow& row) {
  if (row.record == ON_UNIT) {
    pair.config->changed = 1;
  } else {
    pair.general->changed = 1;
  }
  return true;
}

void Request_Send(ApplyPair& pair) {
  pair.request->name_request = 1;
  set_requests_dirty = 1;
}

int32_t Load(const uint8_t* field, uint8_t size) {
  if (size == 1) return *field;
  int32_t x;
  memcpy(&x, field, sizeof x);
  return x;
}

// A number the post writes: held to what it was judged on until written.
void Store(uint8_t* field, uint8_t size, int32_t x) {
  Cgi_Judge_Field(field, size);
  if (size == 1) {
    *field = static_cast<uint8_t>(x);
  } else {
    memcpy(field, &x, sizeof x);
  }
}

// The characters a text row keeps of value: the allowed ones, cut to the
// field (out: 32 bytes). False when the row refuses it whole (longer than
// its maximum in characters, as the browser counts them).
size_t Text_Length(const FieldRow& row) { return row.max ? row.max : (row.size < 32 ? row.size : 32) - 1u; }
bool Filtered_Text(const FieldRow& row, const char* value, char* out) {
  memset(out, 0, 32);
  if (row.max && Text_Char_Count(value) > row.max) return false;
  Copy_Filtered_Text(out, value, Text_Length(row), false);
  return true;
}

// A text longer than the row's maximum is ignored; without a maximum it is
// cut to the field, which keeps its NUL. A text posted as it stands leaves
// the field alone: unit detection keeps more behind the NUL (a cooling
// unit numbers its device at byte 19).
bool Store_Text(ApplyPair& pair, const FieldRow& row, unsigned index) {
  uint8_t* field = Target(pair, row, index);
  char text[32] = {};
  static_assert(sizeof text > CONFIG_TEXT_SIZE);
  const size_t size = row.size < sizeof text ? row.size : sizeof text;
  // A text posted as the page shows the field was not typed: nothing to say about it.
  if (Xml_Text_Is(pair.value, reinterpret_cast<const char*>(field), size)) return false;
  if (!Take_Text_Check(pair.n, pair.value, static_cast<unsigned>(Text_Length(row)), row.max == 0)) return false;
  Filtered_Text(row, pair.value, text);
  const size_t length = strlen(text);
  if (memcmp(field, text, length) == 0 && (length == size || field[length] == 0)) return false;
  Cgi_Judge_Field(field, row.size);
  memset(field, 0, row.size);
  memcpy(field, text, length);
  return Edited(pair, row);
}

bool Store_Number(ApplyPair& pair, const FieldRow& row, unsigned index) {
  int32_t x = pair.v;
  if (row.flags & LOW_BIT) {
    x &= 1;
  } else if (x < row.lo || x > row.hi) {
    Refuse_Field(pair.n, REFUSED_RANGE, pair.value);
    return false;
  }
  if (Hold_Ordered_Limit(pair, index, x)) return false;
  uint8_t* field = Target(pair, row, index);
  if ((row.flags & DIFFERS) && Load(field, row.size) == x) return false;
  Store(field, row.size, x);
  if (row.flags & SENDS) Request_Send(pair);
  return Edited(pair, row);
}

// Limits of slot b within the range its sensor type gives; temperatures in
// display degrees, other readings in whole units stored as tenths. They are
// stored when the post's last pair has come, if they keep their order.
// Limit_Value: the limit in its range's terms (quarter degrees for a
// temperature slot), the range in lo and hi; false for degrees far outside.
bool Limit_Value(const ApplyPair& pair, const FieldRow& row, unsigned index, int32_t* x, int32_t* lo, int32_t* hi) {
  *lo = (row.flags & RANGE_B) ? pair.limits.lo2 : pair.limits.lo;
  *hi = (row.flags & RANGE_B) ? pair.limits.hi2 : pair.limits.hi;
  if (Fan_Threshold_Slot(pair.unit, index)) Narrow_Fan_Threshold_Range(pair.n, *lo, *hi);
  *x = pair.v;
  if (!(row.flags & ABSOLUTE)) return true;
  if (!Degrees_Ok(*x)) return false;
  *x = Display_To_Quarter_Deg_Slot(*x, false, nullptr, pair.unit, index, *lo, *hi);
  return true;
}

int64_t Limit_Stored(const FieldRow& row, int32_t x) { return (row.flags & TIMES_TEN) ? int64_t{x} * 10 : x; }

bool Store_Limit(ApplyPair& pair, const FieldRow& row, unsigned index) {
  int32_t x, lo, hi;
  if (!Limit_Value(pair, row, index, &x, &lo, &hi)) return Refused(pair, REFUSED_RANGE);
  if (x < lo || x > hi) return Refused(pair, REFUSED_RANGE);
  // An analog slot's scale may reach past what fits in tenths.
  const int64_t stored = Limit_Stored(row, x);
  if (stored < INT32_MIN || stored > INT32_MAX) return Refused(pair, REFUSED_RANGE);
  if (Hold_Ordered_Limit(pair, index, static_cast<int32_t>(stored))) return false;
  Store(Target(pair, row, index), 4, static_cast<int32_t>(stored));
  return Edited(pair, row);
}

// Quarter degrees per step of item k: a unit that holds it in whole
// degrees takes only those, so a Fahrenheit entry is told where it lands.
int32_t Item_Step(const ApplyPair& pair, unsigned k) {
  return pair.status && k < UNIT_OUTPUTS && Output_In_Whole_Degrees(pair.status->output_type[k]) ? 4 : 1;
}

int32_t Converted(const ApplyPair& pair, const FieldRow& row, unsigned k) {
  if (row.flags & ABSOLUTE) return Display_To_Quarter_Deg(pair.v, true, row.lo, row.hi, Item_Step(pair, k));
  if (row.flags & DIFFERENCE) return Display_To_Quarter_Deg(pair.v, false, row.lo, row.hi, Item_Step(pair, k));
  return pair.v;
}

// "set k": a value the daemon sends to the unit as item k. A lower bound
// printed in whole Fahrenheit degrees lies just below the unit's own ("3"
// for 2 degrees Celsius): it is taken at the bound.
bool Set_Value(ApplyPair& pair, const FieldRow& row, unsigned k) {
  if (!Degrees_Ok(pair.v)) return Refused(pair, REFUSED_RANGE);
  int32_t x = Converted(pair, row, k);
  if (x < row.lo || x > row.hi) return Refused(pair, REFUSED_RANGE);
  if (Hold_Ordered_Limit(pair, k, x)) return false;
  return Set_Item(pair, k, x);
}

// The item a hidden p019/p021 names (NO_ITEM: none): a number past a byte
// names none either (the fields after it are then refused), never another.
void Take_Item_Number(const ApplyPair& pair) {
  current_item = Item_Of(pair.v);
  if (current_item == NO_ITEM && pair.v != NO_ITEM) Refuse_Field(pair.n, REFUSED_RANGE, pair.value);
}

bool Take_Item(ApplyPair& pair, const FieldRow&, unsigned) {
  Take_Item_Number(pair);
  return false;
}

// The item fields ahead of a row (p019 the information view, p021 the normal
// one) mark the slot's check boxes for clearing, as an unchecked box is not
// posted. The clearing waits for the first field of a message block: a tab
// without one (doors, fans, outputs) keeps the slot's boxes.
bool Take_Item_Clear(ApplyPair& pair, const FieldRow&, unsigned) {
  Take_Item_Number(pair);
  uint8_t view = Shm_Get_Byte(&shared_segment->client_slots[SLOT_CGI].page_state);
  if (Config_Slot_Ok(pair.b) && (pair.n == 19) == (view == 1)) boxes_pending = 1;
  return false;
}

// The fields of a message block; its boxes come before its texts, so one of
// these is posted first whether or not a box is checked.
bool Message_Block_Field(uint16_t n) { return (n >= 26 && n <= 31) || n == 37 || n == 38; }

bool Clear_Boxes(ApplyPair& pair, const FieldRow& row, unsigned b) {
  if (!boxes_pending || !Message_Block_Field(pair.n)) return false;
  boxes_pending = 0;
  uint8_t* flags = pair.config->report_flag[b];
  if (!pair.config->schedule_mask[b] && !(flags[0] | flags[1] | flags[2] | flags[3])) return false;
  pair.config->schedule_mask[b] = 0;
  memset(flags, 0, sizeof pair.config->report_flag[b]);
  return Edited(pair, row);
}

// The switch state the page after the post shows: as posted, or as the
// output stands now where the post left it as its page printed it.
bool Posted_State(ApplyPair& pair, const FieldRow&, unsigned) {
  if (current_item == NO_ITEM || (pair.v != 0 && pair.v != 1)) return false;
  const bool now = Config_Item_Ok(current_item) && (pair.status->output_value[current_item] & 1);
  posted_switch_state = static_cast<uint8_t>(pair.as_printed ? now : pair.v);
  return false;
}

bool Take_Shown_State(ApplyPair& pair, const FieldRow&, unsigned) {
  shown_switch_state = pair.v == 0 || pair.v == 1 ? static_cast<uint8_t>(pair.v) : NO_SHOWN_STATE;
  return false;
}

// A switch goes out only when the operator changed it: an OK for another
// field must not switch the output back to what the page showed when it was
// built. Without the page's state the unit's present one stands for it.
bool Switch_Item(ApplyPair& pair, const FieldRow&, unsigned i) {
  if (pair.v != 0 && pair.v != 1) return false;
  posted_switch_state = static_cast<uint8_t>(pair.as_printed ? pair.status->output_value[i] & 1 : pair.v);
  if (pair.as_printed) return false;
  const uint8_t shown = shown_switch_state != NO_SHOWN_STATE ? shown_switch_state
                                                             : static_cast<uint8_t>(pair.status->output_value[i] & 1);
  if (pair.v == shown) return false;
  pair.request->output_request[i] = static_cast<uint8_t>(pair.v + 1);
  set_requests_dirty = 1;
  return false;
}

// Door requests only on an access unit, for its two doors.
bool Request_Door(ApplyPair& pair, const FieldRow&, unsigned) {
  if (pair.config->unit_type != UNIT_TYPE_ACCESS || pair.b > 3 || pair.v < 0 || pair.v > 4) return false;
  pair.request->door_request[pair.b / 2] = static_cast<uint8_t>(pair.v);
  set_requests_dirty = 1;
  return false;
}

// The liquid-cooling control word (item 3): bit 8 manual mode off, bits 0..6
// the level, bit 7 the direction. Each field replaces its own bits of the
// word the unit reports; the bits the post replaced are kept, so that the
// write-back puts them into the word as the unit reports it then.
bool Set_Control_Word(ApplyPair& pair, const FieldRow&, unsigned) {
  int32_t keep, set;
  switch (pair.n) {
    case 83:
      keep = pair.v != 0 ? 0xff : ~0;
      set = pair.v != 0 ? 0 : 0x100;
      break;
    case 84: {
      int32_t level = pair.v < 0 ? 0 : pair.v > 100 ? 100 : pair.v;
      keep = ~0x7f;
      set = level & 0x7f;
      break;
    }
    default:
      keep = ~0x80;
      set = (pair.v & 1) << 7;
      break;
  }
  if (control_edit.unit != pair.unit) control_edit = {pair.unit, ~0, 0, false};
  control_edit.keep &= keep;
  control_edit.set = (control_edit.set & keep) | set;
  const bool sent = Set_Item(pair, 3, (pair.status->output_value[3] & keep) | set);
  control_edit.sent = control_edit.sent || sent;
  return sent;
}

// An output switched by hand, and the outputs linked to it.
bool Switch_Output(ApplyPair& pair, const FieldRow& row, unsigned i) {
  if (pair.n == 150) memset(link_done, 0, sizeof link_done);
  if (pair.v != 0 && pair.v != 1) return false;
  if (pair.status->output_value[i] == pair.v) return false;
  int32_t link = pair.config->output_link[i];
  if (row.first == 150 && link >= 0 && link <= 99 && link_done[link]) return false;
  pair.request->values[i] = pair.v;
  pair.status->output_value[i] = pair.v;
  pair.request->output_request[i] = static_cast<uint8_t>(pair.v + 1);
  set_requests_dirty = 1;
  if (link != 0) Switch_Linked_Outputs(link, static_cast<uint8_t>(pair.v + 1));
  return false;
}

// The unit's name of value: its allowed characters, at most the name's
// length in characters as the browser counts them (out: 32 bytes); false
// for a longer one, which is refused whole.
constexpr size_t NAME_LENGTH = sizeof SetRequest::name - 1;
bool Filtered_Name(const char* value, char* out) {
  memset(out, 0, 32);
  if (Text_Char_Count(value) > NAME_LENGTH) return false;
  Copy_Filtered_Text(out, value, NAME_LENGTH, false);
  return true;
}

// The unit reports its name padded with blanks: the name posted without
// them, as the page prints it (a Latin-1 letter as UTF-8), is the name that
// stands, and sends nothing.
bool Rename_Unit(ApplyPair& pair, const FieldRow&, unsigned) {
  if (Same_Field_Text(pair.value, pair.status->name, NAME_LENGTH)) return false;
  if (!Take_Text_Check(pair.n, pair.value, NAME_LENGTH, false)) return false;
  char name[32];
  Filtered_Name(pair.value, name);
  Cgi_Judge_Field(pair.request->name, sizeof pair.request->name);
  memset(pair.status->name, 0, sizeof pair.status->name);
  memcpy(pair.status->name, name, NAME_LENGTH);
  memcpy(pair.request->name, pair.status->name, sizeof pair.request->name);
  pair.request->name_changed = 1;
  Request_Send(pair);
  return false;
}

// The step a strip's limit is stored in: slots ending in 8 take whole or half units.
int32_t Decimal_Limit_Step(unsigned b, int32_t tenths) { return b % 10 == 8 ? Quantize_Tenths(tenths) : tenths; }

// A limit in tenths of a strip's phase or outlet; slots ending in 8 take
// whole or half units. The range is the printed one, judged as typed: 16.1
// on "0.0...16.0A" is outside it, even though its step would be 16.
bool Decimal_Limit(ApplyPair& pair, const FieldRow&, unsigned b) {
  const int32_t x = Parse_Decimal_Tenths(pair.value, false);
  // -1: a sign or more digits than a limit holds.
  if (x == -1 || x > pair.limits.hi) return Refused(pair, REFUSED_RANGE);
  Hold_Ordered_Limit(pair, b, Decimal_Limit_Step(b, x));
  return false;
}

bool Report_Flag(ApplyPair& pair, const FieldRow& row, unsigned b) {
  if (pair.v < 0 || pair.v > 3) return false;
  pair.config->report_flag[b][pair.v] = 1;
  return Edited(pair, row);
}

bool Schedule_Bit(ApplyPair& pair, const FieldRow& row, unsigned b) {
  if (pair.v < 0 || pair.v > 3) return false;
  pair.config->schedule_mask[b] |= static_cast<uint8_t>(1u << pair.v);
  return Edited(pair, row);
}

bool Select_Device(ApplyPair& pair, const FieldRow&, unsigned) {
  if (pair.v < 0 || pair.v >= static_cast<int32_t>(COOLING_DEVICES_MAX)) return false;
  pair.request->device_select = static_cast<uint8_t>(pair.v);
  set_requests_dirty = 1;
  return false;
}

// The flow set point in quarter degrees, its range in lo and hi.
int32_t Flow_Value(const ApplyPair& pair, int32_t* lo, int32_t* hi) {
  const bool liquid = pair.config->unit_type == UNIT_TYPE_LIQUID_COOLING;
  *lo = liquid ? 40 : 0, *hi = liquid ? 220 : 400;
  return Display_To_Quarter_Deg(pair.v, true, *lo, *hi, Item_Step(pair, 0));
}

bool Set_Flow_Temperature(ApplyPair& pair, const FieldRow&, unsigned) {
  if (!Degrees_Ok(pair.v)) return Refused(pair, REFUSED_RANGE);
  int32_t lo, hi;
  const int32_t x = Flow_Value(pair, &lo, &hi);
  if (x < lo || x > hi) return Refused(pair, REFUSED_RANGE);
  return Set_Item(pair, 0, x);
}

bool Set_Mode(ApplyPair& pair, const FieldRow&, unsigned) {
  if (pair.v == pair.status->output_value[4]) return false;
  return Set_Item(pair, 4, pair.v & 3);
}

// A new difference (item 6) puts the mode (item 4) back to 0; the mode
// posted ahead of it stays when the difference is unchanged.
int32_t Difference_Value(const ApplyPair& pair, const FieldRow& row) {
  return Display_To_Quarter_Deg(pair.v, false, row.lo, row.hi, Item_Step(pair, 6));
}

bool Set_Difference(ApplyPair& pair, const FieldRow& row, unsigned) {
  if (!Degrees_Ok(pair.v)) return Refused(pair, REFUSED_RANGE);
  int32_t x = Difference_Value(pair, row);
  if (x < row.lo || x > row.hi) return Refused(pair, REFUSED_RANGE);
  if (!Set_Item(pair, 6, x)) return false;
  pair.request->values[4] = 0;
  pair.status->output_value[4] = 0;
  pair.request->output_request[4] = OUTPUT_REQUEST_VALUE;
  return false;
}

// Channel limits of a power main unit, in tenths: two per channel, the
// channels from 6 on one item further.
bool Set_Channel_Limit(ApplyPair& pair, const FieldRow& row, unsigned) {
  // Judged as typed, stored at the nearest half unit: 109.9 on "110...260V" is outside.
  const int32_t typed = Parse_Decimal_Tenths(pair.value, false);
  int32_t x = Parse_Decimal_Tenths(pair.value, true);
  int32_t hi = (pair.n == 162 && pair.config->unit_type == UNIT_TYPE_QEL_23) ? 400 : row.hi;
  if (pair.b >= CONFIG_ITEMS) return false;
  // -1: a sign or more digits than a limit holds.
  if (typed == -1 || typed < row.lo || typed > hi) return Refused(pair, REFUSED_RANGE);
  const unsigned k = 2 * pair.b + row.add + (pair.b >= 6);
  if (Hold_Ordered_Limit(pair, k, x)) return false;
  return Set_Item(pair, k, x);
}

// The offset of slot b; one already outside the range is reset, also
// under an untouched field (the scale may have shrunk in this post).
bool Store_Offset(ApplyPair& pair, const FieldRow& row, unsigned b) {
  int32_t d = pair.limits.offset;
  int32_t& offset = pair.config->offset[b];
  bool edited = false;
  int32_t x = Degrees_Ok(pair.v) ? Display_To_Quarter_Deg_Slot(pair.v, true, nullptr, pair.unit, b, -d, d) : INT32_MAX;
  if (!pair.untouched && (x < -d || x > d)) {
    Refuse_Field(pair.n, REFUSED_RANGE, pair.value);
  } else if (!pair.untouched) {
    Cgi_Judge_Field(&offset, sizeof offset);
    offset = x;
    edited = true;
  }
  if (offset < -d || offset > d) offset = 0, edited = true;
  return edited && Edited(pair, row);
}

// The first supply name of the central form also clears the four switches
// whose check boxes follow it.
bool Store_Supply_Name(ApplyPair& pair, const FieldRow& row, unsigned index) {
  if (!status_fields_cleared) {
    memset(pair.general->supply_switches, 0, sizeof pair.general->supply_switches);
    status_fields_cleared = 1;
    Edited(pair, row);
  }
  return Store_Text(pair, row, index);
}

bool Supply_Switch(ApplyPair& pair, const FieldRow& row, unsigned) {
  if (pair.v < 0 || pair.v > 3) return false;
  pair.general->supply_switches[pair.v] = 1;
  return Edited(pair, row);
}

// --- What the rows make of a posted text, by their handlers ---

bool Read_Text(const ApplyPair& pair, const FieldRow& row, unsigned, FieldReading* out) {
  out->is_text = true;
  return Filtered_Text(row, pair.value, out->text);
}

bool Read_Name(const ApplyPair& pair, const FieldRow&, unsigned, FieldReading* out) {
  out->is_text = true;
  return Filtered_Name(pair.value, out->text);
}

// pair.v: the number's whole part, the comma a point.
bool Read_Whole(const ApplyPair& pair, const FieldRow& row, unsigned, FieldReading* out) {
  out->number = (row.flags & LOW_BIT) ? (pair.v & 1) : pair.v;
  return Is_Decimal_Number(pair.value);
}

bool Read_Limit(const ApplyPair& pair, const FieldRow& row, unsigned index, FieldReading* out) {
  int32_t x, lo, hi;
  if (!Is_Decimal_Number(pair.value) || !Limit_Value(pair, row, index, &x, &lo, &hi)) return false;
  out->number = Limit_Stored(row, x);
  return true;
}

bool Read_Set_Value(const ApplyPair& pair, const FieldRow& row, unsigned k, FieldReading* out) {
  out->number = Converted(pair, row, k);
  return Is_Decimal_Number(pair.value) && Degrees_Ok(pair.v);
}

bool Read_Flow(const ApplyPair& pair, const FieldRow&, unsigned, FieldReading* out) {
  if (!Is_Decimal_Number(pair.value) || !Degrees_Ok(pair.v)) return false;
  int32_t lo, hi;
  out->number = Flow_Value(pair, &lo, &hi);
  return true;
}

bool Read_Difference(const ApplyPair& pair, const FieldRow& row, unsigned, FieldReading* out) {
  if (!Is_Decimal_Number(pair.value) || !Degrees_Ok(pair.v)) return false;
  out->number = Difference_Value(pair, row);
  return true;
}

bool Read_Channel_Limit(const ApplyPair& pair, const FieldRow&, unsigned, FieldReading* out) {
  out->number = Parse_Decimal_Tenths(pair.value, true);
  return out->number != -1;
}

bool Read_Decimal_Limit(const ApplyPair& pair, const FieldRow&, unsigned b, FieldReading* out) {
  const int32_t x = Parse_Decimal_Tenths(pair.value, false);
  out->number = Decimal_Limit_Step(b, x);
  return x != -1;
}

const struct {
  FieldHandler apply;
  bool (*read)(const ApplyPair& pair, const FieldRow& row, unsigned index, FieldReading* out);
} field_readings[] = {
    {Store_Text, Read_Text},         {Store_Supply_Name, Read_Text},
    {Rename_Unit, Read_Name},        {Store_Number, Read_Whole},
    {Store_Limit, Read_Limit},       {Set_Value, Read_Set_Value},
    {Set_Flow_Temperature, Read_Flow}, {Set_Difference, Read_Difference},
    {Set_Channel_Limit, Read_Channel_Limit}, {Decimal_Limit, Read_Decimal_Limit},
};

#define UC(field) static_cast<uint16_t>(offsetof(UnitConfig, field))
#define GS(field) static_cast<uint16_t>(offsetof(GeneralSettings, field))
constexpr uint8_t TEXT = CONFIG_TEXT_SIZE;
constexpr ApplyRight OP = NEEDS_OPERATE, CH = NEEDS_CHANGE;

}  // namespace

// first, last, right, record, index, add, offset, size, max, flags, lo, hi, apply
const FieldRow field_rows[] = {
    // Switching and sending.
    {19, 19, OP, ON_UNIT, AT_NONE, 0, 0, 0, 0, 0, 0, 0, Take_Item},
    {21, 21, OP, ON_UNIT, AT_NONE, 0, 0, 0, 0, 0, 0, 0, Take_Item},
    {FIELD_SHOWN_SWITCH, FIELD_SHOWN_SWITCH, OP, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE, 0, 0, Take_Shown_State},
    {34, 34, OP, ON_UNIT, AT_ITEM, 0, 0, 0, 0, LIVE | UNTOUCHED_TOO, 0, 0, Switch_Item},
    {36, 36, OP, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE, 0, 0, Request_Door},
    {83, 85, OP, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE, 0, 0, Set_Control_Word},
    {103, 103, OP, ON_UNIT, AT_ITEM, 0, 0, 0, 0, LIVE, 0, 0, Switch_Output},
    {150, 157, OP, ON_UNIT, AT_ITEM, 0, 0, 0, 0, LIVE, 0, 0, Switch_Output},
    // Configuration of the unit.
    {19, 19, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, 0, 0, 0, Take_Item_Clear},
    {21, 21, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, 0, 0, 0, Take_Item_Clear},
    // Reads no value: the block's texts pass it too.
    {26, 38, CH, ON_UNIT, AT_SLOT, 0, 0, 0, 0, TEXT_VALUE, 0, 0, Clear_Boxes},
    {34, 34, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE | UNTOUCHED_TOO, 0, 0, Posted_State},
    {20, 20, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, TEXT_VALUE | LIVE, 0, 0, Rename_Unit},
    {22, 22, CH, ON_UNIT, AT_SLOT, 0, UC(message_text), TEXT, 20, TEXT_VALUE, 0, 0, Store_Text},
    {111, 111, CH, ON_UNIT, AT_ITEM, 0, UC(output_name), TEXT, 20, TEXT_VALUE, 0, 0, Store_Text},
    {113, 113, CH, ON_UNIT, AT_ITEM, 1, UC(output_name), TEXT, 20, TEXT_VALUE, 0, 0, Store_Text},
    {130, 137, CH, ON_UNIT, AT_ITEM, 0, UC(output_name), TEXT, 20, TEXT_VALUE, 0, 0, Store_Text},
    {23, 23, CH, ON_UNIT, AT_SLOT, 0, UC(high_limit), 4, 0, ABSOLUTE, 0, 0, Store_Limit},
    {24, 24, CH, ON_UNIT, AT_SLOT, 0, UC(warning_limit), 4, 0, ABSOLUTE | LIVE_THRESHOLD, 0, 0, Store_Limit},
    {25, 25, CH, ON_UNIT, AT_SLOT, 0, UC(low_limit), 4, 0, ABSOLUTE | RANGE_B, 0, 0, Store_Limit},
    {104, 104, CH, ON_UNIT, AT_SLOT, 0, UC(high_limit), 4, 0, TIMES_TEN, 0, 0, Store_Limit},
    {105, 105, CH, ON_UNIT, AT_SLOT, 0, UC(warning_limit), 4, 0, TIMES_TEN, 0, 0, Store_Limit},
    {106, 106, CH, ON_UNIT, AT_SLOT, 0, UC(low_limit), 4, 0, TIMES_TEN | RANGE_B, 0, 0, Store_Limit},
    {164, 166, CH, ON_UNIT, AT_SLOT, 0, 0, 0, 0, DECIMAL | LIVE, 0, 0, Decimal_Limit},
    {26, 26, CH, ON_UNIT, AT_SLOT, 0, UC(relay_flag), 1, 0, LOW_BIT, 0, 0, Store_Number},
    {27, 27, CH, ON_UNIT, AT_SLOT, 0, UC(buzzer_flag), 1, 0, LOW_BIT, 0, 0, Store_Number},
    {28, 28, CH, ON_UNIT, AT_SLOT, 0, UC(latch_flag), 1, 0, LOW_BIT, 0, 0, Store_Number},
    {29, 29, CH, ON_UNIT, AT_SLOT, 0, 0, 0, 0, 0, 0, 0, Report_Flag},
    {30, 30, CH, ON_UNIT, AT_SLOT, 0, 0, 0, 0, 0, 0, 0, Schedule_Bit},
    {31, 31, CH, ON_UNIT, AT_SLOT, 0, UC(short_text_a), 8, 0, TEXT_VALUE, 0, 0, Store_Text},
    {37, 37, CH, ON_UNIT, AT_SLOT, 0, UC(short_text_b), 8, 0, TEXT_VALUE, 0, 0, Store_Text},
    {32, 32, CH, ON_UNIT, AT_ITEM_SIX, 0, UC(output_time), 4, 0, SENDS, 0, 999, Store_Number},
    {39, 39, CH, ON_UNIT, AT_ITEM_SIX, 0, UC(output_time), 4, 0, SENDS, 10, 999, Store_Number},
    {33, 33, CH, ON_UNIT, AT_ITEM, 0, UC(output_mode), 4, 0, SENDS | DIFFERS, 0, 2, Store_Number},
    {35, 35, CH, ON_UNIT, AT_ITEM_SIX, 0, UC(output_switch), 4, 0, 0, 0, 2, Store_Number},
    {38, 38, CH, ON_UNIT, AT_SLOT, 0, UC(delay), 4, 0, DIFFERS, 0, 999, Store_Number},
    // A power module's time: its page prints "0...99s".
    {102, 102, CH, ON_UNIT, AT_ITEM, 0, UC(output_time), 4, 0, DIFFERS, 0, 99, Store_Number},
    {140, 147, CH, ON_UNIT, AT_ITEM, 0, UC(output_time), 4, 0, DIFFERS, 0, 999, Store_Number},
    {107, 107, CH, ON_UNIT, AT_ITEM, 0, UC(output_link), 4, 0, DIFFERS, 0, 99, Store_Number},
    {200, 207, CH, ON_UNIT, AT_ITEM, 0, UC(output_link), 4, 0, DIFFERS, 0, 99, Store_Number},
    // Set points the unit holds: sent as set requests.
    {80, 80, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE, 0, 0, Set_Flow_Temperature},
    {81, 81, CH, ON_UNIT, AT_NONE, 1, 0, 0, 0, DIFFERENCE | LIVE, 8, 40, Set_Value},
    {82, 82, CH, ON_UNIT, AT_NONE, 2, 0, 0, 0, DIFFERENCE | LIVE, 8, 40, Set_Value},
    {86, 86, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE, 0, 0, Set_Mode},
    {87, 87, CH, ON_UNIT, AT_NONE, 5, 0, 0, 0, LIVE, 20, 80, Set_Value},
    {88, 88, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE, 0, 80, Set_Difference},
    {89, 89, CH, ON_UNIT, AT_NONE, 7, 0, 0, 0, DIFFERENCE | LIVE, 12, 160, Set_Value},
    {90, 90, CH, ON_UNIT, AT_NONE, 12, 0, 0, 0, LIVE, 1000, 9999, Set_Value},
    {91, 91, CH, ON_UNIT, AT_NONE, 8, 0, 0, 0, LIVE, 10, 250, Set_Value},
    {100, 100, CH, ON_UNIT, AT_ITEM, 1, 0, 0, 0, LIVE, 6, 16, Set_Value},
    {101, 101, CH, ON_UNIT, AT_ITEM, 2, 0, 0, 0, LIVE, 0, 10, Set_Value},
    {112, 112, CH, ON_UNIT, AT_ITEM, 0, 0, 0, 0, ABSOLUTE | LIVE, 80, 220, Set_Value},
    {114, 114, CH, ON_UNIT, AT_ITEM, 1, 0, 0, 0, DIFFERENCE | LIVE, 12, 60, Set_Value},
    {120, 120, CH, ON_UNIT, AT_ITEM, 8, 0, 0, 0, LIVE, 6, 16, Set_Value},
    {121, 121, CH, ON_UNIT, AT_ITEM, 9, 0, 0, 0, LIVE, 0, 10, Set_Value},
    {110, 110, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, LIVE, 0, 0, Select_Device},
    {160, 160, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, DECIMAL | LIVE, 1100, 2600, Set_Channel_Limit},
    {161, 161, CH, ON_UNIT, AT_NONE, 1, 0, 0, 0, DECIMAL | LIVE, 900, 2400, Set_Channel_Limit},
    {162, 162, CH, ON_UNIT, AT_NONE, 0, 0, 0, 0, DECIMAL | LIVE, 50, 200, Set_Channel_Limit},
    {163, 163, CH, ON_UNIT, AT_NONE, 1, 0, 0, 0, DECIMAL | LIVE, 0, 100, Set_Channel_Limit},
    // Cooling devices: stored in place for the bus daemon.
    {2302, 2307, CH, ON_UNIT, AT_SLOT, 0, 0, 0, 0, UNTOUCHED_TOO | LIVE, 0, 0, Apply_Cooling_Setting},
    {2330, 2348, CH, ON_UNIT, AT_SLOT, 0, 0, 0, 0, LIVE, 0, 2, Apply_Cooling_Switch},
    // Sensor scaling.
    {3000, 3000, CH, ON_UNIT, AT_SLOT, 0, UC(unit_text), 10, 4, TEXT_VALUE, 0, 0, Store_Text},
    {3001, 3001, CH, ON_UNIT, AT_SLOT, 0, UC(sensor_setting), 4, 0, 0, 1, 1000, Store_Number},
    {3002, 3002, CH, ON_UNIT, AT_SLOT, 0, UC(scale_low), 4, 0, 0, -100000, 100000, Store_Number},
    {3003, 3003, CH, ON_UNIT, AT_SLOT, 0, UC(scale_high), 4, 0, 0, -100000, 100000, Store_Number},
    {3004, 3004, CH, ON_UNIT, AT_SLOT, 0, UC(hysteresis), 1, 0, 0, 1, 10, Store_Number},
    {3005, 3005, CH, ON_UNIT, AT_SLOT, 0, 0, 0, 0, UNTOUCHED_TOO, 0, 0, Store_Offset},
    // The central unit.
    {40, 40, CH, ON_CENTRAL, AT_NONE, 0, GS(text_538), 8, 0, TEXT_VALUE, 0, 0, Store_Text},
    {41, 41, CH, ON_CENTRAL, AT_NONE, 0, GS(supply_name), 11, 10, TEXT_VALUE, 0, 0, Store_Supply_Name},
    {42, 42, CH, ON_CENTRAL, AT_NONE, 1, GS(supply_name), 11, 10, TEXT_VALUE, 0, 0, Store_Text},
    {43, 43, CH, ON_CENTRAL, AT_NONE, 0, GS(supply_switch_30), 1, 0, LOW_BIT, 0, 0, Store_Number},
    {44, 44, CH, ON_CENTRAL, AT_NONE, 0, GS(supply_switch_31), 1, 0, LOW_BIT, 0, 0, Store_Number},
    {45, 45, CH, ON_CENTRAL, AT_SUPPLY, 0, GS(voltage_input_name), TEXT, 20, TEXT_VALUE, 0, 0, Store_Text},
    {46, 46, CH, ON_CENTRAL, AT_SUPPLY, 0, GS(voltage_word_a), 4, 0, 0, 0, 255, Store_Number},
    {47, 47, CH, ON_CENTRAL, AT_SUPPLY, 0, GS(voltage_word_b), 4, 0, 0, 0, 255, Store_Number},
    {48, 48, CH, ON_CENTRAL, AT_NONE, 0, 0, 0, 0, 0, 0, 0, Supply_Switch},
    {49, 49, CH, ON_CENTRAL, AT_NONE, 0, GS(text_530), 8, 0, TEXT_VALUE, 0, 0, Store_Text},
    {51, 51, CH, ON_CENTRAL, AT_SUPPLY, 0, GS(words_548), 4, 0, 0, 1, 10, Store_Number},
    {52, 52, CH, ON_CENTRAL, AT_SUPPLY, 0, GS(words_572), 4, 0, 0, -20, 20, Store_Number},
};
const unsigned field_row_count = sizeof field_rows / sizeof field_rows[0];

namespace {

// Whether a row of field n carries one of flags.
bool Field_Flagged(long n, uint16_t flags) {
  for (const FieldRow& row : field_rows) {
    if (n >= row.first && n <= row.last && (row.flags & flags)) return true;
  }
  return false;
}

bool Fan_Threshold_Live(const char* name) { return Field_Flagged(Form_Field_Number(name), LIVE | LIVE_THRESHOLD); }

}  // namespace

bool Read_Field(const ApplyPair& pair, const FieldRow& row, unsigned index, FieldReading* out) {
  *out = FieldReading{};
  for (const auto& r : field_readings) {
    if (r.apply == row.apply) return r.read(pair, row, index, out);
  }
  return false;
}

void Send_Control_Word_Held() {
  const ControlWordEdit& edit = control_edit;
  if (!edit.sent || !Config_Unit_Ok(edit.unit)) return;
  SetRequest& mine = cgi_image.set_requests[edit.unit][SLOT_CGI];
  // The unit may have switched its mode since the copy-in: the word goes
  // back as the unit reports it now, with only this post's bits replaced.
  mine.values[3] = (shared_segment->unit_status[edit.unit].output_value[3] & edit.keep) | edit.set;
  shared_segment->set_requests[edit.unit][SLOT_CGI].values[3] = mine.values[3];
}

bool Config_Field_Live(const char* name) { return Field_Flagged(Form_Field_Number(name), LIVE); }

FieldLive Config_Page_Live(unsigned unit, unsigned sub) {
  return Fan_Threshold_Slot(unit, sub) ? Fan_Threshold_Live : Config_Field_Live;
}
