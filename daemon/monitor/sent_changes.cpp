// What a job 3 or 4 took to a unit, followed until the unit reports it: sent
// again after a job the unit did not answer, given up (and told) after
// answers that did not take it, or when the unit reports a value of its own.
#include "daemon/monitor/sent_changes.h"

#include <cstring>

#include "common/client_slot.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/unit_cycle.h"
#include "daemon/records/event_log.h"
#include "daemon/units/unit_values.h"

namespace {

enum OwedPhase : uint8_t {
  OWED_NONE,
  OWED_TAKEN,     // job 3: taken from a request, its job not yet queued
  OWED_PLACED,    // in the bus command, its job queued
  OWED_SENT,      // its job left idle
  OWED_ANSWERED,  // the unit answered that job
  OWED_WAITING,   // to go again: unanswered, replaced by another job, or not taken
};

// Fetches after an answered send before the change is judged not taken: a
// module bus may complete a cycle that it began before the send.
constexpr uint8_t FETCHES_BEFORE_JUDGING = 2;
// Fetches in a row a unit back from a silence answers before its report is
// judged or a change goes again: the first cycle after an identification may
// put a device's values into another's places.
constexpr uint8_t SETTLED_FETCHES = 2;
constexpr int NAME_CHARS = 10;

struct OwedChange {
  uint8_t phase;
  uint8_t requested;  // outputs: a request was taken, not yet committed (before holds then)
  uint8_t code;     // outputs: the request code
  uint8_t answers;  // sends the unit answered
  uint8_t fetches;  // fetches since the last answered send
  int32_t asked;    // outputs: the value asked for, as the unit status holds values
  int32_t sent;     // outputs: the bus command value
  int32_t before;   // outputs: the bus value when the change was made
  int32_t earlier;  // outputs: the value sent of a change this one replaced
  uint32_t stamp;   // the last send, or the change
};

struct OwedUnit {
  OwedChange outputs[UNIT_OUTPUTS];
  OwedChange k;  // job 3
  uint8_t name_owed;
  char name[NAME_CHARS + 1];
  char name_before[NAME_CHARS + 1];
  char name_earlier[NAME_CHARS + 1];
  uint8_t polled;  // fetches in a row since the last job or fetch that went unanswered
  // The unit's last report after settled fetches: unitbus clears the image
  // of a unit it lost, so a change made meanwhile finds what it held here.
  uint8_t reported_known;
  char reported_name[NAME_CHARS + 1];
  int32_t reported[UNIT_OUTPUTS];
};

OwedUnit owed[UNIT_COUNT];
static_assert(sizeof OwedUnit::reported == sizeof BusStatus::output_value);

bool Is_Judged(uint8_t phase) { return phase == OWED_ANSWERED || phase == OWED_WAITING; }

// The unit answers the fetch as itself: its bus image is its own.
bool Answers_As_Itself(uint8_t unit) {
  return nrv_work.unit_status[unit].unit_state == UNIT_STATE_OK &&
         nrv_work.bus_status[unit].unit_type == nrv_work.unit_config[unit].unit_type;
}

// A name as the unit holds it: up to ten characters, trailing blanks off.
void Name_Key(char* out, const char* name) {
  const size_t n = Field_Text_Length(name, NAME_CHARS);
  memcpy(out, name, n);
  out[n] = '\0';
}

// What the unit holds before a change: its bus image while it answers, else
// its last settled report.
int32_t Held_Output(uint8_t unit, uint8_t output) {
  const OwedUnit& o = owed[unit];
  if (o.reported_known && !Answers_As_Itself(unit)) return o.reported[output];
  return nrv_work.bus_status[unit].output_value[output];
}

void Held_Name(uint8_t unit, char* out) {
  const OwedUnit& o = owed[unit];
  if (o.reported_known && !Answers_As_Itself(unit)) memcpy(out, o.reported_name, NAME_CHARS + 1);
  else Name_Key(out, nrv_work.bus_status[unit].name);
}

uint8_t* Note_Of(uint8_t unit, uint8_t output) {
  return &shared_segment->set_requests[unit][SLOT_DAEMON].not_taken[output];
}

void Give_Up_Output(uint8_t unit, uint8_t j, int32_t report, bool own) {
  OwedChange& c = owed[unit].outputs[j];
  UnitStatus& st = nrv_work.unit_status[unit];
  c.phase = OWED_NONE;
  st.output_value[j] = Bus_Output_Value(unit, j);
  Shm_Put_Byte(Note_Of(unit, j), 1);
  char name[NAME_CHARS + 1];
  Name_Key(name, st.name);
  char text[EVENT_TEXT_SIZE + 1];
  if (own) {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_OUTPUT_SET_AT_UNIT), "isiii", unit + 1, name, j + 1, report,
                c.sent);
  } else {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_OUTPUT_NOT_TAKEN), "isiii", unit + 1, name, j + 1, c.sent,
                report);
  }
  Add_Event(text, 1);
}

