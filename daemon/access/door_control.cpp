/*
 * Each call runs the card-user check first, but only with option access_vud set and a card key
 * waiting. Then, for each unit of the access type, Gather_Inputs turns the unit's sensors and
 * outputs into one DoorInputs per door, and Apply_Eight_Eyes may rewrite their code states. A
 * DoorRun per door then steps the lock machine, then the door machine, then sends the lock
 * commands and writes the door message. Machine states in door_machines and lock modes in
 * door_lock_mode carry over between runs, while requests are peeked from the web, daemon and SNMP
 * set requests and cleared once taken.
 */
#include "daemon/access/door_control.h"

#include <cstring>

#include "common/client_slot.h"
#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/unit_counts.h"
#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/access_doors.h"
#include "daemon/access/access_logs.h"
#include "daemon/access/eight_eyes.h"
#include "daemon/base/shared_copy.h"

#include <initializer_list>
#include "daemon/base/time_base.h"
#include "daemon/units/schedule_gates.h"
#include "daemon/units/panel_requests.h"

DoorMachines door_machines[UNIT_COUNT][2];
// Every door starts in mode 2. A door unlocked for good stores 3 here, so LOCK_START brings it
// back unlocked after its machines restart.
uint8_t door_lock_mode[UNIT_COUNT][2] = {{2, 2}, {2, 2}, {2, 2}, {2, 2}};

