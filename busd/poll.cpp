#include "busd/poll.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "busd/bus_line.h"
#include "busd/dispatch.h"
#include "busd/frame.h"
#include "busd/qel.h"
#include "busd/vam_tables.h"
#include "busd/unit_fields.h"
#include "busd/wl_config.h"
#include "common/shm.h"
#include "common/shm_field.h"

namespace {

bool Type_In(uint8_t type, std::initializer_list<uint8_t> types) {
  for (uint8_t t : types)
    if (t == type) return true;
  return false;
}

// Every type that is a bus of modules behind one line.
bool Is_Module_Bus_Type(uint8_t type) { return Type_In(type, {8, 9, 10, 12, 13, 17, 18, 19, 20, 22, 23}); }

bool Is_Main_Unit_Type(uint8_t type) { return Type_In(type, {10, 17, 23}); }

// Takes a changed flag that the daemon raised, in place: only a flag that
// holds 1 is cleared, so a flag raised after our look stays for the next step.
bool Take_Limit_Flag(uint8_t* flag) {
  uint8_t expected = 1;
  return __atomic_compare_exchange_n(flag, &expected, 0, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

// Reports a module's answers left before a "B" are of the limits it held
// until then: the daemon must not take them for an answer to it.
void Drop_Limit_Reports(int l, int first, int count) {
  for (int s = first; s < first + count; s++) Shm_Take_Byte(&shared_segment->limit_reports[l].changed[s]);
}

// "B" to module m; its answer, or its silence, is looked for. A type-8
// "B" carries no limits: nothing to see through.
void Send_Limits(int l, int m) {
  bus_work.bus_command[l].group = static_cast<uint8_t>(m + 1);
  if (bus_work.bus_status[l].unit_type != UNIT_TYPE_QEL_4) Unitbus[l].limits_module = static_cast<uint8_t>(m + 1);
  Bus_Send_Typed(l, 'B');
}

// A type code of 1 marks a slot as missing.
void Mark_Values_Missing(BusStatus& s, int from, int count) {
  for (int i = from; i < from + count; i++) {
    s.value[i] = 0;
    s.sensor_type[i] = 1;
  }
}

void Mark_Outputs_Missing(BusStatus& s, int from, int count) {
  for (int i = from; i < from + count; i++) {
    s.output_value[i] = 0;
    s.output_type[i] = 1;
  }
}

}  // namespace

void Bus_Poll_Unit(int l) {
  BusLine& b = Unitbus[l];
  uint32_t t = ms_counter;
  if (poll_interval[l] < POLL_INTERVAL_MIN) poll_interval[l] = POLL_INTERVAL_MIN;
  if (t - b.command_time > COMMAND_LOST_MS) {
    // Only for this tick: the shared command byte stays as the daemon left it.
    bus_work.bus_status[l].handshake_status = BUS_STATUS_LOST;
    b.identified = 0;
    bus_work.bus_command[l].handshake_command = BUS_CMD_FETCH;
  }
  if (t - b.request_time > static_cast<uint32_t>(poll_interval[l])) {
    b.request_time = t;
    b.timed_out = 1;
  }
  if (b.awaiting_answer == 0) {
    Bus_Send_Step(l);
    b.prev_command = bus_work.bus_command[l].handshake_command;
  } else if (b.timed_out == 1) {
    Bus_Timeout_Step(l);
  } else if (b.answer_complete == 1) {
    Bus_Evaluate_Answer(l);
  } else {
    Bus_Receive(l);
  }
}

// Handshake command 2 on an identified standard line: controller requests
// first, then the cyclic letter.
static void Send_Fetch(int l) {
  BusLine& b = Unitbus[l];
  uint8_t type = bus_work.bus_status[l].unit_type;
  if (b.identified == 0) {
    Bus_Send_Cyclic(l, 'L');
    return;
  }
  if (b.next_letter == 'I') {
    Bus_Send_Typed(l, 'I');
    return;
  }
  if (type == UNIT_TYPE_VAM) {
    // The request word is only a controller's; another type must not stall on a stale one.
    Vam_Raise_Owed_Writes(l);
    uint32_t flags = Shm_Get_Word(&shared_segment->vam_request[l].flags);
    if (flags & (VAM_REQ_LED_ON | VAM_REQ_LED_OFF)) {
      Bus_Send_Typed(l, 'S');
      return;
    }
    if (flags & VAM_REQ_U) {
      Bus_Send_Typed(l, 'U');
      return;
    }
    if (flags != 0) {
      Bus_Send_Typed(l, 'W');
      return;
    }
    if (b.next_letter == 'A') {
      Bus_Send_Typed(l, 'A');
      return;
    }
  }
  Bus_Send_Cyclic(l, b.next_letter);
}

void Bus_Send_Step(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  uint8_t c = bus_work.bus_command[l].handshake_command;
  Qel_Finish_Cycle(l);
  if (c == BUS_CMD_IDLE) {
    s.handshake_status = BUS_STATUS_IDLE;
    b.last_command = BUS_CMD_IDLE;
    Unit_Reset_Hook(l);
    return;
  }
  if (c == b.last_command && s.handshake_status != BUS_STATUS_LOST && b.identified == 1) return;
  b.command_time = ms_counter;
  uint8_t configured = Unit_Config_Byte(bus_work.unit_config[l], UNIT_CONFIG_UNIT_TYPE);
  if (Type_In(configured, {8, 9, 10, 17, 18, 23}) || Type_In(s.unit_type, {12, 13, 19, 20, 22}) ||
      b.QEL_Connect == 1) {
    Bus_Module_Poll(l);
    return;
  }
  switch (c) {
    case BUS_CMD_SEND_R: Bus_Send_Cyclic(l, 'R'); break;
    case BUS_CMD_QUERY: Bus_Send_Cyclic(l, 'Q'); break;
    case BUS_CMD_SEND_K: Bus_Send_Typed(l, 'K'); break;
    case BUS_CMD_SEND_OUTPUTS:
      if (s.unit_type == UNIT_TYPE_COOLING) {
        if (c != b.prev_command) {
          b.cool_device = 0;
          Bus_Send_Typed(l, 'I');
        } else {
          Bus_Send_Typed(l, b.next_letter == 'I' ? 'I' : 'O');
        }
      } else {
        Bus_Send_Typed(l, 'O');
      }
      break;
    case BUS_CMD_SEND_S: Bus_Send_Typed(l, 'S'); break;
    case BUS_CMD_FETCH: Send_Fetch(l); break;
    default: break;
  }
}

void Bus_Module_Poll(int l) {
  BusLine& b = Unitbus[l];
  if (b.awaiting_answer != 0) return;
  BusStatus& s = bus_work.bus_status[l];
  BusCommand& cmd = bus_work.bus_command[l];
  LimitSync& seen = bus_work.limit_requests[l];
  LimitSync& shared = shared_segment->limit_requests[l];
  uint8_t type = s.unit_type;
  // Limit changes first; the "B" builder reads the limits after their flags were taken.
  if (Type_In(type, {18, 19, 20})) {
    for (int m = 0; m < 4; m++) {
      bool asked = false;
      for (int k = 0; k < 10; k++) asked |= Shm_Get_Byte(&shared.changed[10 * m + k]) == 1;
      if (!asked) continue;
      // The module's reports dropped before its flags are taken: a daemon
      // that sees a flag taken finds only reports that came after the "B".
      Drop_Limit_Reports(l, 10 * m, 10);
      for (int k = 0; k < 10; k++) Take_Limit_Flag(&shared.changed[10 * m + k]);
      Send_Limits(l, m);
      return;
    }
  } else {
    for (int m = 0; m < 4; m++) {
      if (seen.changed[m] != 1) continue;
      seen.changed[m] = 0;
      Drop_Limit_Reports(l, m, 1);
      Take_Limit_Flag(&shared.changed[m]);
      Send_Limits(l, m);
      return;
    }
  }
  uint8_t c = cmd.handshake_command;
  switch (c) {
    case BUS_CMD_SEND_K:
    case BUS_CMD_SEND_OUTPUTS:
      if (b.j_sent == 0) {
        b.j_sent = 1;
        Bus_Send_Typed(l, 'J');
        b.k_after_j = c == BUS_CMD_SEND_K ? 1 : 0;
      }
      break;
    case BUS_CMD_SEND_S:
      s.handshake_status = BUS_STATUS_S_DONE;
      b.last_command = BUS_CMD_SEND_S;
      break;
    case BUS_CMD_FETCH:
    case BUS_CMD_QUERY:
      if (Type_In(type, {8, 9, 10, 12, 13, 17, 22, 23})) {
        Bus_Send_Cyclic(l, 'I');
      } else if (b.next_letter == 'I' || b.next_letter == 'A') {
        Bus_Send_Cyclic(l, b.next_letter);
      } else {
        b.next_letter = 'I';
      }
      b.j_sent = 0;
      break;
    default: break;
  }
}

void Bus_Timeout_Step(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  int m = b.module & 3;
  if (Line_Debug(l, DBG_TIMEOUT) && (Unit_Config_Byte(bus_work.unit_config[l], UNIT_CONFIG_MODULE_MASK) >> m & 1)) {
    Print_Timestamp();
    printf(": Timeout Unit %d / Modul %d / %d.Versuch \r\n", l + 1, m + 1, 11 - b.tries[m]);
  }
  if (Line_Debug(l, DBG_TRIES)) {
    printf("Timeout Unit %d: Versuche ---> ", l + 1);
    for (int i = 0; i < 4; i++) printf("%d ", b.tries[i]);
    printf("\n");
  }
  if (b.limits_module != 0) {
    // Unanswered is not refused: the module's limits are looked at once it answers again.
    b.limits_owed = static_cast<uint8_t>(b.limits_owed | 1u << (b.limits_module - 1));
    b.limits_module = 0;
  } else if (b.limits_owed >> m & 1) {
    b.limits_silent = static_cast<uint8_t>(b.limits_silent | 1u << m);
  }
  if (b.tries[m] > 0) b.tries[m]--;
  if (b.tries[m] == 0) {
    b.identified = 0;
    // Main units number their modules from bit 1 in the mask.
    int bit = Is_Main_Unit_Type(s.unit_type) ? m + 1 : m;
    s.module_mask = static_cast<uint8_t>(s.module_mask & ~(1u << bit));
    if (b.QEL_Connect == 0) {
      Bus_Unit_Reset(l);
    } else {
      Bus_Module_Invalidate(l, m);
      bool all_used = (b.tries[0] | b.tries[1] | b.tries[2] | b.tries[3]) == 0;
      if (Is_Main_Unit_Type(s.unit_type) || all_used) Bus_Unit_Reset(l);
    }
  }
  if ((b.QEL_Connect == 1 && m != 0) || b.tries[m] == 0) {
    if (m == 3) {
      b.module = 0;
      if (Is_Module_Bus_Type(s.unit_type)) b.module_wrapped = 1;
    } else {
      b.module = static_cast<uint8_t>(m + 1);
    }
  }
  b.awaiting_answer = 0;
}

void Bus_Unit_Reset(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  UnitValues& v = bus_work.unit_values[l];
  s.unit_type = 0;
  s.version = 0;
  memset(s.name, ' ', 10);
  s.name[10] = '\0';
  s.serial = 0;
  s.unit_state = 0;
  s.value_count = 0;
  s.output_count = 0;
  s.received_parts = 0;
  s.module_mask = 0;
  memset(s.sensor_type, 0, sizeof s.sensor_type);
  memset(s.value, 0, sizeof s.value);
  memset(s.output_type, 0, sizeof s.output_type);
  memset(s.output_value, 0, sizeof s.output_value);
  memset(s.output_value2, 0, sizeof s.output_value2);
  // All 32: a unit that comes back as another wireless type keeps no stale sensor.
  memset(v.slot_id, 0, sizeof v.slot_id);
  memset(v.slot_value, 0, sizeof v.slot_value);
  b.QEL_Connect = 1;
  b.WEM_Connect = 1;
  b.cool_device = 0;
  b.cool_devices = 0;
  b.cool_new_count = 0;
  b.prev_command = 0;
  s.handshake_status = BUS_STATUS_LOST;
  b.last_command = bus_work.bus_command[l].handshake_command;
}

void Bus_Module_Invalidate(int l, int m) {
  BusStatus& s = bus_work.bus_status[l];
  uint8_t type = s.unit_type;
  if (m < 0 || m > 3) return;
  if (Type_In(type, {8, 9, 12, 13, 22})) {
    int k = type == 8 ? 3 : 10;
    Mark_Values_Missing(s, 3 * m, 3);
    Mark_Outputs_Missing(s, k * m, k);
  } else if (Type_In(type, {18, 19, 20})) {
    Mark_Values_Missing(s, 10 * m, 10);
    Mark_Outputs_Missing(s, 10 * m, 10);
  } else if (Is_Main_Unit_Type(type)) {
    Mark_Values_Missing(s, 0, 12);
    Mark_Outputs_Missing(s, 0, 40);
  }
}
