// Set-request transfer: client requests for outputs and names become bus
// commands. What differs by unit kind (where a value goes, which group it
// belongs to, whether the pass ends after one output) is read from one table.
#include "daemon/monitor/set_requests.h"

#include <cstring>
#include <initializer_list>

#include "common/allowed_chars.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/temperature.h"
#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/sent_changes.h"
#include "daemon/monitor/unit_cycle.h"
#include "daemon/units/unit_values.h"

uint8_t transfer_start_flag = 1;
uint32_t transfer_start_stamp;

namespace {

// Paces the output transfers of a unit. A longer hold after the first one
// (30 s once) kept a door's unlock back until its open time had run out and
// the lock that followed overwrote it: the door never opened.
constexpr uint32_t BACKOFF_MS = 2000;
constexpr uint8_t IDENT_COMPLETE = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
constexpr uint8_t VALUE_FLAG_VALUE = 1;
constexpr uint8_t VALUE_FLAG_SWITCH = 2;
// Set by the fan control's processor when the unit reports a threshold of its
// own; the fan control's evaluation takes it over, not the transfer.
constexpr uint8_t HOLD_UNIT_THRESHOLD = 4;
constexpr int NAME_CHARS = 10;
constexpr int GROUP_SIZE = 10;

uint8_t backoff_flag[UNIT_COUNT];
uint32_t backoff_stamp[UNIT_COUNT];
uint8_t group_backoff_flag[UNIT_COUNT];
uint32_t group_backoff_stamp[UNIT_COUNT];
// Outputs whose held value went into the bus command in this pass: placing
// the rest of a group must not overwrite them with a current value.
uint64_t placed_now;
// The request code each of them was placed with.
uint8_t placed_code[UNIT_OUTPUTS];

// Where a taken output value is placed in the bus command.
enum OutputPlacement : uint8_t {
  PLACE_NONE,
  PLACE_MODULE_OF_3,   // power module 8: the module's three outputs
  PLACE_GROUP_OF_10,   // power modules and strips: the group's ten values
  PLACE_LIQUID,        // values 0..15, quarter degrees as degrees
  PLACE_COOLING,       // values 0..19
  PLACE_MAIN,          // power main units: values 0..25 and the name
  PLACE_IO,            // values 0..3, inverted switch outputs
};

// Which values a name transfer carries along.
enum NamePlacement : uint8_t { NAME_PLAIN, NAME_MODULE, NAME_GROUP_OF_10, NAME_MAIN };

// The group number a placed output sends with.
enum GroupRule : uint8_t { GROUP_NONE, GROUP_BY_3, GROUP_BY_13 };

struct TransferKind {
  std::initializer_list<uint8_t> types;
  OutputPlacement output;
  NamePlacement name;
  GroupRule group;
  uint8_t name_first;        // takes the name request before the outputs
  uint8_t single_item_byte;  // sends only item byte 0 with a name
  uint8_t one_output;        // one output per job; a name waits
  uint8_t name_group_1;      // a name job goes with group 1
};

const TransferKind transfer_kinds[] = {
    {{UNIT_TYPE_IO}, PLACE_IO, NAME_PLAIN, GROUP_NONE, 0, 0, 0, 0},
    {{UNIT_TYPE_COOLING}, PLACE_COOLING, NAME_PLAIN, GROUP_NONE, 0, 0, 0, 0},
    {{UNIT_TYPE_LIQUID_COOLING}, PLACE_LIQUID, NAME_PLAIN, GROUP_NONE, 0, 0, 0, 0},
    {{UNIT_TYPE_QEL_4}, PLACE_MODULE_OF_3, NAME_MODULE, GROUP_BY_3, 0, 1, 1, 1},
    {{UNIT_TYPE_QEL_8, UNIT_TYPE_QEL_S, UNIT_TYPE_QEL_6, UNIT_TYPE_QEL_SB}, PLACE_GROUP_OF_10,
     NAME_GROUP_OF_10, GROUP_NONE, 0, 0, 1, 0},
    {{UNIT_TYPE_QEL_8X, UNIT_TYPE_QEL_SX, UNIT_TYPE_QEL_6X}, PLACE_GROUP_OF_10, NAME_GROUP_OF_10,
     GROUP_NONE, 0, 0, 0, 0},
    {{UNIT_TYPE_QEL_M, UNIT_TYPE_QEL_32, UNIT_TYPE_QEL_23}, PLACE_MAIN, NAME_MAIN, GROUP_BY_13, 0, 0, 1,
     1},
    {{UNIT_TYPE_WIRELESS_16, UNIT_TYPE_WIRELESS_32, UNIT_TYPE_VAM}, PLACE_NONE, NAME_PLAIN, GROUP_NONE,
     1, 0, 0, 0},
};
const TransferKind plain_kind = {{}, PLACE_NONE, NAME_PLAIN, GROUP_NONE, 0, 0, 0, 0};

const TransferKind& Kind_Of(uint8_t unit_type) {
  for (const TransferKind& k : transfer_kinds) {
    for (uint8_t t : k.types) {
      if (t == unit_type) return k;
    }
  }
  return plain_kind;
}

bool In(uint8_t v, std::initializer_list<uint8_t> set) {
  for (uint8_t s : set) {
    if (s == v) return true;
  }
  return false;
}

bool Is_Module_Kind(uint8_t t) {
  return In(t, {UNIT_TYPE_QEL_8, UNIT_TYPE_QEL_S, UNIT_TYPE_QEL_6, UNIT_TYPE_QEL_SB});
}
bool Is_Strip_Kind(uint8_t t) { return In(t, {UNIT_TYPE_QEL_8X, UNIT_TYPE_QEL_SX, UNIT_TYPE_QEL_6X}); }

// The pause after a transfer to a unit of this kind.
uint32_t Transfer_Backoff(uint8_t unit_type) {
  if (Is_Module_Kind(unit_type)) return MODULE_BACKOFF_MS;
  return Is_Strip_Kind(unit_type) ? STRIP_BACKOFF_MS : BACKOFF_MS;
}

// Output types whose switch value is inverted (1 switches off).
bool Is_Inverted_Switch(uint8_t output_type) { return In(output_type, {23, 24}); }
// Output types without a second value.
bool Has_No_Second_Value(uint8_t output_type) { return In(output_type, {4, 5, 6, 10, 13, 14, 19, 20}); }

uint8_t Output_Count(uint8_t unit) {
  uint8_t n = nrv_work.unit_status[unit].output_count;
  return n > UNIT_OUTPUTS ? UNIT_OUTPUTS : n;
}

bool Unit_Ready(uint8_t unit) {
  return nrv_work.bus_status[unit].received_parts == IDENT_COMPLETE &&
         nrv_work.unit_status[unit].unit_state == UNIT_STATE_OK;
}

void Mark_Group(uint8_t unit, int group) {
  if (group < 0 || group >= GROUP_TRANSFER_FLAGS || transfer_start_flag) return;
  group_transfer_flag[unit][group] = 1;
  group_transfer_stamp[unit][group] = now;
}

char Name_Char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return Is_Allowed_Char(u) && u != '\n' && u != '\r' ? c : ' ';
}