namespace {

// Marks an input, kind or slot that was not found in this run.
constexpr uint8_t NONE = 255;
constexpr uint8_t ACCESS_DENIED_MESSAGE = 19;
constexpr uint8_t ACCESS_NORMAL = 4;
constexpr uint8_t KIND_LOCK_12 = 12;
constexpr uint8_t SNMP_DOOR_REQUESTS = 160;  // byte offset in client slot 4's record
constexpr uint8_t LOCK_OPEN_TIME_MAX_12 = 30;
constexpr int32_t OPEN_TIME_DEFAULT = 10;

// What one run gathered for a door.
struct DoorInputs {
  // Stays NONE when the door has no contact, and lock_closed stays NONE when it has no lock
  // feedback; the door machine treats such a door as missing sensors.
  uint8_t door_closed = NONE;
  uint8_t lock_closed = NONE;
  uint8_t open_button = 0;
  // 0 means none, 1 means the door's own reader granted, 2 means the other door's reader granted,
  // and 3 means its own reader denied.
  uint8_t code_state = 0;
  // The door's first lock output and its kind. A second lock output goes to lock_slot2, and any
  // further one replaces it.
  uint8_t lock_kind = NONE;
  uint8_t lock_slot = NONE;
  uint8_t lock_slot2 = NONE;
};

// A request byte seen at the start of the run; cleared only while it still
// holds that value, so a request written meanwhile waits for the next run.
struct Request {
  uint8_t* field = nullptr;
  uint8_t value = 0;
  bool Is(uint8_t code) const { return value == code; }
  void Clear() {
    if (field) Shm_Swap_Byte_If(field, value, 0);
    value = 0;
  }
};

// A null field peeks as 0, which none of the request checks here match, and Clear then only resets
// the copy.
Request Peek(uint8_t* field) { return {field, field ? Shm_Get_Byte(field) : uint8_t{0}}; }

// Only these output kinds are taken as a door lock, for lock_slot, lock_slot2 and the unlock
// states.
bool Is_Lock_Kind(uint8_t kind) {
  return kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 12 || kind == 13;
}

// Reasons 14 to 18 (button, code, SNMP, web, schedule) make the door machine report and unlock;
// LOCKED and UNLOCKED do not.
bool Is_Reason_Shown(uint8_t reason) { return reason >= LOCK_REASON_BUTTON && reason <= LOCK_REASON_SCHEDULE; }

// Sensor slots 0 to 2 and door 1's reader belong to door 0; every other slot belongs to door 1.
uint8_t Door_Of_Slot(int slot) { return slot <= 2 || slot == ACCESS_READER_DOOR_1 ? 0 : 1; }

// Door contact and lock feedback: 0 once one sensor is open, else 1 when one
// is closed.
void Take_Contact(uint8_t* input, uint8_t state) {
  // Several contacts can be read in any order. States 4 then 5 give 0, and 5 then 4 also stay 0,
  // because a 0 is never raised back to 1 within a run.
  if (state == 5) *input = 0;
  else if (state == 4 && *input != 0) *input = 1;
}

void Gather_Inputs(uint8_t u, DoorInputs (&in)[2]) {
  UnitStatus& st = nrv_work.unit_status[u];
  const UnitConfig& cfg = nrv_work.unit_config[u];
  const int count = Sensor_Count(st);
  for (int i = 0; i < count; i++) {
    const uint8_t d = Door_Of_Slot(i);
    const uint8_t type = cfg.sensor_type[i];
    const uint8_t state = st.sensor_state[i];
    uint8_t& access_message = st.message_status[2 * d + 1];
    switch (type) {
      case SENSOR_TYPE_CODE_READER: {
        // A reader slot resets an access message of 1 to normal; the default branch below also
        // resets a 2.
        if (access_message == 1) access_message = ACCESS_NORMAL;
        if (i == ACCESS_READER_DOOR_1 || i == ACCESS_READER_DOOR_2) {
          if (state == READER_GRANTED) in[d].code_state = 1;
          const uint8_t other = 1 - d;
          // The other door's reader being granted marks it 2 unless it is already 1; that door's
          // own reader slot, when it comes later in the loop, still raises it to 1.
          if (st.sensor_state[ACCESS_READER_DOOR_1 + other] == READER_GRANTED && in[other].code_state != 1) {
            in[other].code_state = 2;
          }
          // A denial sets 3 only while the schedule lets this door's access message through;
          // otherwise the code state is left as it is.
          if (state == READER_DENIED && Schedule_Allows_Message(u, static_cast<uint8_t>(2 * d + 1))) {
            in[d].code_state = 3;
          }
        }
        break;
      }
      case 4: Take_Contact(&in[d].door_closed, state); break;
      case 15: Take_Contact(&in[d].lock_closed, state); break;
      case 13: case 14: case 16:
        if (state == 4) in[d].open_button = 1;
        break;
      default:
        if (access_message == 1 || access_message == 2) access_message = ACCESS_NORMAL;
        break;
    }
  }
  const int outputs = Output_Count(st);
  bool kinds_differ[2] = {false, false};
  for (int j = 0; j < outputs; j++) {
    const uint8_t kind = st.output_type[j];
    if (!Is_Lock_Kind(kind)) continue;
    // Output slots 0 to 2 serve door 0, and the rest serve door 1.
    DoorInputs& door = in[j < 3 ? 0 : 1];
    if (door.lock_slot == NONE) {
      door.lock_slot = static_cast<uint8_t>(j);
      door.lock_kind = kind;
    } else {
      door.lock_slot2 = static_cast<uint8_t>(j);
      if (kind != door.lock_kind) kinds_differ[j < 3 ? 0 : 1] = true;
    }
  }
  // Two lock kinds at one door: no defined lock, so its machines stay at start.
  for (int d = 0; d < 2; d++) {
    // The four given values keep the sensor fields, while lock_kind, lock_slot and lock_slot2 fall
    // back to NONE from their member initializers.
    if (kinds_differ[d]) in[d] = {in[d].door_closed, in[d].lock_closed, in[d].open_button, in[d].code_state};
  }
}

// With access_eight_eyes, a complete pair opens both doors as code state 1; otherwise every grant
// is dropped while a denial (3) stays for the lock machine. With eight_eyes_se, grants are dropped
// too, because Eight_Eyes_Se_Check requests the door openings itself.
void Apply_Eight_Eyes(uint8_t u, DoorInputs (&in)[2]) {
  const SystemState& options = nrv_work.system_state;
  if (options.access_eight_eyes) {
    if (Eight_Eyes_Check(u, in[0].code_state, in[1].code_state)) {
      in[0].code_state = in[1].code_state = 1;
    } else {
      for (DoorInputs& door : in) {
        if (door.code_state != 3) door.code_state = 0;
      }
    }
  } else if (options.eight_eyes_se) {
    for (DoorInputs& door : in) {
      if (door.code_state != 3) door.code_state = 0;
    }
    Eight_Eyes_Se_Check();
  }
}

// One door of one unit through both machines.
class DoorRun {
 public:
  // Web requests come from the CGI slot and code requests from the daemon slot, each indexed by
  // door. SNMP requests sit at offset 160 of the SNMP record, indexed by lock output, so a door
  // without a lock slot never sees one.
  DoorRun(uint8_t u, uint8_t d, const DoorInputs& in)
      : u_(u), d_(d), in_(in), m_(door_machines[u][d]), st_(nrv_work.unit_status[u]), cfg_(nrv_work.unit_config[u]) {
    web_ = Peek(&Door_Set_Request(u, SLOT_CGI).door_request[d]);
    code_ = Peek(&Door_Set_Request(u, SLOT_DAEMON).door_request[d]);
    if (in.lock_slot != NONE) {
      snmp_ = Peek(reinterpret_cast<uint8_t*>(&Door_Set_Request(u, SLOT_SNMP)) + SNMP_DOOR_REQUESTS + in.lock_slot);
    }
  }