void Give_Up_Name(uint8_t unit, bool own) {
  OwedUnit& o = owed[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  o.k.phase = OWED_NONE;
  o.name_owed = 0;
  // The unit's own name counts again, as it was before a client set one.
  st.name_locked = 0;
  memcpy(st.name, nrv_work.bus_status[unit].name, sizeof st.name);
  st.name[sizeof st.name - 1] = '\0';
  st.name_not_taken = 1;
  char held[NAME_CHARS + 1];
  Name_Key(held, st.name);
  char text[EVENT_TEXT_SIZE + 1];
  Format_Text(text, sizeof text, Get_Text(own ? TEXT_EV_NAME_SET_AT_UNIT : TEXT_EV_NAME_NOT_TAKEN), "iss", unit + 1,
              held, o.name);
  Add_Event(text, 1);
}

// One owed output after a fetch that the unit answered as itself.
void Judge_Output(uint8_t unit, uint8_t j) {
  OwedChange& c = owed[unit].outputs[j];
  const int32_t report = nrv_work.bus_status[unit].output_value[j];
  if (c.phase == OWED_ANSWERED && c.fetches < FETCHES_BEFORE_JUDGING) c.fetches++;
  if (report == c.sent) {
    // Taken: the status shows it now, also where a hold kept the bus value
    // out of this fetch (the fan control's threshold).
    c.phase = OWED_NONE;
    nrv_work.unit_status[unit].output_value[j] = Bus_Output_Value(unit, j);
  } else if (report != c.before && report != c.earlier) {
    Give_Up_Output(unit, j, report, true);
  } else if (c.phase == OWED_ANSWERED && c.fetches >= FETCHES_BEFORE_JUDGING) {
    if (c.answers >= SENT_ANSWERS_MAX) {
      Give_Up_Output(unit, j, report, false);
    } else {
      c.phase = OWED_WAITING;
    }
  }
}

void Judge_Name(uint8_t unit) {
  OwedUnit& o = owed[unit];
  char report[NAME_CHARS + 1];
  Name_Key(report, nrv_work.bus_status[unit].name);
  if (o.k.phase == OWED_ANSWERED && o.k.fetches < FETCHES_BEFORE_JUDGING) o.k.fetches++;
  if (strcmp(report, o.name) == 0) {
    o.k.phase = OWED_NONE;
    o.name_owed = 0;
  } else if (strcmp(report, o.name_before) != 0 && strcmp(report, o.name_earlier) != 0) {
    Give_Up_Name(unit, true);
  } else if (o.k.phase == OWED_ANSWERED && o.k.fetches >= FETCHES_BEFORE_JUDGING) {
    if (o.k.answers >= SENT_ANSWERS_MAX) {
      Give_Up_Name(unit, false);
    } else {
      o.k.phase = OWED_WAITING;
    }
  }
}

bool Due(const OwedChange& c, const OwedUnit& o, uint32_t backoff_ms) {
  return c.phase == OWED_WAITING && o.polled >= SETTLED_FETCHES && now - c.stamp >= backoff_ms;
}

// A job leaves idle: what was placed for it goes out; what was placed for
// another (its job replaced before it started) waits to go again.
void Start(OwedChange& c, uint8_t job, uint8_t own_job) {
  if (c.phase != OWED_PLACED) return;
  if (job == own_job) {
    c.phase = OWED_SENT;
    c.stamp = now;
  } else {
    c.phase = OWED_WAITING;
  }
}

}  // namespace

void Output_Requested(uint8_t unit, uint8_t output) {
  if (unit >= UNIT_COUNT || output >= UNIT_OUTPUTS) return;
  OwedChange& c = owed[unit].outputs[output];
  if (c.phase != OWED_NONE || c.requested) return;
  // A unit that waits for its request (silent, or not yet identified again)
  // may change by itself meanwhile: that is not what it held before.
  c.requested = 1;
  c.before = c.earlier = Held_Output(unit, output);
}

void Owe_Output(uint8_t unit, uint8_t output, uint8_t code, int32_t asked) {
  if (unit >= UNIT_COUNT || output >= UNIT_OUTPUTS) return;
  OwedChange& c = owed[unit].outputs[output];
  const bool same = c.phase != OWED_NONE && c.code == code && c.asked == asked;
  if (!same) {
    // The unit holds what it held before the first of several changes, or
    // the one this change replaces: neither is a change made at the unit.
    if (c.phase == OWED_NONE && !c.requested) {
      c.before = c.earlier = Held_Output(unit, output);
    } else if (c.phase != OWED_NONE) {
      c.earlier = c.sent;
    }
    c.code = code;
    c.asked = asked;
    c.answers = 0;
    Shm_Put_Byte(Note_Of(unit, output), 0);
  }
  c.phase = OWED_PLACED;
  c.requested = 0;
  c.fetches = 0;
  c.sent = nrv_work.bus_command[unit].values[output];
  c.stamp = now;
}