// A requested name: at most ten characters up to its NUL, and a character the
// texts may not hold becomes a blank.
void Copy_Unit_Name(char* dest, const char* source) {
  std::memset(dest, 0, NAME_CHARS + 1);
  for (int i = 0; i < NAME_CHARS && source[i] != '\0'; i++) dest[i] = Name_Char(source[i]);
}

// The bus frame carries the ten name characters as they stand: a short name
// is filled with blanks, never with NULs or control characters.
void Copy_Name(char* dest, const char* source) {
  bool ended = false;
  for (int i = 0; i < NAME_CHARS; i++) {
    ended = ended || source[i] == '\0';
    dest[i] = ended ? ' ' : Name_Char(source[i]);
  }
  dest[NAME_CHARS] = '\0';
}

// The value an output goes with when another output's change is placed: a
// change of its own still on its way to the unit, else what the unit holds.
int32_t Value_Along(uint8_t unit, int i) {
  int32_t owed;
  if (Owed_Value(unit, static_cast<uint8_t>(i), &owed)) return owed;
  return nrv_work.unit_status[unit].output_value[i];
}

// An output placed in this pass keeps its value when the next is placed.
bool Placed_Now(int i) { return i < UNIT_OUTPUTS && (placed_now >> i & 1); }

// Value of one output as placed with its group: a pending switch code sends
// code - 1, anything else the output's current value.
void Place_Group_Output(uint8_t unit, int index, uint8_t code) {
  BusCommand& cmd = nrv_work.bus_command[unit];
  if (index >= UNIT_OUTPUTS || Placed_Now(index)) return;
  if (code == OUTPUT_REQUEST_SWITCH_OFF || code == OUTPUT_REQUEST_SWITCH_ON) {
    cmd.values[index] = code - 1;
    cmd.value_flags[index] = VALUE_FLAG_SWITCH;
  } else {
    cmd.values[index] = Value_Along(unit, index);
  }
}