  // The order is needed: the door machine reads the lock_reason set in this run, Send_Commands
  // acts on the flags the door machine raised, and Door_Message uses its message code and value.
  void Run() {
    // A door that lost its contact or lock sensor starts over.
    if (in_.lock_slot == NONE || in_.door_closed == NONE) m_.lock_state = m_.door_state = 0;
    Lock_Machine();
    Door_Machine();
    Send_Commands();
    Door_Message();
  }

 private:
  uint8_t& Access_Message() { return st_.message_status[2 * d_ + 1]; }

  // Shows the mode both in the door's status and in the flag of its lock output, when there is
  // one.
  void Set_Lock_Mode(uint8_t mode) {
    st_.door_state[d_] = mode;
    if (in_.lock_slot != NONE) st_.output_flag[in_.lock_slot] = mode;
  }

  void Flag_Event() {
    st_.message_force[2 * d_ + 1] = 1;
    Mark_Door_Event_Bytes(u_, d_);
  }

  // lock_stamp starts the open time that LOCK_OPEN measures against Open_Time_Ms.
  void Open(uint8_t reason) {
    m_.lock_state = LOCK_OPEN;
    m_.lock_reason = reason;
    m_.lock_stamp = now;
    Flag_Event();
  }

  // Writes mode 3 to door_lock_mode as well, so the unlock survives a restart of the machines.
  void Unlock_For_Good(uint8_t reason) {
    m_.lock_state = LOCK_UNLOCKED;
    m_.lock_reason = reason;
    Set_Lock_Mode(3);
    door_lock_mode[u_][d_] = 3;
    Flag_Event();
  }

  // A web request 3, else an SNMP request 3, unlocks for good; else an
  // unlocking schedule unlocks (reported only from the locked state).
  void Take_Unlock_Requests(bool report_schedule) {
    if (web_.Is(3)) {
      web_.Clear();
      Unlock_For_Good(LOCK_REASON_WEB);
    } else if (snmp_.Is(3)) {
      snmp_.Clear();
      Unlock_For_Good(LOCK_REASON_SNMP);
    } else if (Schedule_Allows_Door_B(u_, d_) == 0) {
      m_.lock_state = LOCK_UNLOCKED;
      m_.lock_reason = LOCK_REASON_SCHEDULE;
      if (report_schedule) Flag_Event();
    }
  }

  // Codes and the open button open only when the lock output's switch is 1 and schedule A allows
  // the door.
  bool Code_May_Open() const {
    return in_.lock_slot != NONE && cfg_.output_switch[in_.lock_slot] == 1 && Schedule_Allows_Door_A(u_, d_);
  }

  // The open time of the lock output; 0 is stored back as 10 s and a second
  // lock output follows the first one's time.
  uint32_t Open_Time_Ms() {
    int32_t& time = cfg_.output_time[in_.lock_slot];
    bool changed = false;
    if (time == 0) {
      time = OPEN_TIME_DEFAULT;
      changed = true;
    }
    if (in_.lock_slot2 != NONE && cfg_.output_time[in_.lock_slot2] != time) {
      cfg_.output_time[in_.lock_slot2] = time;
      changed = true;
    }
    if (changed) {
      cfg_.changed = 1;
      Save_Changed = 1;
    }
    // For example, a stored 0 becomes 10 and gives 10000 ms, and a kind 12 lock set to 45 gives
    // 30000 ms. A negative time gives 0, so the lock goes back on the next LOCK_OPEN run.
    int32_t seconds = time < 0 ? 0 : time;
    if (in_.lock_kind == KIND_LOCK_12 && seconds > LOCK_OPEN_TIME_MAX_12) seconds = LOCK_OPEN_TIME_MAX_12;
    return static_cast<uint32_t>(seconds) * 1000u;
  }

