#include "daemon/monitor/limit_transfer.h"

#include <cstddef>
#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_counts.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/monitor/set_requests.h"
#include "daemon/records/event_log.h"
#include "daemon/units/unit_values.h"

namespace {

// The limits as the unit page labels them.
constexpr int TEXT_HIGH_LIMIT = 34;
constexpr int TEXT_LOW_LIMIT = 35;
constexpr int TEXT_WARNING_LIMIT = 36;

struct Limits {
  int32_t low, warning, high;
};

enum EditState : uint8_t {
  EDIT_NONE,    // nothing on its way: a report is what the unit holds of its own
  EDIT_ASKED,   // its "B" not out yet: a report is of the limits it replaces
  EDIT_SENT,    // its "B" out: the next report tells
  EDIT_RESEND,  // the unit is without it: out again once the back-off has passed
};

struct LimitEdit {
  uint8_t state;
  uint8_t answered;  // sends the unit answered without taking it
  uint32_t sent;     // when its "B" was seen gone
  Limits edit;
  Limits before;   // what the unit held before it
  Limits earlier;  // the edit it replaced before the unit took that one
};

LimitEdit edits[UNIT_COUNT][MAX_LIMIT_SLOTS];

bool Equal(const Limits& a, const Limits& b) { return a.low == b.low && a.warning == b.warning && a.high == b.high; }

// A unit keeps each limit as the 16-bit word it was sent as.
bool Reports(const Limits& reported, const Limits& l) {
  auto word = [](int32_t v) { return static_cast<uint32_t>(v) & 0xFFFFu; };
  return word(reported.low) == word(l.low) && word(reported.warning) == word(l.warning) &&
         word(reported.high) == word(l.high);
}

Limits Configured(uint8_t unit, int j) {
  const UnitConfig& c = nrv_work.unit_config[unit];
  return {c.low_limit[j], c.warning_limit[j], c.high_limit[j]};
}

// unitbus reads and writes these records in place.
Limits In_Place(LimitSync& r, int k) {
  return {Shm_Get_Int(Limit_Word(r, offsetof(LimitSync, limit1), k)),
          Shm_Get_Int(Limit_Word(r, offsetof(LimitSync, limit2), k)),
          Shm_Get_Int(Limit_Word(r, offsetof(LimitSync, limit3), k))};
}

// The limits of slot k for unitbus; send: a "B" takes them to the unit,
// else they stand as what the unit holds.
void Put_Asked(uint8_t unit, int k, const Limits& l, bool send) {
  LimitSync& r = shared_segment->limit_requests[unit];
  Shm_Put_Int(Limit_Word(r, offsetof(LimitSync, limit1), k), l.low);
  Shm_Put_Int(Limit_Word(r, offsetof(LimitSync, limit2), k), l.warning);
  Shm_Put_Int(Limit_Word(r, offsetof(LimitSync, limit3), k), l.high);
  if (send) Shm_Put_Byte(&r.changed[k], 1);  // after the limits: unitbus reads them on this byte
}

// A type-8 module's "B" carries no limits: nothing to see through.
bool Seen_Through(uint8_t unit_type) {
  return Is_Power_Strip_Type(unit_type) || (Is_Power_Module_Type(unit_type) && unit_type != UNIT_TYPE_QEL_4);
}

// The configuration differs from what was asked for: an edit, which goes out.
bool Notice_Edit(uint8_t unit, int j, int k) {
  LimitSync& r = shared_segment->limit_requests[unit];
  const Limits configured = Configured(unit, j);
  const Limits asked = In_Place(r, k);
  if (Equal(configured, asked)) return false;
  LimitEdit& e = edits[unit][k];
  if (e.state == EDIT_NONE) e.before = e.earlier = asked;
  else e.earlier = e.edit;
  e.edit = configured;
  e.answered = 0;
  e.state = EDIT_ASKED;
  Shm_Put_Byte(&r.slot_byte[k], 0);  // the note of one given up goes with the next edit
  Put_Asked(unit, k, configured, true);
  return true;
}

// unitbus took the flag: the "B" is out (or going, its earlier reports dropped).
void Follow_Send(uint8_t unit, int k) {
  LimitEdit& e = edits[unit][k];
  if (e.state == EDIT_ASKED && Shm_Get_Byte(&shared_segment->limit_requests[unit].changed[k]) != 1) {
    e.state = EDIT_SENT;
    e.sent = now;
  }
}

// One event line per limit the unit did not take.
void Tell_Not_Taken(uint8_t unit, int j, const Limits& edit, const Limits& kept) {
  char name[sizeof nrv_work.unit_status[unit].name];
  Copy_Field(name, sizeof name, nrv_work.unit_status[unit].name, sizeof name);
  name[Field_Text_Length(name, sizeof name)] = '\0';
  char slot_name[CONFIG_TEXT_SIZE + 1];
  Copy_Field(slot_name, sizeof slot_name, nrv_work.unit_config[unit].message_text[j], CONFIG_TEXT_SIZE);
  const struct {
    int label;
    int32_t edit, kept;
  } limits[] = {{TEXT_HIGH_LIMIT, edit.high, kept.high},
                {TEXT_WARNING_LIMIT, edit.warning, kept.warning},
                {TEXT_LOW_LIMIT, edit.low, kept.low}};
  for (const auto& l : limits) {
    if (Reports({l.kept, 0, 0}, {l.edit, 0, 0})) continue;
    char value[16], held[16], text[EVENT_TEXT_SIZE + 1];
    Format_Tenths(value, sizeof value, l.edit);
    Format_Tenths(held, sizeof held, l.kept);
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_LIMITS_NOT_TAKEN), "isissss", unit + 1, name, j + 1, slot_name,
                Get_Text(l.label), value, held);
    Add_Event(text, 1);
  }
}