void Place_Output(uint8_t unit, uint8_t j, uint8_t code) {
  UnitStatus& st = nrv_work.unit_status[unit];
  UnitConfig& cfg = nrv_work.unit_config[unit];
  BusCommand& cmd = nrv_work.bus_command[unit];
  switch (Kind_Of(cfg.unit_type).output) {
    case PLACE_MODULE_OF_3: {
      int m = j / 3;
      for (int i = 3 * m; i < 3 * m + 3 && i < UNIT_OUTPUTS; i++) {
        Place_Group_Output(unit, i, i == j ? code : st.output_hold[i]);
      }
      if (3 * m < UNIT_OUTPUTS) cmd.values2[3 * m] = cfg.output_time[3 * m];
      Mark_Group(unit, m);
      // Every module's "J" carries a name: the unit's own, never blanks or
      // NULs left from start-up, which a module would take as its name.
      Copy_Name(cmd.name, st.name);
      break;
    }
    case PLACE_GROUP_OF_10: {
      int g = j / GROUP_SIZE;
      int first = GROUP_SIZE * g;
      for (int i = first; i < first + 8; i++) {
        Place_Group_Output(unit, i, i == j ? code : st.output_hold[i]);
        cmd.values2[i] = cfg.output_time[i];
      }
      Mark_Group(unit, g);
      if (!Placed_Now(first + 8)) cmd.values[first + 8] = Value_Along(unit, first + 8);
      if (!Placed_Now(first + 9)) cmd.values[first + 9] = Value_Along(unit, first + 9);
      Copy_Name(cmd.name, st.name);
      break;
    }
    case PLACE_LIQUID:
      for (int i = 0; i < 16; i++) {
        if (Placed_Now(i)) continue;
        int32_t v = Value_Along(unit, i);
        cmd.values[i] = In(st.output_type[i], {14, 15, 16, 32, 33}) ? v >> 2 : v;
        cmd.value_flags[i] = VALUE_FLAG_VALUE;
      }
      break;
    case PLACE_COOLING:
      for (int i = 0; i < 20; i++) {
        if (Placed_Now(i)) continue;
        int32_t v = Value_Along(unit, i);
        cmd.values[i] = In(st.output_type[i], {21, 22}) ? v >> 2 : v;
      }
      break;
    case PLACE_MAIN:
      for (int i = 0; i < 26; i++)
        if (!Placed_Now(i)) cmd.values[i] = Value_Along(unit, i);
      Copy_Name(cmd.name, st.name);
      break;
    case PLACE_IO:
      for (int i = 0; i < 4; i++) {
        if (Placed_Now(i)) continue;
        int32_t v = Value_Along(unit, i);
        cmd.values[i] = Is_Inverted_Switch(st.output_type[i]) ? (v == 0 ? 1 : 0) : v;
      }
      break;
    case PLACE_NONE:
      break;
  }
}

void Place_Name_Values(uint8_t unit) {
  UnitConfig& cfg = nrv_work.unit_config[unit];
  BusCommand& cmd = nrv_work.bus_command[unit];
  switch (Kind_Of(cfg.unit_type).name) {
    case NAME_GROUP_OF_10:
      for (int i = 0; i < 8; i++) {
        cmd.values[i] = Value_Along(unit, i);
        cmd.values2[i] = cfg.output_time[i];
      }
      Mark_Group(unit, 0);
      cmd.values[8] = Value_Along(unit, 8);
      cmd.values[9] = Value_Along(unit, 9);
      break;
    case NAME_MODULE:
      cmd.values[0] = Value_Along(unit, 0);
      cmd.values2[0] = cfg.output_time[0];
      break;
    case NAME_MAIN:
      for (int i = 0; i < 26; i++) cmd.values[i] = Value_Along(unit, i);
      break;
    case NAME_PLAIN:
      break;
  }
}

