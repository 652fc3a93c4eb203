// Rack RFID controllers: tags to slot states, names and hole ranges.
#include "daemon/access/vam_units.h"

#include <cstring>
#include <initializer_list>

#include "common/allowed_chars.h"
#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_table.h"
#include "common/unit_counts.h"
#include "common/vam_request.h"
#include "common/vam_unit_data.h"
#include "daemon/access/vam_xml.h"
#include "daemon/base/shared_copy.h"
#include "daemon/units/unit_values.h"

namespace {

// Type_Name adds the sensor type to this text number, so each sensor type has its own language
// text.
constexpr int TEXT_SENSOR_TYPE_NAME = 2000;
// Hole positions are thirds of a height unit: slot i starts at hole 3*i.
constexpr int HOLES_PER_UNIT = 3;
// Holes 0..180: a 60-unit rack's last device may end on hole 180.
constexpr int HOLE_MAP_SIZE = HOLES_PER_UNIT * VAM_HEIGHT_UNITS + 1;
// A tag_requests byte is applied only when APPLY is set and ACK is clear; a successful apply
// clears APPLY alone.
constexpr uint8_t TAG_REQUEST_ACK = 0x1;
constexpr uint8_t TAG_REQUEST_APPLY = 0x2;

uint8_t Vam_Count(uint8_t unit) { return static_cast<uint8_t>(Sensor_Count(nrv_work.unit_status[unit])); }

// A text from the controller as the configuration may hold it: at most
// chars bytes of it (the filter counts characters, and the controller's
// field need not end in NUL).
template <size_t N>
void Filtered(char (&out)[N], const char* source, size_t chars) {
  // At most chars bytes, and never more than N-1, so the last byte stays NUL. For example, tag[21]
  // with chars 20 takes 20 bytes, and uid[17] with chars 16 takes 16.
  const size_t n = chars < N ? chars : N - 1;
  // Zeroed so the text ends in NUL even when the source fills all n bytes without one.
  char text[N] = {};
  Copy_Field(text, sizeof text, source, n);
  Copy_Filtered_Text(out, text, n, false);
  out[N - 1] = 0;
}

// A slot name in the private and the shared configuration.
void Put_Slot_Name(uint8_t unit, uint8_t i, const char* name) {
  // The private working copy and the shared segment get the same text so the two stay equal.
  char* fields[] = {nrv_work.unit_config[unit].message_text[i], shared_segment->unit_config[unit].message_text[i]};
  for (char* f : fields) {
    // Clearing the whole field first leaves no tail of a longer previous name.
    memset(f, 0, CONFIG_TEXT_SIZE);
    Copy_Field(f, CONFIG_TEXT_SIZE, name, CONFIG_TEXT_SIZE);
  }
}

// The name of a sensor type, as the defaults give it.
void Type_Name(uint8_t unit, uint8_t i, uint8_t type, char (&out)[CONFIG_TEXT_SIZE]) {
  // The unit and slot go into the text one-based: unit 0, slot 4 is formatted as 1, 5.
  Format_Text(out, sizeof out, Get_Text(TEXT_SENSOR_TYPE_NAME + type), "ii", unit + 1, i + 1);
}

// Writes the tag identifier into the private and shared sensor_text; the field is zeroed first, so
// the empty text leaves it all NUL.
void Put_Sensor_Info(uint8_t unit, uint8_t i, const char* text) {
  char* fields[] = {nrv_work.unit_status[unit].sensor_text[i], shared_segment->unit_status[unit].sensor_text[i]};
  constexpr size_t room = sizeof nrv_work.unit_status[unit].sensor_text[i];
  for (char* f : fields) {
    memset(f, 0, room);
    Copy_Field(f, room, text, strlen(text) + 1);
  }
}

// The range 0..0 marks a slot without a range; Update_Vam_Tag_Positions relies on scale_high 0 to
// clear a removed tag only once.
void Put_Holes(uint8_t unit, uint8_t i, int32_t first, int32_t last) {
  for (UnitConfig* c : {&nrv_work.unit_config[unit], &shared_segment->unit_config[unit]}) {
    c->scale_low[i] = first;
    c->scale_high[i] = last;
  }
}

// Sensor type, its type text and the message switches of one slot, private
// and shared; on = the switches a present device gets.
void Put_Slot_Type(uint8_t unit, uint8_t i, uint8_t type, bool on) {
  char type_text[CONFIG_TEXT_SIZE];
  Type_Name(unit, i, type, type_text);
  for (UnitConfig* c : {&nrv_work.unit_config[unit], &shared_segment->unit_config[unit]}) {
    c->sensor_type[i] = type;
    memcpy(c->sensor_name[i], type_text, sizeof type_text);
    c->relay_flag[i] = on ? 1 : 0;
    c->buzzer_flag[i] = on ? 1 : 0;
    memset(c->report_flag[i], on ? 1 : 0, sizeof c->report_flag[i]);
    // Only a present device has its latch, schedule and delay reset; a cleared slot keeps them.
    if (on) {
      c->latch_flag[i] = 0;
      c->schedule_mask[i] = 0;
      c->delay[i] = 0;
    }
  }
}

// Maps the controller's raw slot state: 1 and 3 give state 3, 2 and 5 give faulty, 4 gives OK, and
// anything else gives off.
uint8_t Sensor_State_From_Raw(uint8_t raw) {
  switch (raw) {
    case 1: case 3: return 3;
    case 2: case 5: return SENSOR_STATE_FAULTY;
    case 4: return SENSOR_STATE_OK;
    default: return SENSOR_STATE_OFF;
  }
}

// What a tag request would do to the slot: nothing, set it, set it and ask
// the controller to store a name.
enum TagAction { TAG_NOTHING, TAG_SET, TAG_SET_AND_NAME, TAG_CLEAR };

// An off slot is cleared. An OK slot whose configured type differs from the bus type is set, and
// it also asks for a name when its filtered tag name is empty. Every other case needs nothing.
TagAction Tag_Action(uint8_t unit, uint8_t i) {
  const uint8_t state = nrv_work.unit_status[unit].sensor_state[i];
  if (state == SENSOR_STATE_OFF) return TAG_CLEAR;
  if (state != SENSOR_STATE_OK) return TAG_NOTHING;
  if (nrv_work.unit_config[unit].sensor_type[i] == nrv_work.bus_status[unit].sensor_type[i]) return TAG_NOTHING;
  char tag[21];
  Filtered(tag, shared_segment->vam_unit_data[unit].tag_name[i], 20);
  return tag[0] ? TAG_SET : TAG_SET_AND_NAME;
}

}  // namespace

