// Combinations are recomputed from the current message and schedule states on
// every change; nothing survives a call. Results are three-valued: a pair or a
// combination without conditions, or with an operator other than AND/OR, is
// undefined and switches nothing.
#include "daemon/monitor/combinations.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr int COMBINATIONS_PER_UNIT = 40;
constexpr int COMBINATION_COUNT = UNIT_COUNT * COMBINATIONS_PER_UNIT;
constexpr int SCHEDULE_COUNT = 8;
constexpr uint8_t SCHEDULE_CODE_BASE = 20;  // action code 20 + number
constexpr uint8_t SCHEDULE_STATE_BASE = 9;  // 9 off, 10 on, 11 invalid times
constexpr uint8_t NEGATE = 0x80;
constexpr uint8_t OUTPUT_TYPE_GROUPED = 18;
constexpr uint8_t ACTIVE_FIRST = 4;
constexpr uint8_t ACTIVE_LAST = 22;

enum Tri : uint8_t { TRI_FALSE, TRI_TRUE, TRI_UNDEFINED };

Tri Tri_Of(bool b) { return b ? TRI_TRUE : TRI_FALSE; }

// Operator byte: 0 AND, 1 OR, anything else undefined.
Tri Combine(uint8_t op, Tri x, Tri y) {
  if (op == 0) return Tri_Of(x == TRI_TRUE && y == TRI_TRUE);
  if (op == 1) return Tri_Of(x == TRI_TRUE || y == TRI_TRUE);
  return TRI_UNDEFINED;
}

// A pair from the conditions present in it (mask bit 0 first, bit 1 second).
Tri Pair_Result(uint8_t mask, bool first, bool second, uint8_t op) {
  switch (mask) {
    case 1: return Tri_Of(first);
    case 2: return Tri_Of(second);
    case 3: return Combine(op, Tri_Of(first), Tri_Of(second));
    default: return TRI_UNDEFINED;
  }
}

Tri Overall_Result(Tri a, Tri b, uint8_t op) {
  if (a == TRI_UNDEFINED) return b;
  if (b == TRI_UNDEFINED) return a;
  return Combine(op, a, b);
}

bool Matches(uint8_t actual, uint8_t state_byte) {
  const bool equal = actual == (state_byte & 0x7F);
  return (state_byte & NEGATE) ? !equal : equal;
}

// One condition against the current states. A unit byte outside 1..4 and 10,
// or a message number outside 1..60, addresses nothing: false, never touched.
bool Condition_Holds(const CombinationCondition& c, uint8_t src_unit, uint8_t src_index, bool* touched) {
  if (c.unit == COMBINATION_SCHEDULE_SOURCE) {
    const GeneralSettings& gs = nrv_work.general_settings;
    bool holds = false;
    for (int k = 0; k < SCHEDULE_COUNT; k++) {
      if (static_cast<uint8_t>(gs.schedule_action[k] - SCHEDULE_CODE_BASE) != c.number) continue;
      if (Matches(static_cast<uint8_t>(SCHEDULE_STATE_BASE + nrv_work.system_state.schedule_state[k]), c.state))
        holds = true;
      if (src_unit == COMBINATION_SCHEDULE_SOURCE && src_index == k) *touched = true;
    }
    return holds;
  }
  if (c.unit < 1 || c.unit > UNIT_COUNT || c.number < 1 || c.number > UNIT_MESSAGES) return false;
  if (c.unit == src_unit && c.number == src_index) *touched = true;
  return Matches(nrv_work.unit_status[c.unit - 1].message_status[c.number - 1], c.state);
}

SetRequest& Own_Request(int unit) { return shared_segment->set_requests[unit][SLOT_DAEMON]; }

// Value first, request byte last: the transfer may take the request at once.
void Request_Output(int unit, int n, int32_t value, uint8_t code) {
  SetRequest& r = Own_Request(unit);
  Shm_Put_Int(&r.values[n], value);
  Shm_Put_Byte(&r.output_request[n], code);
}

// The actions by output type; a is the action byte (0 or 1).
void Act_Unit_Request(int g, int, uint8_t a, bool on) {
  Shm_Put_Byte(&Own_Request(g).unit_request, static_cast<uint8_t>(on ? a + 5 : 6 - a));
}

void Act_Switch(int g, int n, uint8_t a, bool on) {
  Request_Output(g, n, on ? a : 1 - a, static_cast<uint8_t>(on ? a + 1 : 2 - a));
}

void Act_Value(int g, int n, uint8_t, bool on) { Request_Output(g, n, on ? 128 : 256, OUTPUT_REQUEST_VALUE); }