// The value of a taken request as step of a job: switch codes with flag 2,
// a value request with flag 1.
void Place_Held_Value(uint8_t unit, uint8_t j, bool quarter_to_degrees) {
  UnitStatus& st = nrv_work.unit_status[unit];
  BusCommand& cmd = nrv_work.bus_command[unit];
  uint8_t c = st.output_hold[j];
  uint8_t otype = st.output_type[j];
  if (c == OUTPUT_REQUEST_SWITCH_OFF || c == OUTPUT_REQUEST_SWITCH_ON) {
    cmd.values[j] = Is_Inverted_Switch(otype) ? (c == OUTPUT_REQUEST_SWITCH_OFF ? 1 : 0) : c - 1;
    cmd.value_flags[j] = VALUE_FLAG_SWITCH;
  } else if (c == OUTPUT_REQUEST_VALUE) {
    int32_t v = st.output_value[j];
    cmd.values[j] = quarter_to_degrees && Output_In_Whole_Degrees(otype) ? v >> 2 : v;
    cmd.value_flags[j] = VALUE_FLAG_VALUE;
  }
  cmd.values2[j] = Has_No_Second_Value(otype) ? 0 : shared_segment->unit_config[unit].output_time[j];
  st.output_hold[j] = 0;
  placed_now |= uint64_t{1} << j;
  placed_code[j] = c;
}

// An output placed in this pass whose job is now queued: seen through until
// the unit reports it. A switch asks for code - 1, whatever value the request
// record held beside it.
void Owe_Placed(uint8_t unit, uint8_t j) {
  if (!Placed_Now(j)) return;
  const uint8_t code = placed_code[j];
  const bool value = code == OUTPUT_REQUEST_VALUE;
  Owe_Output(unit, j, code, value ? nrv_work.unit_status[unit].output_value[j] : code - 1);
}

// A value for output j, from a request or sent again, into the unit status
// and the bus command as the unit kind places it.
void Take_Value(uint8_t unit, uint8_t j, int32_t value, uint8_t code) {
  nrv_work.unit_status[unit].output_value[j] = value;
  nrv_work.unit_config[unit].output_time[j] = shared_segment->unit_config[unit].output_time[j];
  Place_Output(unit, j, code);
}

// A change of output j that the unit has yet to take, when it is due again.
uint8_t Take_Owed_Output(uint8_t unit, uint8_t j, uint32_t backoff_ms) {
  uint8_t code;
  int32_t asked;
  if (!Output_Resend_Due(unit, j, backoff_ms, &code, &asked)) return 0;
  Take_Value(unit, j, asked, code);
  return code;
}

void Take_Item_Bytes(uint8_t unit) {
  const UnitConfig& cfg = nrv_work.unit_config[unit];
  for (int j = 0; j < Output_Count(unit); j++) {
    nrv_work.bus_command[unit].item_bytes[j] = static_cast<uint8_t>(cfg.output_mode[j] & 0xff);
  }
}

// Job 3 for the name request taken in this pass.
void Queue_Name_Job(uint8_t unit, const TransferKind& kind) {
  if (kind.name_group_1) nrv_work.bus_command[unit].group = 1;
  pending_job[unit] = JOB_SEND_K;
  nrv_work.unit_status[unit].name_transfer = 0;
  Take_Name_Request(unit, 1);
}

