// Page 67's driver and the field dispatch: rights first, then each pair by
// the field rows, each index bounded before it is used.
#include "web/config/unit_apply.h"

#include <climits>
#include <cstring>
#include <utility>

#include "common/client_slot.h"
#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_type.h"
#include "web/common/cgi_attach.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/form_number.h"
#include "web/common/web_rights.h"
#include "web/config/access_pages.h"
#include "web/config/apply_fields.h"
#include "web/config/config_html.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/config/unit_bodies.h"

uint8_t link_done[100];
uint8_t status_fields_cleared;
uint8_t boxes_pending;
uint8_t shown_switch_state = NO_SHOWN_STATE;

namespace {

// Limit ranges by sensor type; the analog and outlet slots are worked out
// from the configuration.
struct TypeLimits {
  uint8_t type;
  SlotLimits limits;
};
constexpr TypeLimits LIMIT_ROWS[] = {
    {SENSOR_TYPE_TEMPERATURE, {-120, 400, -120, 400, 20}},
    {SENSOR_TYPE_WL_TEMPERATURE_D, {-120, 400, -120, 400, 20}},
    {SENSOR_TYPE_WL_TEMPERATURE_E, {-120, 400, -120, 400, 20}},
    {SENSOR_TYPE_WL_COOLING_DEVICE, {-120, 400, -120, 400, 20}},
    {SENSOR_TYPE_HUMIDITY, {0, 100, 0, 100, 20}},
    {SENSOR_TYPE_WL_HUMIDITY, {0, 100, 0, 100, 20}},
    {SENSOR_TYPE_VOLTAGE, {0, 255, 0, 255, 20}},
    // Impulses: limits 1 and 3 up to 500, limit 2 the hold time up to 120 s,
    // as the page offers them.
    {SENSOR_TYPE_IMPULSE, {0, 500, 0, 120, 10}},
    {SENSOR_TYPE_CURRENT, {0, 160, 0, 16, 10}},
    {SENSOR_TYPE_PERCENT, {0, 100, 0, 100, 10}},
    {SENSOR_TYPE_WL_ANALOG, {0, 1023, 0, 1023, 10}},
};
constexpr SlotLimits OTHER_LIMITS = {0, 0, 0, 0, 10};

// The slot (past every slot) of a cooling page's post when the page's item
// no longer stands where it did: its slot fields are refused, never written
// into another slot.
constexpr unsigned SLOT_GONE = 255;

// v of a pair: its number's whole part, held to 32 bits; 0 for a text that
// is no number (a number row refuses it first).
int32_t Value_Number(const char* text) {
  int64_t v;
  if (!Read_Whole_Part(text, &v)) return 0;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A number field's text is a number, whole as typed: anything else is
// refused whatever the row would make of it, and so is one whose digits the
// form reader cut. A whole-number field takes a decimal one by its whole
// part ("7.5" as 7); the page after the post says it was stored so.
bool Value_Is_Number(const ApplyPair& pair, const FieldRow& row) {
  if (row.flags & TEXT_VALUE) return true;
  if (Refuse_Cut_Number(pair.n, pair.value)) return false;
  if (Is_Decimal_Number(pair.value)) return true;
  Refuse_Field(pair.n, REFUSED_NUMBER, pair.value);
  return false;
}

// Fields that only name what the fields after them apply to.
bool Marker_Field(unsigned n) { return n == 19 || n == 21 || n == FIELD_SHOWN_SWITCH || n == FIELD_SHOWN_SLOT; }

// What the post did besides applying fields: it chose a cooling device, and
// it carried a field typed into (not posted as the page showed it).
bool post_chose_device, post_typed;

// The index a row's target takes for this pair; false when it is out of bounds.
bool Row_Index(const ApplyPair& pair, const FieldRow& row, unsigned* index) {
  unsigned k = pair.n - row.first;
  switch (row.index) {
    case AT_NONE:
      *index = row.add;
      return true;
    case AT_SLOT:
      *index = pair.b;
      return Config_Slot_Ok(pair.b);
    case AT_ITEM:
      *index = current_item + k + row.add;
      return Config_Item_Ok(*index);
    case AT_ITEM_SIX:
      *index = current_item + k;
      return *index <= 5;
    case AT_SUPPLY:
      *index = pair.b;
      return Supply_Sensor_Ok(pair.b);
  }
  return false;
}

// A cooling page's slot fields belong to the slot its body printed: the
// device it showed (device_select, which the status pages and every user's
// p110 write, may have changed since) follows from its hidden slot field,
// or without one (a script's post) from its hidden p021. That device is
// shown again after the post.
int posted_item, posted_slot;
void Take_Posted_Item(unsigned, const char* name, const char* value) {
  if (!Is_Whole_Number(value)) return;
  const long n = Form_Field_Number(name);
  if (n == 21) posted_item = Value_Number(value);
  if (n == FIELD_SHOWN_SLOT) posted_slot = Value_Number(value);
}

unsigned Posted_Slot(unsigned unit, unsigned sub) {
  if (!Config_Unit_Ok(unit) || cgi_image.unit_config[unit].unit_type != UNIT_TYPE_COOLING) return sub;
  posted_item = -1;
  posted_slot = -1;
  Apply_Form_Pairs(unit, Take_Posted_Item);
  // Without an item the page had no slot fields (the device list, an unused slot).
  const int slot =
      posted_item < 0 ? -1 : Cooling_Posted_Slot(unit, sub, static_cast<unsigned>(posted_item), posted_slot);
  if (slot < 0) return SLOT_GONE;
  cgi_image.set_requests[unit][SLOT_CGI].device_select = static_cast<uint8_t>(slot / 4);
  return static_cast<unsigned>(slot);
}

// The sub-index the page is shown with after the post: a cooling unit's
// shows the same tab of the device the pages show now.
unsigned Shown_Sub(unsigned unit, unsigned sub) {
  if (!Config_Unit_Ok(unit) || cgi_image.unit_config[unit].unit_type != UNIT_TYPE_COOLING) return sub;
  return static_cast<uint8_t>(Cooling_Device(unit) * 4 + (sub & 3));
}

}  // namespace

SlotLimits Slot_Limits(const UnitConfig& config, unsigned b) {
  uint8_t type = config.sensor_type[b];
  if (type == SENSOR_TYPE_ANALOG) {
    int32_t low = config.scale_low[b], high = config.scale_high[b];
    if (low > high) std::swap(low, high);
    // In 64 bits: scale ends far apart must not overflow.
    int32_t d = static_cast<int32_t>((static_cast<int64_t>(high) - low) / 10);
    return {low, high, low, high, d};
  }
  if (type == SENSOR_TYPE_OUTLET) {
    int32_t hi = (config.unit_type == UNIT_TYPE_QEL_8X || b <= 1) ? 100 : 160;
    return {0, hi, 0, hi, 10};
  }
  for (const TypeLimits& row : LIMIT_ROWS) {
    if (row.type == type) return row.limits;
  }
  return OTHER_LIMITS;
}

bool Set_Item(ApplyPair& pair, unsigned k, int32_t x) {
  if (!Config_Item_Ok(k) || pair.status->output_value[k] == x) return false;
  Cgi_Judge_Field(&pair.request->values[k], sizeof pair.request->values[k]);
  pair.request->values[k] = x;
  pair.status->output_value[k] = x;
  pair.request->output_request[k] = OUTPUT_REQUEST_VALUE;
  set_requests_dirty = 1;
  return true;
}

uint8_t Item_Of(int32_t v) { return v >= 0 && v <= NO_ITEM ? static_cast<uint8_t>(v) : NO_ITEM; }

namespace {

// Pair n = value of unit on sub-index b with the records it may edit.
ApplyPair Make_Pair(unsigned unit, unsigned b, unsigned n, const char* value) {
  ApplyPair pair{};
  pair.unit = unit;
  pair.b = b;
  pair.n = n;
  pair.value = value;
  pair.v = Value_Number(value);
  if (Config_Unit_Ok(unit)) {
    pair.config = &cgi_image.unit_config[unit];
    pair.status = &cgi_image.unit_status[unit];
    pair.request = &cgi_image.set_requests[unit][SLOT_CGI];
    if (Config_Slot_Ok(b)) pair.limits = Slot_Limits(*pair.config, b);
  } else {
    pair.general = &cgi_image.general_settings;
  }
  return pair;
}

}  // namespace

void Apply_Unit_Field(unsigned unit, unsigned b, const char* name, const char* value, unsigned place) {
  const long field = Posted_Field_Number(name, value);
  if (field < 0) return;
  const unsigned n = static_cast<unsigned>(field);
  ApplyPair pair = Make_Pair(unit, b, n, value);
  const char* shown = Shown_Field_Text(n);
  pair.untouched = shown && strcmp(shown, value) == 0;
  // A live value is written only where its operator changed it on the page:
  // one posted as printed leaves what stands now, whoever changed it since.
  switch (Stamp_Live_Verdict(name, place, value)) {
    case LIVE_AS_PRINTED: pair.untouched = pair.as_printed = true; break;
    case LIVE_MOVED:
      Refuse_Moved(n, value, Stamp_Live_Now(name, place));
      return;
    default: break;
  }
  if (!pair.untouched) Note_Typed_Field(n, value);
  const UserTable& users = cgi_image.user_table;
  uint8_t web_mode = cgi_image.general_settings.web_mode;
  bool operate = Config_May_Operate(users, web_mode, request_user_slot, unit);
  bool change = Config_May_Change(users, web_mode, request_user_slot, unit);
  for (unsigned r = 0; r < field_row_count; ++r) {
    const FieldRow& row = field_rows[r];
    if (n < row.first || n > row.last) continue;
    if (!(row.right == NEEDS_OPERATE ? operate : change)) continue;
    if (row.record == ON_UNIT ? !pair.config : !pair.general) continue;
    Note_Form_Field();
    if (pair.untouched && !(row.flags & (pair.as_printed ? UNTOUCHED_TOO : TEXT_VALUE | UNTOUCHED_TOO))) continue;
    if (row.index == AT_SLOT && b == SLOT_GONE) {
      if (!pair.untouched) Refuse_Field(n, REFUSED_GONE, value);
      continue;
    }
    unsigned index = 0;
    if (!Row_Index(pair, row, &index)) {
      // The post names a slot or item the unit does not have.
      if (!pair.untouched) Refuse_Field(n, REFUSED_GONE, value);
      continue;
    }
    if (!Value_Is_Number(pair, row)) continue;
    row.apply(pair, row, index);
    if (n == 110) post_chose_device = true;
    if (!pair.untouched && n != 110 && !Marker_Field(n)) post_typed = true;
  }
}

namespace {

// Whether unit's form could take field n from this user: a row of it for the
// unit's kind of record under a right the user holds.
bool Field_Taken_Here(unsigned unit, unsigned n) {
  const UserTable& users = cgi_image.user_table;
  const uint8_t web_mode = cgi_image.general_settings.web_mode;
  const bool operate = Config_May_Operate(users, web_mode, request_user_slot, unit);
  const bool change = Config_May_Change(users, web_mode, request_user_slot, unit);
  const ApplyRecord record = Config_Unit_Ok(unit) ? ON_UNIT : ON_CENTRAL;
  for (unsigned r = 0; r < field_row_count; ++r) {
    const FieldRow& row = field_rows[r];
    if (n >= row.first && n <= row.last && row.record == record && (row.right == NEEDS_OPERATE ? operate : change))
      return true;
  }
  return false;
}

// The item the post names for its first field named name: the last
// p019/p021 ahead of it. The form reader's pair and place are kept.
uint8_t Posted_Item_Before(const char* name) {
  CgiPairState kept;
  Cgi_Keep_Pair(&kept);
  uint8_t item = NO_ITEM;
  form_cursor = 0;
  for (bool more = form_length > 0; more;) {
    more = Cgi_Next_Pair();
    if (!Url_Decode(form_name) || !Url_Decode(form_value)) continue;
    if (strcmp(form_name, name) == 0) break;
    const long n = Form_Field_Number(form_name);
    if (n == 19 || n == 21) item = Item_Of(Value_Number(form_value));
  }
  Cgi_Put_Back_Pair(&kept);
  return item;
}

// A stale post sent again is judged on the unit and slot it posts to.
unsigned stands_unit, stands_slot;

// Whether the text posted for name, read by its row's own rule (the one its
// handler stores by), holds what the page shows now: "9,5" where 9 stands,
// "Tür" where "Tr" does. A field no row reads so has its text judged as it is.
bool Unit_Field_Stands(const char* name, const char* posted, const char* now) {
  const long field = Form_Field_Number(name);
  if (field < 0 || field > FORM_FIELD_MAX) return false;
  const unsigned n = static_cast<unsigned>(field);
  const ApplyPair typed = Make_Pair(stands_unit, stands_slot, n, posted);
  const ApplyPair shown = Make_Pair(stands_unit, stands_slot, n, now);
  const ApplyRecord record = typed.config ? ON_UNIT : ON_CENTRAL;
  const uint8_t item = current_item;
  current_item = Posted_Item_Before(name);
  bool stands = false;
  for (unsigned r = 0; r < field_row_count; ++r) {
    const FieldRow& row = field_rows[r];
    unsigned index = 0;
    FieldReading a, b;
    if (n < row.first || n > row.last || row.record != record || !Row_Index(typed, row, &index)) continue;
    if (!Read_Field(typed, row, index, &a)) continue;
    stands = Read_Field(shown, row, index, &b) && a.is_text == b.is_text &&
             (a.is_text ? strcmp(a.text, b.text) == 0 : a.number == b.number);
    break;
  }
  current_item = item;
  return stands;
}

// The pair scanned last is not applied: a form ends with its button. One
// that is a field of the page, typed into, is named as not taken, so the
// answer says so rather than "Saved.".
void Note_Last_Pair(unsigned unit) {
  const long field = Decode_Form_Pair() ? Form_Field_Number(form_name) : -1;
  if (field < 0) return;
  const unsigned n = static_cast<unsigned>(field);
  if (Marker_Field(n) || !Field_Taken_Here(unit, n)) return;
  const char* shown = Shown_Field_Text(n);
  if (shown && strcmp(shown, form_value) == 0) return;
  Refuse_Field(n, REFUSED_LAST, form_value);
}

}  // namespace

void Switch_Linked_Outputs(int32_t n, uint8_t code) {
  if (n >= 0 && n <= 99) link_done[n] = 1;
  for (unsigned w = 0; w < UNIT_COUNT; ++w) {
    UnitStatus& status = cgi_image.unit_status[w];
    const UnitConfig& config = cgi_image.unit_config[w];
    SetRequest& request = cgi_image.set_requests[w][SLOT_CGI];
    unsigned count = status.output_count < CONFIG_OUTPUTS ? status.output_count : CONFIG_OUTPUTS;
    for (unsigned j = 0; j < count; ++j) {
      if (status.output_type[j] != 18 || config.output_link[j] != n) continue;
      request.values[j] = code - 1;
      status.output_value[j] = code - 1;
      request.output_request[j] = code;
      set_requests_dirty = 1;
    }
  }
}

unsigned Apply_Unit_Post(unsigned unit, unsigned sub) {
  current_item = NO_ITEM;
  status_fields_cleared = 0;
  memset(link_done, 0, sizeof link_done);
  boxes_pending = 0;
  shown_switch_state = NO_SHOWN_STATE;
  control_edit = NO_CONTROL_EDIT;
  post_chose_device = false;
  post_typed = false;
  const UserTable& users = cgi_image.user_table;
  uint8_t web_mode = cgi_image.general_settings.web_mode;
  // Nothing is applied, and nothing more printed, without the right to see the unit.
  if (web_mode != WEB_MODE_FULL || !Config_May_View(users, web_mode, request_user_slot, unit)) {
    Print_No_Rights_Page();
    page_printed = true;
    return sub;
  }
  if (Cgi_Read_Request()) {
    bool bus_unit = Config_Unit_Ok(unit);
    if (Cgi_Form_Has_Name("remove")) {
      if (bus_unit && request_user_slot == SESSION_ADMIN) {
        Shm_Put_Byte(&shared_segment->set_requests[unit][SLOT_CGI].r_request, static_cast<uint8_t>(sub + 1));
        Cgi_Note_Request_Sent();
      }
    } else if (Cgi_Form_Has_Name("info")) {
      Shm_Flip_Bits(&shared_segment->client_slots[SLOT_CGI].page_state, 1);
    } else if (Cgi_Form_Has_Name("progmode")) {
      if (bus_unit && Config_May_Change(users, web_mode, request_user_slot, unit)) {
        Shm_Put_Byte(&shared_segment->wireless_sensors[unit].program_request, 1);
        Cgi_Note_Request_Sent();
      }
    } else {
      const unsigned slot = Posted_Slot(unit, sub);
      Note_Shown_Page(unit, sub);
      stands_unit = unit;
      stands_slot = slot;
      if (Config_Refuse_Stale_Post(nullptr, unit, sub, Unit_Field_Stands)) return Shown_Sub(unit, sub);
      form_cursor = 0;
      // The pair scanned last (the submit button) is not applied.
      for (uint16_t at = 0; Cgi_Next_Pair(); at = form_cursor) {
        if (Decode_Form_Pair()) Apply_Unit_Field(unit, slot, form_name, form_value, Cgi_Pair_Place(form_name, at));
      }
      Note_Last_Pair(unit);
      Apply_Held_Limits();
      Note_Stored_Page(unit, Shown_Sub(unit, sub));
      // Choosing a device stores nothing: its answer claims no save.
      if (post_chose_device && !post_typed) form_posted = POST_NONE;
    }
  }
  return Shown_Sub(unit, sub);
}