  void Lock_Machine() {
    const uint8_t kind = in_.lock_kind;
    switch (m_.lock_state) {
      case LOCK_START:
        // Waits here while the door lacks its contact or its lock output.
        if (in_.lock_slot == NONE || in_.door_closed == NONE) break;
        // The stored mode is shown even when the door ends up unlocked; mode 2 locks only while
        // schedule B returns 1.
        Set_Lock_Mode(door_lock_mode[u_][d_]);
        if (door_lock_mode[u_][d_] == 2 && Schedule_Allows_Door_B(u_, d_) == 1) {
          m_.lock_state = LOCK_LOCKED;
          m_.lock_reason = LOCK_REASON_LOCKED;
        } else {
          m_.lock_state = LOCK_UNLOCKED;
          m_.lock_reason = LOCK_REASON_UNLOCKED;
        }
        break;
      case LOCK_LOCKED:
        // Kind 12 never reaches Take_Unlock_Requests, so a request 3 opens it only for the open
        // time.
        if (web_.Is(4) || (web_.Is(3) && kind == KIND_LOCK_12)) {
          web_.Clear();
          Open(LOCK_REASON_WEB);
          st_.door_state[d_] = 2;
        }
        if (snmp_.Is(4) || (snmp_.Is(3) && kind == KIND_LOCK_12)) {
          snmp_.Clear();
          Open(LOCK_REASON_SNMP);
          st_.output_flag[in_.lock_slot] = 2;
        }
        // Both grant states open the door, as does a code request 4. Several sources in one run
        // each call Open, so the last reason set wins.
        if (in_.code_state == 1 || in_.code_state == 2 || code_.Is(4)) {
          code_.Clear();
          if (Code_May_Open()) {
            Open(LOCK_REASON_CODE);
            door_open_beep = 1;
          } else {
            deny_ = true;
          }
        }
        if (in_.code_state == 3) deny_ = true;
        // deny_ only takes effect in DOOR_LOCKED of the door machine.
        if (in_.open_button) {
          if (Code_May_Open()) Open(LOCK_REASON_BUTTON);
          else deny_ = true;
        }
        if (kind == KIND_LOCK_12) break;
        Take_Unlock_Requests(true);
        break;
      case LOCK_UNLOCKED: {
        bool relock = false;
        // Relocking needs schedule B to return 1; until then a request 2 stays pending. Without
        // such a request, only a schedule unlock relocks on its own, and an unlock for good waits
        // for request 2.
        if (Schedule_Allows_Door_B(u_, d_) == 1) {
          if (web_.Is(2)) {
            web_.Clear();
            relock = true;
          } else if (snmp_.Is(2)) {
            snmp_.Clear();
            relock = true;
          } else {
            relock = m_.lock_reason == LOCK_REASON_SCHEDULE;
          }
        }
        if (relock) {
          m_.lock_state = LOCK_LOCKED;
          m_.lock_reason = LOCK_REASON_LOCKED;
          Set_Lock_Mode(2);
          door_lock_mode[u_][d_] = 2;
        }
        // A timed open from the unlocked state shows mode 2, and when the open time ends the
        // machine goes to LOCK_LOCKED.
        if (web_.Is(4)) {
          web_.Clear();
          Open(LOCK_REASON_WEB);
          Set_Lock_Mode(2);
        } else if (snmp_.Is(4)) {
          snmp_.Clear();
          Open(LOCK_REASON_SNMP);
          Set_Lock_Mode(2);
        }
        break;
      }
      case LOCK_OPEN: {
        // This is computed on every run in this state, so a config time of 0 is corrected while
        // the door is open.
        const uint32_t open_ms = Open_Time_Ms();
        if (now - m_.lock_stamp >= open_ms) {
          // Kind 12 passes through LOCK_RELEASE for one run, which clears reason_reported before
          // it locks.
          if (kind == KIND_LOCK_12) {
            m_.lock_state = LOCK_RELEASE;
            m_.lock_stamp = now;
          } else {
            m_.lock_state = LOCK_LOCKED;
          }
          m_.lock_reason = LOCK_REASON_LOCKED;
          // Mode 3 stays shown; any other mode shows 2.
          if (st_.door_state[d_] != 3) st_.door_state[d_] = 2;
        }
        if (kind == KIND_LOCK_12) break;
        // Nothing is reported here, so a schedule unlock that cuts the open time short raises no
        // event.
        Take_Unlock_Requests(false);
        break;
      }
      case LOCK_RELEASE:
        m_.lock_state = LOCK_LOCKED;
        m_.reason_reported = 0;
        break;
      default:
        // Any unknown state restarts the machine.
        m_.lock_state = LOCK_START;
        break;
    }
  }