void Transfer_Unit(uint8_t unit) {
  UnitStatus& st = nrv_work.unit_status[unit];
  const UnitConfig& cfg = nrv_work.unit_config[unit];
  BusCommand& cmd = nrv_work.bus_command[unit];
  const TransferKind& kind = Kind_Of(cfg.unit_type);
  placed_now = 0;
  if (backoff_flag[unit]) {
    if (now - backoff_stamp[unit] < BACKOFF_MS) {
      // The pause is between output jobs. A name that waited behind one goes
      // now: a unit whose outputs are asked for again and again (a climate
      // unit whose fan does not follow) would never get it.
      if (pending_job[unit] == 0 && Take_Name_Request(unit, 0) == 1) {
        if (kind.single_item_byte)
          cmd.item_bytes[0] = static_cast<uint8_t>(cfg.output_mode[0] & 0xff);
        else
          Take_Item_Bytes(unit);
        Queue_Name_Job(unit, kind);
      }
      return;
    }
    backoff_flag[unit] = 0;
  }
  if (kind.name_first) st.name_transfer = Take_Name_Request(unit, 0);
  uint8_t outputs = Output_Count(unit);
  // A unit without outputs still takes its name request.
  if (outputs == 0 && !kind.name_first) st.name_transfer = Take_Name_Request(unit, 0);
  bool queued_now = false;
  for (uint8_t j = 0; j < outputs; j++) {
    bool keep_threshold = cfg.unit_type == UNIT_TYPE_FAN_CONTROL && st.output_hold[j] == HOLD_UNIT_THRESHOLD;
    if (!keep_threshold) st.output_hold[j] = Take_Output_Request(unit, j, 0);
    if (!keep_threshold && st.output_hold[j] == 0) st.output_hold[j] = Take_Owed_Output(unit, j, BACKOFF_MS);
    st.name_transfer = Take_Name_Request(unit, 0);
    if (st.name_transfer == 1) {
      if (kind.single_item_byte) {
        cmd.item_bytes[0] = static_cast<uint8_t>(cfg.output_mode[0] & 0xff);
        // The request stays until its job 3 is queued below.
        break;
      }
      cmd.item_bytes[j] = static_cast<uint8_t>(cfg.output_mode[j] & 0xff);
    }
    if (keep_threshold || st.output_hold[j] == 0 || !Unit_Ready(unit)) continue;
    Place_Held_Value(unit, j, true);
    if (kind.group == GROUP_BY_3) {
      cmd.group = static_cast<uint8_t>(j / 3 + 1);
    } else if (kind.group == GROUP_BY_13) {
      cmd.group = static_cast<uint8_t>(j / 13 + 1);
      if (j / 13 < GROUP_TRANSFER_FLAGS) {
        group_transfer_flag[unit][j / 13] = 1;
        group_transfer_stamp[unit][j / 13] = now;
      }
    }
    if (pending_job[unit] == 0 || queued_now) {
      backoff_flag[unit] = 1;
      backoff_stamp[unit] = now;
      Take_Output_Request(unit, j, 1);
      Owe_Placed(unit, j);
      pending_job[unit] = JOB_SEND_OUTPUTS;
      queued_now = true;
      if (kind.one_output) {
        st.name_transfer = 0;
        break;
      }
    }
  }
  if (st.name_transfer == 1 && pending_job[unit] != JOB_SEND_OUTPUTS) Queue_Name_Job(unit, kind);
}

void Transfer_Groups(uint8_t unit, uint32_t backoff_ms) {
  UnitStatus& st = nrv_work.unit_status[unit];
  BusCommand& cmd = nrv_work.bus_command[unit];
  placed_now = 0;
  st.name_transfer = Take_Name_Request(unit, 0);
  if (st.name_transfer == 1) Take_Item_Bytes(unit);
  if (st.name_transfer == 1 && pending_job[unit] != JOB_SEND_OUTPUTS) {
    pending_job[unit] = JOB_SEND_K;
    cmd.group = 1;
    st.name_transfer = 0;
    Take_Name_Request(unit, 1);
    return;
  }
  uint8_t outputs = Output_Count(unit);
  bool ready = false;
  for (uint8_t j = 0; j < outputs; j++) {
    st.output_hold[j] = Take_Output_Request(unit, j, 0);
    if (st.output_hold[j] == 0) st.output_hold[j] = Take_Owed_Output(unit, j, backoff_ms);
    if (st.output_hold[j] != 0 && Unit_Ready(unit) && !group_backoff_flag[unit]) {
      Place_Held_Value(unit, j, false);
      ready = true;
    }
    // A last group of fewer than ten outputs is sent as well.
    bool group_end = (j + 1) % GROUP_SIZE == 0 || j + 1 == outputs;
    if (!group_end) continue;
    if (ready && pending_job[unit] == 0) {
      int first = j / GROUP_SIZE * GROUP_SIZE;
      cmd.group = static_cast<uint8_t>(j / GROUP_SIZE + 1);
      pending_job[unit] = JOB_SEND_OUTPUTS;
      for (int i = first; i <= j; i++) {
        Take_Output_Request(unit, static_cast<uint8_t>(i), 1);
        Owe_Placed(unit, static_cast<uint8_t>(i));
      }
      group_backoff_flag[unit] = 1;
      group_backoff_stamp[unit] = now;
      return;
    }
    ready = false;
  }
  if (group_backoff_flag[unit] && now - group_backoff_stamp[unit] >= backoff_ms) group_backoff_flag[unit] = 0;
}

}  // namespace

