/*
 * Keeps per-pair rounds for both group-entry options in file-level arrays that persist across
 * calls. Eight_Eyes_Check, called per unit, records each granted door's reader value and user. It
 * starts a round at the pair's first code, marks it complete at four codes, and ends it after the
 * window or on a denial; each unit then sets its door users and dispatch flags once. The other
 * path gets its entries from Eight_Eyes_Se_Register, and Eight_Eyes_Se_Check settles them pair by
 * pair.
 */
#include "daemon/access/eight_eyes.h"

#include <cstring>

#include "common/segment.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/access_doors.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/units/panel_requests.h"

namespace {

constexpr int PAIRS = UNIT_COUNT / 2;
constexpr uint32_t WINDOW_MAX_S = 120;

struct PairRound {
  uint8_t active;
  uint8_t complete;
  uint32_t start;
};

struct UnitCodes {
  uint16_t code[2];  // per door, 0 = none yet
  int32_t user[2];   // door_user of each code once the doors open
  uint8_t opened;
};

struct SeEntry {
  uint16_t code;
  uint8_t text_index;
  uint8_t reader_slot;  // 0 = no entry
};

PairRound pair_round[PAIRS];
UnitCodes unit_codes[UNIT_COUNT];
PairRound se_round[PAIRS];
SeEntry se_entry[UNIT_COUNT][2];

// The window is capped at 120 s: 45 gives 45000 ms, and 200 gives 120000 ms.
uint32_t Window_Ms(uint8_t seconds) { return (seconds < WINDOW_MAX_S ? seconds : WINDOW_MAX_S) * 1000u; }

bool Is_Code(uint16_t code) { return code != 0 && code != 0xFFFF; }

void End_Round(uint8_t pair) {
  pair_round[pair] = {};
  for (int u = 2 * pair; u < 2 * pair + 2; u++) unit_codes[u] = {};
}

// Entry e of pair q: unit 2q door 1, unit 2q door 2, unit 2q+1 door 1, door 2.
SeEntry& Se_Entry(int pair, int e) { return se_entry[2 * pair + e / 2][e % 2]; }

void Examine_Se_Pair(int q) {
  PairRound& round = se_round[q];
  int present = 0;
  for (int e = 0; e < 4; e++) {
    if (!Se_Entry(q, e).reader_slot) continue;
    if (!round.active) {
      round.active = 1;
      round.start = now;
      // The first registered entry of an idle pair only starts the timer; matching begins on the
      // next examination.
      return;
    }
    for (int f = e + 1; f < 4; f++) {
      // The same code twice is one person at two readers.
      if (Se_Entry(q, f).reader_slot && Se_Entry(q, f).code == Se_Entry(q, e).code) {
        round.active = 0;
        Eight_Eyes_Reset(static_cast<uint8_t>(q));
        return;
      }
    }
    present++;
  }
  // Four entries end the round either way. They open the doors only if entries 0 and 1 share a
  // text index, and entries 2 and 3 do too.
  if (present == 4 && round.active) {
    if (Se_Entry(q, 0).text_index == Se_Entry(q, 1).text_index &&
        Se_Entry(q, 2).text_index == Se_Entry(q, 3).text_index) {
      for (int e = 0; e < 4; e++) {
        const auto unit = static_cast<uint8_t>(2 * q + e / 2);
        const auto door = static_cast<uint8_t>(e % 2);
        // Single built-in codes: no user number to show.
        Set_Door_User(unit, door, DOOR_USER_CODE);
        Set_Door_Access_Event(unit, door);
        Request_Door_Open(unit, door);
      }
    }
    round.active = 0;
    Eight_Eyes_Reset(static_cast<uint8_t>(q));
  }
  // The eight_eyes_se option gives the window in seconds.
  if (round.active && now - round.start > Window_Ms(nrv_work.system_state.eight_eyes_se)) {
    round.active = 0;
    Eight_Eyes_Reset(static_cast<uint8_t>(q));
  }
}

}  // namespace

uint8_t Eight_Eyes_Check(uint8_t unit, uint8_t door1_state, uint8_t door2_state) {
  if (unit >= UNIT_COUNT) return 0;
  const uint8_t pair = unit / 2;
  PairRound& round = pair_round[pair];
  UnitCodes& mine = unit_codes[unit];
  const UnitStatus& st = nrv_work.unit_status[unit];
  const uint8_t states[2] = {door1_state, door2_state};
  for (int d = 0; d < 2; d++) {
    if (states[d] != 1 && states[d] != 2) continue;
    // code_beep is set only for a door's first code in the round.
    if (mine.code[d] == 0) code_beep = 1;
    mine.code[d] = static_cast<uint16_t>(st.sensor_value[ACCESS_READER_DOOR_1 + d]);
    mine.user[d] = Reader_Door_User(unit, static_cast<uint8_t>(d));
  }
  int count = 0;
  for (int u = 2 * pair; u < 2 * pair + 2; u++) {
    for (uint16_t code : unit_codes[u].code) count += Is_Code(code);
  }
  // Starts the timer at the pair's first code and clears the opened flags of both units.
  if (count == 1 && !round.active) {
    round.active = 1;
    round.start = now;
    unit_codes[2 * pair].opened = unit_codes[2 * pair + 1].opened = 0;
  }
  // complete stays set until End_Round, which only the window or a denial (state 3) triggers, so
  // later calls keep returning 1.
  if (count == 4 && round.active) round.complete = 1;
  if (round.active && (now - round.start > Window_Ms(nrv_work.system_state.access_eight_eyes) ||
                       door1_state == 3 || door2_state == 3)) {
    End_Round(pair);
  }
  if (!round.complete) return 0;
  // Door users and dispatch flags are set once per unit per round.
  if (mine.opened) return 1;
  mine.opened = 1;
  for (uint8_t d = 0; d < 2; d++) Set_Door_User(unit, d, mine.user[d]);
  nrv_work.unit_status[unit].dispatch_flag_a = 1;
  nrv_work.unit_status[unit].dispatch_flag_b = 1;
  return 1;
}

void Eight_Eyes_Se_Register(uint8_t unit, uint8_t door, uint16_t code, uint8_t text_index, uint8_t reader_slot) {
  if (unit >= UNIT_COUNT || door > 1) return;
  se_entry[unit][door] = {code, text_index, reader_slot};
}

void Eight_Eyes_Se_Check() {
  // Each pair is looked at once per unit of it, as the door control runs.
  for (int unit = 0; unit < UNIT_COUNT; unit++) Examine_Se_Pair(unit / 2);
}

// Clears only the entries; callers end se_round themselves.
void Eight_Eyes_Reset(uint8_t pair) {
  if (pair >= PAIRS) return;
  for (int e = 0; e < 4; e++) Se_Entry(pair, e) = {};
}

void Reset_Eight_Eyes() {
  memset(pair_round, 0, sizeof pair_round);
  memset(unit_codes, 0, sizeof unit_codes);
  memset(se_round, 0, sizeof se_round);
  memset(se_entry, 0, sizeof se_entry);
}