  // Message value 1, message code 1 and access message 1 show a door that lacks its contact or
  // lock.
  void No_Sensors() {
    m_.door_state = DOOR_NO_SENSORS;
    m_.message_value = 1;
    m_.message_code = 1;
    Access_Message() = 1;
  }

  // Only the current state's case runs, and within a case later assignments win. lock_closed
  // counts NONE as not closed, so without lock feedback a bolt never counts as engaged.
  void Door_Machine() {
    const uint8_t kind = in_.lock_kind;
    const bool closed = in_.door_closed == 1;
    const bool lock_closed = in_.lock_closed == 1;
    const uint8_t reason = m_.lock_reason;
    switch (m_.door_state) {
      case DOOR_START:
        if (in_.door_closed == NONE || in_.lock_slot == NONE) No_Sensors();
        else m_.door_state = DOOR_OPEN;
        // Lets a kind 10 lock get one lock command per open period.
        m_.kind10_sent = 0;
        break;
      case DOOR_NO_SENSORS:
        if (in_.door_closed == NONE || kind == NONE) {
          Access_Message() = 1;
        } else {
          m_.door_state = closed ? DOOR_CLOSED : DOOR_OPEN;
          m_.message_value = closed ? 12 : 11;
          Access_Message() = ACCESS_NORMAL;
        }
        break;
      case DOOR_OPEN:
        // A kind 10 lock is sent its lock command while the door is still open, once the open
        // reason has been reported.
        if (kind == 10 && !m_.kind10_sent && m_.reason_reported == 1) {
          lock_ = true;
          m_.kind10_sent = 1;
        }
        m_.message_code = 11;
        if (closed) {
          m_.door_state = DOOR_CLOSED;
          m_.stamp1 = m_.stamp2 = now;
          m_.message_value = 12;
          m_.kind10_sent = 0;
        } else {
          m_.message_value = 11;
        }
        if (in_.lock_slot == NONE) m_.door_state = DOOR_START;
        // The reason is reported once per opening; reason_reported clears again only in
        // DOOR_CLOSED and LOCK_RELEASE. It overrides a close seen earlier in this run.
        if (Is_Reason_Shown(reason) && m_.reason_reported == 0) {
          m_.reason_reported = 1;
          m_.door_state = DOOR_UNLOCK_OPEN;
          Access_Message() = reason;
        }
        break;
      case DOOR_CLOSED:
        m_.reason_reported = 0;
        if (in_.door_closed == 0) {
          m_.door_state = DOOR_OPEN;
        } else if (reason == LOCK_REASON_LOCKED) {
          // With kind 4, entering DOOR_CLOSED sets both stamps. With the bolt feedback steadily
          // closed, the request follows 3 s after stamp 2. With the bolt open on each run, stamp 2
          // stays fresh while stamp 1 ages, so after 30 s the door goes to DOOR_LOCK_FAULT.
          const bool feedback = kind == 4 || kind == 5 || kind == 13;
          const bool bolt_open = feedback && in_.lock_closed == 0;
          if (bolt_open) m_.stamp2 = now;
          // A bolt that never engages keeps stamp 2 fresh: its 30 s fault
          // must not wait for the 2 s of a steady feedback.
          if (now - m_.stamp2 > 2000 || bolt_open) {
            if (feedback && lock_closed && now - m_.stamp2 > 3000) m_.door_state = DOOR_LOCK_REQUEST;
            if (kind == 6) m_.door_state = DOOR_LOCK_REQUEST;
            if (now - m_.stamp1 > 30000) {
              m_.door_state = DOOR_LOCK_FAULT;
              m_.message_code = 5;
            }
            // This comes after the 30 s check, so kind 10, and kind 12 with its feedback closed,
            // go to DOOR_LOCK_REQUEST even then, while message_code keeps 5.
            if (kind == 10) m_.door_state = DOOR_LOCK_REQUEST;
            if (kind == KIND_LOCK_12 && lock_closed) {
              m_.door_state = DOOR_LOCK_REQUEST;
              m_.stamp1 = now;
            }
          }
        } else {
          // While the lock machine is not locked, both timers restart, so the waits count from the
          // moment it locks.
          m_.stamp1 = m_.stamp2 = now;
        }
        if (in_.lock_slot == NONE) m_.door_state = DOOR_START;
        break;
      case DOOR_LOCKING:
        // stamp1 was set on leaving DOOR_LOCK_REQUEST. The 30 s fault check comes last and wins.
        if (lock_closed) {
          m_.door_state = DOOR_LOCKED;
          m_.message_code = 13;
        } else if (in_.door_closed == 0) {
          m_.door_state = DOOR_OPEN;
        }
        if (now - m_.stamp1 > 30000) {
          m_.door_state = DOOR_LOCK_FAULT;
          m_.message_code = 5;
        }
        break;
      case DOOR_LOCK_CONFIRM: {
        if (in_.lock_closed == 0) {
          m_.door_state = DOOR_CLOSED;
          m_.message_value = 12;
          m_.stamp1 = m_.stamp2 = now;
        }
        // The bus state reads 0 without a lock slot. States 8 and 6 confirm the lock; after 20 s
        // without them, the machine sends the command again through DOOR_LOCK_REQUEST.
        const uint8_t bus = in_.lock_slot != NONE ? st_.output_state[in_.lock_slot] : 0;
        if (bus == 8 || bus == 6) {
          m_.door_state = DOOR_LOCKED;
          m_.message_code = 13;
        } else if (now - m_.stamp1 > 20000) {
          m_.door_state = DOOR_LOCK_REQUEST;
        }
        // An open door contact overrides every result above.
        if (in_.door_closed == 0) {
          m_.door_state = DOOR_LOCK_FAULT;
          m_.message_code = 5;
        }
        break;
      }
      case DOOR_LOCKED:
        // A lock feedback of NONE never raises a breach; only a 0 does.
        if (in_.door_closed == 0 || in_.lock_closed == 0) {
          m_.door_state = DOOR_BREACH;
          m_.message_code = 5;
        }
        if (Is_Reason_Shown(reason)) {
          m_.door_state = DOOR_UNLOCK;
          Access_Message() = reason;
        }
        // The denial is checked after the reason, so it replaces an unlock from the same run;
        // stamp1 starts the 20 s it is shown.
        if (deny_) {
          m_.door_state = DOOR_DENIED;
          Access_Message() = ACCESS_DENIED_MESSAGE;
          m_.stamp1 = now;
        }
        if (in_.lock_slot == NONE) m_.door_state = DOOR_START;
        break;
      case DOOR_LOCK_REQUEST:
        // Needs the lock feedback at 1. A feedback of 0 returns to DOOR_CLOSED with stamp 2
        // refreshed, and with no feedback sensor (NONE) the door stays here.
        if (lock_closed) {
          m_.stamp1 = now;
          if (kind == 4 || kind == 5) {
            lock_ = true;
            m_.door_state = DOOR_LOCK_CONFIRM;
          } else if (kind == 6 || kind == KIND_LOCK_12 || kind == 13) {
            lock_ = true;
            m_.door_state = DOOR_LOCKING;
          } else if (kind == 10) {
            lock_ = true;
            m_.door_state = DOOR_LOCKED;
            m_.message_code = 13;
          } else {
            // Any other kind, NONE included, is shown as missing sensors.
            No_Sensors();
          }
        } else if (in_.lock_closed == 0) {
          m_.door_state = DOOR_CLOSED;
          m_.stamp2 = now;
        }
        break;
      case DOOR_UNLOCK:
        // Without a lock kind the door waits here. With one, the unlock goes out, and DOOR_CLOSED
        // restarts its timers while the reason is not LOCKED.
        if (Is_Lock_Kind(kind)) {
          unlock_ = true;
          m_.door_state = DOOR_CLOSED;
          m_.message_value = 12;
          m_.message_code = 12;
          m_.stamp1 = now;
        }
        break;
      case DOOR_UNLOCK_OPEN:
        if (Is_Lock_Kind(kind)) {
          unlock_ = true;
          m_.door_state = DOOR_OPEN;
          m_.stamp1 = now;
        }
        break;
      case DOOR_DENIED:
        // With option kaba_mpr, the door's reader is set idle on every run of the denial.
        if (nrv_work.system_state.kaba_mpr) st_.sensor_state[ACCESS_READER_DOOR_1 + d_] = READER_IDLE;
        if (now - m_.stamp1 > 20000) {
          Access_Message() = ACCESS_NORMAL;
          m_.door_state = DOOR_LOCKED;
        }
        break;
      case DOOR_LOCK_FAULT:
        // Recovery needs both the door and the bolt closed; an open door or a shown reason,
        // checked afterwards, wins.
        if (closed && lock_closed) {
          m_.door_state = DOOR_CLOSED;
          m_.stamp1 = m_.stamp2 = now;
        }
        if (in_.door_closed == 0) m_.door_state = DOOR_OPEN;
        if (Is_Reason_Shown(reason)) {
          m_.door_state = DOOR_UNLOCK;
          Access_Message() = reason;
        }
        break;
      case DOOR_BREACH:
        // A breach ends only when the door and bolt are closed again, which locks anew, or when a
        // reason is shown.
        if (closed && lock_closed) m_.door_state = DOOR_LOCK_REQUEST;
        if (Is_Reason_Shown(reason)) {
          m_.door_state = DOOR_UNLOCK;
          Access_Message() = reason;
        }
        break;
      default:
        m_.door_state = DOOR_START;
        break;
    }
  }