void Transfer_Set_Requests() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) {
    uint8_t t = nrv_work.unit_config[unit].unit_type;
    if (Is_Module_Kind(t)) {
      Transfer_Module_Requests(unit);
    } else if (Is_Strip_Kind(t)) {
      Transfer_Strip_Requests(unit);
    } else {
      Transfer_Unit(unit);
    }
  }
}

void Transfer_Module_Requests(uint8_t unit) { Transfer_Groups(unit, MODULE_BACKOFF_MS); }

void Transfer_Strip_Requests(uint8_t unit) { Transfer_Groups(unit, STRIP_BACKOFF_MS); }

uint8_t Take_Name_Request(uint8_t unit, uint8_t mode) {
  SetRequest* slots = shared_segment->set_requests[unit];
  if (mode == 1) {
    for (int k = 0; k < CLIENT_SLOT_COUNT; k++) Shm_Put_Byte(&slots[k].name_request, 0);
    Name_Job_Queued(unit);
    return 0;
  }
  UnitStatus& st = nrv_work.unit_status[unit];
  BusCommand& cmd = nrv_work.bus_command[unit];
  for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
    uint8_t request = Shm_Get_Byte(&slots[k].name_request);
    if (request == 0) continue;
    if (Shm_Take_Byte(&slots[k].name_changed) == 1) {
      Copy_Unit_Name(st.name, slots[k].name);
      Copy_Name(cmd.name, st.name);
      st.name_locked = 1;
      Owe_Name(unit, st.name);
    } else {
      Copy_Name(cmd.name, st.name);
      Owe_Settings(unit);
    }
    Place_Name_Values(unit);
    return request;
  }
  // A job 3 the unit has yet to take goes again when it is due.
  const char* owed_name;
  if (!Name_Resend_Due(unit, Transfer_Backoff(nrv_work.unit_config[unit].unit_type), &owed_name)) return 0;
  if (owed_name) {
    Copy_Unit_Name(st.name, owed_name);
    st.name_locked = 1;
  }
  Copy_Name(cmd.name, st.name);
  Place_Name_Values(unit);
  return 1;
}

uint8_t Take_Output_Request(uint8_t unit, uint8_t output, uint8_t mode) {
  if (output >= UNIT_OUTPUTS) return 0;
  SetRequest* slots = shared_segment->set_requests[unit];
  if (mode == 1) {
    for (int k = 0; k < CLIENT_SLOT_COUNT; k++) Shm_Put_Byte(&slots[k].output_request[output], 0);
    return 0;
  }
  for (int k = 0; k < CLIENT_SLOT_COUNT; k++) {
    uint8_t code = Shm_Get_Byte(&slots[k].output_request[output]);
    if (code == 0) continue;
    Output_Requested(unit, output);
    Take_Value(unit, output, slots[k].values[output], code);
    return code;
  }
  return 0;
}

void Clear_Group_Transfer_Flags() {
  std::memset(group_transfer_flag, 0, sizeof group_transfer_flag);
  std::memset(group_transfer_stamp, 0, sizeof group_transfer_stamp);
}

void Reset_Set_Transfer() {
  Clear_Group_Transfer_Flags();
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) Forget_Sent_Changes(unit);
  std::memset(backoff_flag, 0, sizeof backoff_flag);
  std::memset(backoff_stamp, 0, sizeof backoff_stamp);
  std::memset(group_backoff_flag, 0, sizeof group_backoff_flag);
  std::memset(group_backoff_stamp, 0, sizeof group_backoff_stamp);
  transfer_start_flag = 1;
  transfer_start_stamp = 0;
}