// What the unit reported goes into the configuration; held: into what is
// asked for as well, so that it never goes back to the unit as an edit.
void Take_Reported(uint8_t unit, int j, int k, const Limits& reported, bool held) {
  UnitConfig& c = nrv_work.unit_config[unit];
  if (!Equal(Configured(unit, j), reported)) Save_Changed = 1;
  c.low_limit[j] = reported.low;
  c.warning_limit[j] = reported.warning;
  c.high_limit[j] = reported.high;
  if (held) Put_Asked(unit, k, reported, false);
}

void Give_Up(uint8_t unit, int j, int k, const Limits& reported) {
  LimitEdit& e = edits[unit][k];
  Tell_Not_Taken(unit, j, e.edit, reported);
  e.state = EDIT_NONE;
  Take_Reported(unit, j, k, reported, true);
  Shm_Put_Byte(&shared_segment->limit_requests[unit].slot_byte[k], LIMITS_NOT_TAKEN);
}

void Judge_Report(uint8_t unit, int j, int k, uint8_t flag, const Limits& reported, bool strip) {
  LimitEdit& e = edits[unit][k];
  switch (e.state) {
    case EDIT_NONE: Take_Reported(unit, j, k, reported, true); return;
    case EDIT_ASKED: return;
    default: break;
  }
  // A module back after a "B" it left unanswered has told nothing new: it
  // holds what it held before, and the "B" goes again.
  const Limits held = strip || flag == LIMITS_REPORTED ? reported : e.before;
  if (Reports(held, e.edit)) {
    e.state = EDIT_NONE;
    return;
  }
  if (Reports(held, e.before) || Reports(held, e.earlier)) {
    // Still without it. Only a send it answered counts, or one it passed
    // over answering the poll after it: silence refuses nothing.
    if (e.state == EDIT_SENT && flag != LIMITS_AFTER_SILENCE && ++e.answered >= SENT_ANSWERS_MAX) {
      Give_Up(unit, j, k, held);
    } else {
      e.state = EDIT_RESEND;
    }
    return;
  }
  Give_Up(unit, j, k, reported);  // changed at the unit: its own stands
}

}  // namespace

void Send_Unit_Limits(uint8_t unit, uint8_t j, int k) {
  if (unit >= UNIT_COUNT || j >= UNIT_SENSORS || k < 0 || k >= MAX_LIMIT_SLOTS) return;
  const uint8_t type = nrv_work.unit_config[unit].unit_type;
  if (!Seen_Through(type)) {
    const Limits configured = Configured(unit, j);
    if (!Equal(configured, In_Place(shared_segment->limit_requests[unit], k))) Put_Asked(unit, k, configured, true);
    return;
  }
  if (Notice_Edit(unit, j, k)) return;
  Follow_Send(unit, k);
  LimitEdit& e = edits[unit][k];
  const uint32_t back_off = Is_Power_Strip_Type(type) ? STRIP_BACKOFF_MS : MODULE_BACKOFF_MS;
  if (e.state == EDIT_RESEND && now - e.sent >= back_off) {
    Put_Asked(unit, k, e.edit, true);
    e.state = EDIT_ASKED;
  }
}

void Take_Limit_Reports(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  const UnitConfig& c = nrv_work.unit_config[unit];
  const bool strip = Is_Power_Strip_Type(c.unit_type);
  if (!Seen_Through(c.unit_type)) return;
  LimitSync& reports = shared_segment->limit_reports[unit];
  const int count = Clamp_Count(nrv_work.unit_status[unit].sensor_count, MAX_UNIT_SENSORS);
  for (int j = 0; j < count; j++) {
    const int k = strip ? j : j / 3;
    if (k >= MAX_LIMIT_SLOTS) break;
    const bool sent = Limits_Go_To_Unit(c.sensor_type[j], strip);
    if (!sent && !strip) continue;
    // The edit's state before the report's flag: once unitbus took the
    // request's flag, the reports left are those after its "B".
    if (sent) {
      Notice_Edit(unit, j, k);
      Follow_Send(unit, k);
    }
    if (Shm_Get_Byte(&reports.changed[k]) == 0) continue;
    // Taken before the limits are read: a report written meanwhile stays
    // for the next fetch instead of being cleared unseen.
    const uint8_t flag = Shm_Take_Byte(&reports.changed[k]);
    const Limits reported = In_Place(reports, k);
    if (sent) Judge_Report(unit, j, k, flag, reported, strip);
    else Take_Reported(unit, j, k, reported, false);  // a strip slot whose limits never go to it
  }
}

void Forget_Limit_Edits(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  memset(edits[unit], 0, sizeof edits[unit]);
  for (uint8_t& mark : shared_segment->limit_requests[unit].slot_byte) Shm_Put_Byte(&mark, 0);
}