  // Kinds 4 and 5 lock with 2, the others with 1; unlocking is the other one.
  void Send_Commands() {
    if (!lock_ && !unlock_) return;
    const bool low_locks = in_.lock_kind == 4 || in_.lock_kind == 5;
    const uint8_t value = lock_ ? (low_locks ? 2 : 1) : (low_locks ? 1 : 2);
    SetRequest& own = Door_Set_Request(u_, SLOT_DAEMON);
    for (uint8_t slot : {in_.lock_slot, in_.lock_slot2}) {
      // Both lock outputs of the door get the same byte; a slot outside the unit's outputs is
      // skipped.
      if (slot < UNIT_OUTPUTS) Shm_Put_Byte(&own.output_request[slot], value);
    }
  }

  // Code 5 shows only while the schedule allows the door message; otherwise the old message stays.
  // Code 13 replaces the message only when its latch flag is 0, a clear is requested, or the
  // message is 1. Any other code shows message_value.
  void Door_Message() {
    uint8_t& message = st_.message_status[2 * d_];
    if (m_.message_code == 5) {
      if (Schedule_Allows_Message(u_, static_cast<uint8_t>(2 * d_))) message = 5;
    } else if (m_.message_code == 13) {
      if (cfg_.latch_flag[2 * d_] == 0 || st_.clear_request || message == 1) message = 13;
    } else {
      message = m_.message_value;
    }
  }