void Owe_Name(uint8_t unit, const char* name) {
  if (unit >= UNIT_COUNT) return;
  OwedUnit& o = owed[unit];
  char key[NAME_CHARS + 1];
  Name_Key(key, name);
  if (!o.name_owed) {
    Held_Name(unit, o.name_before);
    memcpy(o.name_earlier, o.name_before, sizeof o.name_earlier);
  } else if (strcmp(key, o.name) != 0) {
    memcpy(o.name_earlier, o.name, sizeof o.name_earlier);
  }
  if (!o.name_owed || strcmp(key, o.name) != 0) o.k.answers = 0;
  memcpy(o.name, key, sizeof o.name);
  o.name_owed = 1;
  o.k.phase = OWED_TAKEN;
  nrv_work.unit_status[unit].name_not_taken = 0;
}

void Owe_Settings(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  OwedChange& k = owed[unit].k;
  if (k.phase == OWED_NONE) {
    owed[unit].name_owed = 0;
    k.answers = 0;
  }
  k.phase = OWED_TAKEN;
}

void Name_Job_Queued(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  OwedChange& k = owed[unit].k;
  if (k.phase != OWED_TAKEN && k.phase != OWED_WAITING) return;
  k.phase = OWED_PLACED;
  k.fetches = 0;
  k.stamp = now;
}

bool Output_Resend_Due(uint8_t unit, uint8_t output, uint32_t backoff_ms, uint8_t* code, int32_t* asked) {
  if (unit >= UNIT_COUNT || output >= UNIT_OUTPUTS) return false;
  const OwedChange& c = owed[unit].outputs[output];
  if (!Due(c, owed[unit], backoff_ms)) return false;
  *code = c.code;
  *asked = c.asked;
  return true;
}

bool Name_Resend_Due(uint8_t unit, uint32_t backoff_ms, const char** name) {
  if (unit >= UNIT_COUNT) return false;
  const OwedUnit& o = owed[unit];
  // A job another part queued (a query after a detection) is not put aside.
  if (!Due(o.k, o, backoff_ms) || pending_job[unit] != JOB_NONE) return false;
  *name = o.name_owed ? o.name : nullptr;
  return true;
}

void Sent_Job_Started(uint8_t unit, uint8_t job) {
  if (unit >= UNIT_COUNT) return;
  OwedUnit& o = owed[unit];
  const BusCommand& cmd = nrv_work.bus_command[unit];
  for (int j = 0; j < UNIT_OUTPUTS; j++) {
    OwedChange& c = o.outputs[j];
    if (c.phase == OWED_PLACED && job == JOB_SEND_OUTPUTS) c.sent = cmd.values[j];
    Start(c, job, JOB_SEND_OUTPUTS);
  }
  Start(o.k, job, JOB_SEND_K);
}

void Sent_Job_Answered(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  OwedUnit& o = owed[unit];
  for (OwedChange& c : o.outputs) {
    if (c.phase != OWED_SENT) continue;
    c.phase = OWED_ANSWERED;
    if (c.answers < 255) c.answers++;
    c.fetches = 0;
  }
  if (o.k.phase == OWED_SENT) {
    // Settings alone are not reported back: the answer is all there is.
    o.k.phase = o.name_owed ? OWED_ANSWERED : OWED_NONE;
    if (o.k.answers < 255) o.k.answers++;
    o.k.fetches = 0;
  }
}

void Sent_Job_Failed(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  OwedUnit& o = owed[unit];
  for (OwedChange& c : o.outputs)
    if (c.phase == OWED_SENT) c.phase = OWED_WAITING;
  if (o.k.phase == OWED_SENT) o.k.phase = OWED_WAITING;
  o.polled = 0;
}

void Judge_Sent_Changes(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  OwedUnit& o = owed[unit];
  UnitStatus& st = nrv_work.unit_status[unit];
  const bool answered = Answers_As_Itself(unit);
  if (!answered) o.polled = 0;
  else if (o.polled < SETTLED_FETCHES) o.polled++;
  if (!answered || o.polled < SETTLED_FETCHES) return;
  const uint8_t outputs = st.output_count < UNIT_OUTPUTS ? st.output_count : UNIT_OUTPUTS;
  for (uint8_t j = 0; j < outputs; j++)
    if (Is_Judged(o.outputs[j].phase)) Judge_Output(unit, j);
  if (o.name_owed && Is_Judged(o.k.phase)) Judge_Name(unit);
  const BusStatus& bus = nrv_work.bus_status[unit];
  memcpy(o.reported, bus.output_value, sizeof o.reported);
  Name_Key(o.reported_name, bus.name);
  o.reported_known = 1;
}

bool Output_Owed(uint8_t unit, uint8_t output) {
  return unit < UNIT_COUNT && output < UNIT_OUTPUTS && owed[unit].outputs[output].phase != OWED_NONE;
}

bool Owed_Value(uint8_t unit, uint8_t output, int32_t* value) {
  if (!Output_Owed(unit, output)) return false;
  *value = owed[unit].outputs[output].asked;
  return true;
}

void Forget_Sent_Changes(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  memset(&owed[unit], 0, sizeof owed[unit]);
  nrv_work.unit_status[unit].name_not_taken = 0;
  for (uint8_t j = 0; j < UNIT_OUTPUTS; j++) Shm_Put_Byte(Note_Of(unit, j), 0);
}