void Act_Grouped(int g, int n, uint8_t a, bool on) {
  Act_Switch(g, n, a, on);
  const int32_t word = nrv_work.unit_config[g].output_link[n];
  if (word != 0) Switch_Outlet_Group(word, static_cast<uint8_t>(on ? a + 1 : 2 - a));
}

// Only outputs 0 and 1 have a request byte of their own in slot 3 (the door
// requests); the bytes beyond belong to other requests of the pages.
void Act_Door(int g, int n, uint8_t a, bool on) {
  if (n >= 2) return;
  const uint8_t code = on ? static_cast<uint8_t>(a + 2) : (a == 0 ? 3 : 2);
  Shm_Put_Byte(&shared_segment->set_requests[g][SLOT_CGI].door_request[n], code);
}

using Action = void (*)(int g, int n, uint8_t a, bool on);

struct OutputAction {
  uint8_t types[4];  // 0 ends the list
  Action act;
};

constexpr OutputAction output_actions[] = {
    {{7, 8}, Act_Unit_Request},
    {{9, 11, 23, 24}, Act_Switch},
    {{17}, Act_Value},
    {{OUTPUT_TYPE_GROUPED}, Act_Grouped},
};

Action Action_For(uint8_t type) {
  for (const OutputAction& row : output_actions) {
    for (uint8_t t : row.types)
      if (t != 0 && t == type) return row.act;
  }
  return Act_Door;
}

void Evaluate_One(int i, uint8_t src_unit, uint8_t src_index) {
  const Combination& c = nrv_work.combinations[i];
  const CombinationCondition* conditions[4] = {&c.condition1, &c.condition2, &c.condition3, &c.condition4};
  bool holds[4] = {};
  uint8_t masks[2] = {};
  bool touched = false;
  for (int q = 0; q < 4; q++) {
    if (conditions[q]->unit == 0) continue;
    masks[q / 2] |= static_cast<uint8_t>(1u << (q % 2));
    holds[q] = Condition_Holds(*conditions[q], src_unit, src_index, &touched);
  }
  const Tri a = Pair_Result(masks[0], holds[0], holds[1], c.operator_12);
  const Tri b = Pair_Result(masks[1], holds[2], holds[3], c.operator_34);
  const Tri result = Overall_Result(a, b, c.operator_pairs);
  // An action byte other than 0 or 1 has no meaning (2 - a would wrap).
  if (result == TRI_UNDEFINED || !touched || c.output_action > 1) return;
  const int g = i / COMBINATIONS_PER_UNIT;
  const int n = i % COMBINATIONS_PER_UNIT;
  Action_For(nrv_work.unit_status[g].output_type[n])(g, n, c.output_action, result == TRI_TRUE);
}

bool Is_Power_Unit(uint8_t type) {
  static constexpr uint8_t power_types[] = {8, 9, 12, 13, 18, 19, 20, 22};
  for (uint8_t t : power_types)
    if (t == type) return true;
  return false;
}

}  // namespace

void Evaluate_Combinations(uint8_t source_unit, uint8_t source_index) {
  Update_Active_Inputs();
  for (int i = 0; i < COMBINATION_COUNT; i++) Evaluate_One(i, source_unit, source_index);
}

void Switch_Outlet_Group(int32_t group_word, uint8_t code) {
  for (int v = 0; v < UNIT_COUNT; v++) {
    if (!Is_Power_Unit(nrv_work.unit_config[v].unit_type)) continue;
    const UnitStatus& status = nrv_work.unit_status[v];
    const int count = status.output_count < UNIT_OUTPUTS ? status.output_count : UNIT_OUTPUTS;
    for (int m = 0; m < count; m++) {
      if (status.output_type[m] == OUTPUT_TYPE_GROUPED && nrv_work.unit_config[v].output_link[m] == group_word)
        Request_Output(v, m, code - 1, code);
    }
  }
}

void Update_Active_Inputs() {
  ActiveInput* list = nrv_work.active_inputs;
  int count = 0;
  for (int u = 0; u < UNIT_COUNT && count < ACTIVE_INPUT_COUNT; u++) {
    for (int j = 0; j < UNIT_MESSAGES && count < ACTIVE_INPUT_COUNT; j++) {
      const uint8_t status = nrv_work.unit_status[u].message_status[j];
      if (status < ACTIVE_FIRST || status > ACTIVE_LAST) continue;
      ActiveInput& entry = list[count++];
      snprintf(entry.label, sizeof entry.label, "%u/%u: ", u + 1u, j + 1u);
      entry.unit = static_cast<uint8_t>(u + 1);
      entry.message = static_cast<uint8_t>(j + 1);
    }
  }
  for (; count < ACTIVE_INPUT_COUNT; count++) {
    ActiveInput& entry = list[count];
    memset(entry.label, 0, sizeof entry.label);
    entry.unit = 0;
    entry.message = 0;
  }
}