  uint8_t u_, d_;
  const DoorInputs& in_;
  DoorMachines& m_;
  UnitStatus& st_;
  UnitConfig& cfg_;
  Request web_, code_, snmp_;
  // These flags hold for this run only, since a DoorRun is built anew for each door on each run.
  bool deny_ = false;
  bool lock_ = false;
  bool unlock_ = false;
};

}  // namespace

void Run_Door_Control() {
  char key[CARD_KEY_ROOM];
  Take_Card_Key(key);
  // The check needs option access_vud and a first key byte that is not NUL; Check_Card_User clears
  // the key itself.
  if (nrv_work.system_state.access_vud && key[0]) Check_Card_User();
  for (uint8_t u = 0; u < UNIT_COUNT; u++) {
    if (nrv_work.unit_config[u].unit_type != UNIT_TYPE_ACCESS) continue;
    DoorInputs in[2];
    Gather_Inputs(u, in);
    Apply_Eight_Eyes(u, in);
    for (uint8_t d = 0; d < 2; d++) DoorRun(u, d, in[d]).Run();
    // clear_request is reset only after both doors have run, so each door's message sees it.
    nrv_work.unit_status[u].clear_request = 0;
  }
}

void Reset_Door_Control() {
  memset(door_machines, 0, sizeof door_machines);
  // Sets every byte to 2, the same as the initializer of door_lock_mode.
  memset(door_lock_mode, 2, sizeof door_lock_mode);
}