void Set_Vam_Output_Defaults(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  UnitConfig& cfg = nrv_work.unit_config[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  const uint8_t count = Vam_Count(unit);
  cfg.message_count = count;
  for (uint8_t i = 0; i < count; i++) {
    // Slots whose message status lies beyond MSG_STATUS_TIMEOUT keep their current settings.
    if (st.message_status[i] > MSG_STATUS_TIMEOUT) continue;
    cfg.latch_flag[i] = 0;
    cfg.schedule_mask[i] = 0;
    cfg.delay[i] = 0;
    cfg.relay_flag[i] = 1;
    cfg.buzzer_flag[i] = 1;
    memset(cfg.report_flag[i], 1, sizeof cfg.report_flag[i]);
    st.message_status[i] = cfg.sensor_type[i] == SENSOR_TYPE_NONE ? MSG_STATUS_OFF : MSG_STATUS_NEW;
    Type_Name(unit, i, cfg.sensor_type[i], cfg.message_text[i]);
    Clear_Sensor_Texts(unit, i);
  }
}

void Process_Vam_Unit(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  UnitConfig& cfg = nrv_work.unit_config[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  const BusStatus& bus = nrv_work.bus_status[unit];
  // With a foreign serial only the bus name is taken; no texts, states or tasks run for this unit.
  if (cfg.serial != static_cast<uint32_t>(bus.serial)) {
    st.unit_state = UNIT_STATE_CHANGED;
    memcpy(st.name, bus.name, sizeof st.name);
    st.name[sizeof st.name - 1] = 0;
    return;
  }
  Take_Unit_Name_And_State(unit);
  Take_Sensor_Values(unit);
  const VamUnitData& vam = shared_segment->vam_unit_data[unit];
  const uint8_t count = Vam_Count(unit);
  bool renamed = false;
  for (uint8_t i = 0; i < count; i++) {
    // Compared as filtered: the stored name never holds what the filter drops.
    char tag[21];
    Filtered(tag, vam.tag_name[i], 20);
    // Renaming only on a difference keeps cfg.changed from being set on every pass.
    if (strcmp(tag, cfg.message_text[i]) != 0) {
      Put_Slot_Name(unit, i, tag);
      renamed = true;
    }
    char uid[17];
    Filtered(uid, vam.tag_uid[i], 16);
    // An empty identifier leaves the stored one alone; only Update_Vam_Tag_Positions clears it,
    // when the slot goes off.
    if (uid[0] && strcmp(uid, st.sensor_text[i]) != 0) Put_Sensor_Info(unit, i, uid);
    // The state is rebuilt from the raw bus state each pass, so state OTHER from the previous
    // position check does not stick.
    st.sensor_state[i] = Sensor_State_From_Raw(st.sensor_bus_state[i]);
  }
  if (renamed) cfg.changed = 1;
  Run_Vam_Unit_Tasks(unit);
}

void Run_Vam_Unit_Tasks(uint8_t unit) {
  // The export runs before the hole ranges are updated, so it writes the ranges stored on the
  // previous pass.
  Check_Vam_Xml_Upload(unit);
  Export_Vam_Xml(unit);
  Update_Vam_Tag_Positions(unit);
  Process_Vam_Tag_Requests(unit);
}

void Update_Vam_Tag_Positions(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  UnitConfig& cfg = nrv_work.unit_config[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  VamUnitData& vam = shared_segment->vam_unit_data[unit];
  const uint8_t count = Vam_Count(unit);
  // The top hole of the present rack: with 42 units it is 126.
  const int rack_end = HOLES_PER_UNIT * count;
  // Each entry is the owning slot plus one; 0 means the hole is free.
  uint8_t map[HOLE_MAP_SIZE] = {};
  for (uint8_t i = 0; i < count; i++) {
    if (st.sensor_state[i] == SENSOR_STATE_OFF) {
      // scale_high already 0 means this removed tag was cleared on an earlier pass.
      if (cfg.scale_high[i] == 0) continue;
      Put_Holes(unit, i, 0, 0);
      cfg.changed = 1;
      memset(vam.tag_uid[i], 0, sizeof vam.tag_uid[i]);
      Put_Sensor_Info(unit, i, "");
      continue;
    }
    // For example, with i=10, tag_offset 0 and tag_hole 1: last = 30+0-1+2 = 31. With rack_units
    // 2, first = 31-6+1 = 26, so the device spans holes 26..31.
    int last = HOLES_PER_UNIT * i + vam.tag_offset[i] - vam.tag_hole[i] + 2;
    last = last < 0 ? 0 : last > 255 ? 255 : last;
    int first = last - HOLES_PER_UNIT * vam.rack_units[i] + 1;
    if (last > rack_end) {
      last = rack_end;
      st.sensor_state[i] = SENSOR_STATE_OTHER;
    }
    if (first < 0) {
      first = 0;
      st.sensor_state[i] = SENSOR_STATE_OTHER;
    }
    // The range is written only when it changed, so cfg.changed marks real changes only.
    if (cfg.scale_low[i] != first || cfg.scale_high[i] != last) {
      Put_Holes(unit, i, first, last);
      cfg.changed = 1;
    }
    // A later slot overwrites an earlier one's holes here; the loop below finds such overlaps.
    for (int h = first; h <= last; h++) map[h] = static_cast<uint8_t>(i + 1);
  }
  for (uint8_t i = 0; i < count; i++) {
    // Only RFID tag slots with a range wider than one hole are checked. The stored range is
    // clamped to the map's bounds before use.
    if (cfg.sensor_type[i] != SENSOR_TYPE_RFID_TAG || cfg.scale_high[i] - cfg.scale_low[i] <= 0) continue;
    const int first = cfg.scale_low[i] < 0 ? 0 : cfg.scale_low[i];
    const int last = cfg.scale_high[i] >= HOLE_MAP_SIZE ? HOLE_MAP_SIZE - 1 : cfg.scale_high[i];
    for (int h = first; h <= last; h++) {
      if (map[h] == 0 || map[h] == i + 1) continue;
      st.sensor_state[i] = SENSOR_STATE_OTHER;
      // Both the slot and the hole's owner show as overlapping.
      st.sensor_state[map[h] - 1] = SENSOR_STATE_OTHER;
    }
  }
}

void Process_Vam_Tag_Requests(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  // All VAM_HEIGHT_UNITS slots and every client slot are scanned, not just the unit's present
  // count.
  for (uint8_t i = 0; i < VAM_HEIGHT_UNITS; i++) {
    for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
      uint8_t* request = &shared_segment->set_requests[unit][k].tag_requests[i];
      if ((Shm_Get_Byte(request) & (TAG_REQUEST_ACK | TAG_REQUEST_APPLY)) != TAG_REQUEST_APPLY) continue;
      // When the apply returns false, APPLY stays set and the request is retried on the next pass.
      if (Apply_Vam_Tag_Request(unit, i)) Shm_Clear_Bits(request, TAG_REQUEST_APPLY);
    }
  }
}

bool Apply_Vam_Tag_Request(uint8_t unit, uint8_t i) {
  // An out-of-range request reports done, so its bit is cleared instead of retried forever.
  if (unit >= UNIT_COUNT || i >= VAM_HEIGHT_UNITS) return true;
  const TagAction action = Tag_Action(unit, i);
  if (action == TAG_NOTHING) return true;
  UnitConfig& cfg = nrv_work.unit_config[unit];
  VamUnitData& vam = shared_segment->vam_unit_data[unit];
  VamRequest& request = shared_segment->vam_request[unit];
  if (action == TAG_SET_AND_NAME) {
    // tag_index and the tag name belong to whichever tag-field write is
    // pending: only a writer alone with an idle record may fill them.
    if (!Shm_Swap_Word_If(&vam.busy_word, 0, VAM_FLAG_WRITING)) return false;
    // A tag-field write still pending would share tag_index and tag_name, so the record is
    // released and the request waits.
    if (Shm_Get_Word(&request.flags) & VAM_REQ_TAG_FIELDS) {
      Shm_Clear_Word_Bits(&vam.busy_word, VAM_FLAG_WRITING);
      return false;
    }
  }
  if (action == TAG_CLEAR) {
    Put_Slot_Type(unit, i, SENSOR_TYPE_NONE, false);
    Put_Holes(unit, i, 0, 0);
    Put_Sensor_Info(unit, i, "");
    char name[CONFIG_TEXT_SIZE];
    Type_Name(unit, i, SENSOR_TYPE_NONE, name);
    Put_Slot_Name(unit, i, name);
    Clear_Sensor_Texts(unit, i);
  } else {
    const uint8_t type = nrv_work.bus_status[unit].sensor_type[i];
    Put_Slot_Type(unit, i, type, true);
    char name[CONFIG_TEXT_SIZE];
    if (action == TAG_SET) {
      Filtered(name, vam.tag_name[i], 20);
      Put_Slot_Name(unit, i, name);
    } else {
      Type_Name(unit, i, type, name);
      Put_Slot_Name(unit, i, name);
      // All request fields are filled before VAM_REQ_TAG_NAME is set, and the record is released
      // last.
      Filtered(request.tag_name, name, sizeof request.tag_name - 1);
      request.tag_index = i;
      // The new name is also stored in the shared tag name, so the next pass's rename comparison
      // sees it unchanged.
      Filtered(vam.tag_name[i], name, sizeof vam.tag_name[i] - 1);
      Shm_Set_Word_Bits(&request.flags, VAM_REQ_TAG_NAME);
      Shm_Clear_Word_Bits(&vam.busy_word, VAM_FLAG_WRITING);
    }
  }
  cfg.changed = 1;
  return true;
}
