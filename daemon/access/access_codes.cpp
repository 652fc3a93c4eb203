/*
 * Decides whether a code typed at a door reader, or a card key left by the serial-line client,
 * grants access, and applies the outcome. Process_Access_Input handles each reader reading and
 * sends it either to the EC-format check or to Check_Access_Code. Check_Access_Code scans the code
 * list and, when the list cannot be opened, falls back to the door's code texts in the access
 * table. A matched line's permissions go through Apply_Access_Permissions, which can open doors of
 * four units and stores a user number that Reader_Door_User reads back. Timing, cross-door grants
 * and reader users sit in file-level arrays that Reset_Access_State zeroes.
 */
#include "daemon/access/access_codes.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "common/shm.h"
#include "common/unit_type.h"
#include "daemon/access/access_doors.h"
#include "daemon/access/access_logs.h"
#include "daemon/access/eight_eyes.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/units/panel_requests.h"

int32_t door_user[UNIT_COUNT][2];

namespace {

constexpr const char* CODE_LIST = "/home/nrv/upload/access.nrv";
constexpr int CODE_LIST_LINES = 199;
constexpr size_t CODE_LINE_ROOM = 100;
constexpr int CODE_DIGITS_MAX = 23;
constexpr int USER_DIGITS_MAX = 20;
constexpr int EC_LINE_MIN = 11;
constexpr int EC_CODE_DIGITS = 4;
constexpr int EC_USER_DIGITS = 30;
constexpr int32_t READER_NO_KEY = 0xFFFF;
constexpr uint32_t READER_TIMEOUT_MS = 1000;

// The value of now at the last reading in which either reader of the unit showed input; the input
// timeout counts from it.
uint32_t reader_last_input[UNIT_COUNT];
// Set when a code at one reader also granted the other door, so that the timeout returns that
// door's reader to idle too.
uint8_t cross_door[UNIT_COUNT][2];
// Per unit and reader (door): the user number of the code last checked
// there, when its line gave one.
struct ReaderUser {
  bool given;
  int32_t number;
};
ReaderUser reader_user[UNIT_COUNT][2];

bool Card_Mode() { return nrv_work.system_state.kaba_mpr || nrv_work.system_state.feig_rfid; }

bool Is_Comment(const char* line) { return line[0] == '#' || line[0] == ';'; }

// A number of decimal digits, saturated above the int32 range: a code of
// more digits than a reader can send matches nothing.
struct Digits {
  int64_t value = 0;
  int count = 0;
  void Add(char c) {
    // Past INT64_MAX/100 further digits only raise count, so long digit runs never overflow and a
    // code of more than 23 digits is still rejected by count.
    if (value < INT64_MAX / 100) value = value * 10 + (c - '0');
    count++;
  }
};

int32_t Saturated_User(const Digits& user) {
  return user.value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(user.value);
}

// The reader slot's door and the reader slot of a door.
uint8_t Door_Of_Reader(uint8_t slot) { return slot == ACCESS_READER_DOOR_1 ? 0 : 1; }

bool Is_Reader(uint8_t slot) { return slot == ACCESS_READER_DOOR_1 || slot == ACCESS_READER_DOOR_2; }

// One line of the code list in the standard format; the result of its
// permissions when its key or code is the entered one, else nothing.
bool Match_Code_Line(uint8_t unit, uint8_t slot, const char* line, const char* key, uint8_t* result) {
  const char* comma = strchr(line, ',');
  if (!comma) return false;
  if (Card_Mode()) {
    char text[CODE_DIGITS_MAX + 1];
    int n = 0;
    for (const char* p = line; p < comma; p++) {
      // Only digits and uppercase A-F count, so blanks or separators in the key part are skipped:
      // "0A 1B:2C,1" compares "0A1B2C" with the key.
      const bool hex = (*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F');
      if (!hex) continue;
      if (n == CODE_DIGITS_MAX) return false;
      text[n++] = *p;
    }
    text[n] = 0;
    if (strcmp(text, key) != 0) return false;
  } else {
    Digits code;
    for (const char* p = line; p < comma; p++) {
      if (*p >= '0' && *p <= '9') code.Add(*p);
    }
    // A key part with no digit, as in " ,1", or with more than 23 digits matches no entry.
    if (code.count == 0 || code.count > CODE_DIGITS_MAX) return false;
    if (code.value != nrv_work.unit_status[unit].sensor_value[slot]) return false;
  }
  *result = Apply_Access_Permissions(unit, slot, comma + 1);
  return true;
}

// The number the leading blanks and digits of n characters give, as atoi.
long Leading_Number(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) i++;
  long value = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; i++) value = value * 10 + (p[i] - '0');
  return value;
}

}  // namespace

int Code_Text_Matches(const char* text, size_t width, int value) {
  size_t len = strnlen(text, width);
  // Factory defaults leave a door's codes empty when none was given.
  bool any_digit = false;
  for (size_t i = 0; i < len; i++) any_digit = any_digit || (text[i] >= '0' && text[i] <= '9');
  if (!any_digit) return 0;
  // A dash makes a range and is checked before the ; and , forms: "1000-1999" with value 1500
  // gives low 1000, high 1999, a match.
  if (const char* dash = static_cast<const char*>(memchr(text, '-', len))) {
    size_t before = static_cast<size_t>(dash - text);
    size_t after = len - before - 1;
    long low = Leading_Number(text, before);
    // At most four characters after the dash are read, so "100-12345" ends the range at 1234.
    long high = Leading_Number(dash + 1, after < 4 ? after : 4);
    if (low > high) std::swap(low, high);
    return value >= low && value <= high;
  }
  // A semicolon is taken before a comma; "12;34" matches 12 and 34 and nothing between.
  const char* split = static_cast<const char*>(memchr(text, ';', len));
  if (!split) split = static_cast<const char*>(memchr(text, ',', len));
  if (split) {
    size_t before = static_cast<size_t>(split - text);
    auto first = static_cast<uint16_t>(Leading_Number(text, before));
    auto second = static_cast<uint16_t>(Leading_Number(split + 1, len - before - 1));
    return value == first || value == second;
  }
  return value == Leading_Number(text, len);
}

void Set_Access_List_Present(uint8_t present) {
  uint8_t& field = nrv_work.system_state.access_file_present;
  if (field == present) return;
  field = present;
  // Only a change marks the state dirty, so the per-line calls during a scan publish it at most
  // once per change.
  state_dirty = 1;
}

uint8_t Door_Has_Sensors(uint8_t unit, uint8_t door) {
  if (unit >= UNIT_COUNT || door > 1) return 0;
  if (nrv_work.unit_config[unit].unit_type != UNIT_TYPE_ACCESS) return 0;
  const UnitStatus& st = nrv_work.unit_status[unit];
  for (int slot = 3 * door; slot < 3 * door + 3; slot++) {
    switch (st.output_type[slot]) {
      case 4: case 5: case 6: case 10: case 12: case 13: return 1;
      default: break;
    }
  }
  return 0;
}

void Process_Access_Input(uint8_t unit, uint8_t slot) {
  if (unit >= UNIT_COUNT || !Is_Reader(slot)) return;
  UnitStatus& st = nrv_work.unit_status[unit];
  const int32_t value = st.sensor_value[slot];
  const uint8_t door = Door_Of_Reader(slot);
  uint8_t result = 0;
  // An idle reader sends 0 (or 0xFFFF): that is no input, never a code.
  if (value > 0 && value <= 9999) {
    // In EC mode that check applies the outcome itself, so the timeout and reader states below are
    // left out.
    if (nrv_work.system_state.access_ec) {
      Check_Access_Code_Ec(unit, slot, 0);
      return;
    }
    // A matched line with a user number puts it here.
    reader_user[unit][door] = {};
    result = Check_Access_Code(unit, slot, 0);
  }
  const int32_t r1 = st.sensor_value[ACCESS_READER_DOOR_1];
  const int32_t r2 = st.sensor_value[ACCESS_READER_DOOR_2];
  if ((r1 != 0 && r1 != READER_NO_KEY) || (r2 != 0 && r2 != READER_NO_KEY)) {
    reader_last_input[unit] = now;
  } else if (now - reader_last_input[unit] >= READER_TIMEOUT_MS) {
    result = ACCESS_INPUT_TIMEOUT;
  }
  const uint8_t other = 1 - door;
  const uint8_t other_slot = static_cast<uint8_t>(ACCESS_READER_DOOR_1 + other);
  // Never the code itself: the access message carries this to the history.
  const int32_t user = Reader_Door_User(unit, door);
  if (result == ACCESS_NO_MATCH) {
    st.sensor_state[slot] = READER_DENIED;
    Set_Door_Access_Event(unit, door);
    Set_Door_User(unit, door, user);
  } else {
    // Bit 0 stands for door 0 and bit 1 for door 1: a result of 3 at door 0's reader marks door 0
    // granted and door 1 too, the latter only when it has a lock sensor.
    if (result & (1u << door)) {
      st.sensor_state[slot] = READER_GRANTED;
      Set_Door_Access_Event(unit, door);
      Set_Door_User(unit, door, user);
    }
    if ((result & (1u << other)) && Door_Has_Sensors(unit, other)) {
      st.sensor_state[other_slot] = READER_GRANTED;
      cross_door[unit][other] = 1;
      Set_Door_Access_Event(unit, other);
      Set_Door_User(unit, other, user);
    }
    if (result == ACCESS_INPUT_TIMEOUT) {
      st.sensor_state[slot] = READER_IDLE;
      if (cross_door[unit][other]) {
        st.sensor_state[other_slot] = READER_IDLE;
        cross_door[unit][other] = 0;
      }
    }
  }
  if (st.sensor_state[slot] == READER_DENIED && result == 0 && now - reader_last_input[unit] >= READER_TIMEOUT_MS) {
    st.sensor_state[slot] = READER_IDLE;
  }
}

uint8_t Check_Access_Code(uint8_t unit, uint8_t reader_slot, uint8_t probe) {
  if (unit >= UNIT_COUNT || reader_slot >= UNIT_SENSORS) return ACCESS_NO_MATCH;
  FILE* f = fopen(CODE_LIST, "re");
  if (!f) {
    Set_Access_List_Present(0);
    // A list that cannot be opened marks the list absent and falls back to the access table's code
    // texts.
    return Check_Builtin_Codes(unit, reader_slot);
  }
  uint8_t result = ACCESS_NO_MATCH;
  bool matched = false;
  const bool card = Card_Mode();
  char key[CARD_KEY_ROOM];
  // The key is copied before the probe branch so that a probe also logs and clears a pending key.
  Take_Card_Key(key);
  if (probe == 1) {
    Set_Access_List_Present(1);
  } else {
    char line[CODE_LINE_ROOM];
    int lines = 0;
    while (lines < CODE_LIST_LINES && fgets(line, sizeof line, f)) {
      lines++;
      if (Is_Comment(line)) continue;
      // With no key or no positive value nothing is compared and the list is not marked present,
      // but the lines still count toward the limit and the empty-file test.
      if (card ? key[0] == 0 : nrv_work.unit_status[unit].sensor_value[reader_slot] <= 0) continue;
      Set_Access_List_Present(1);
      if (Match_Code_Line(unit, reader_slot, line, key, &result)) {
        matched = true;
        break;
      }
    }
    // Zero lines means an empty file, marked absent; a file of only comment lines, or one read
    // with nothing entered, leaves the flag as it was.
    if (lines == 0) Set_Access_List_Present(0);
  }
  fclose(f);
  if (card) {
    // Only a key that was present and matched no line is logged and denies every reader; the key
    // is cleared in both cases.
    if (!matched && key[0]) {
      Log_Unknown_Card();
      Deny_All_Readers();
    }
    Clear_Card_Key();
  }
  return result;
}

uint8_t Check_Access_Code_Default(uint8_t unit, uint8_t reader_slot) { return Check_Access_Code(unit, reader_slot, 0); }

uint8_t Apply_Access_Permissions(uint8_t unit, uint8_t reader_slot, const char* text) {
  const SystemState& options = nrv_work.system_state;
  // In wide mode the own unit's digit is handled like the others, with doors opened and events
  // raised, and is never taken as the result.
  const bool wide = options.kaba_mpr || options.code_all_traps;
  uint8_t result = ACCESS_NO_MATCH;
  bool own_refused = false;
  bool in_user = false;
  Digits user;
  int i = 0;
  // Example for unit 1, not wide, text "3013=42": unit 0 requests doors 0 and 1, the result
  // becomes 0 and refuses the own door, unit 2 requests door 0, unit 3 both doors, each only with
  // a lock sensor, and the user number is 42.
  for (const char* p = text; *p; p++) {
    const bool digit = *p >= '0' && *p <= '9';
    if (*p == '=') {
      in_user = true;
    } else if (digit && in_user) {
      // A user number stops at 19 digits; on a 20th the loop ends and the rest of the text is
      // ignored.
      if (user.count + 1 >= USER_DIGITS_MAX) {
        printf("User?\?!\n");
        break;
      }
      user.Add(*p);
    } else if (digit && i <= 3) {
      const uint8_t d = static_cast<uint8_t>(*p - '0');
      if (i == unit && !wide) {
        result = d;
        own_refused = d == 0;
      } else {
        for (uint8_t door = 0; door < 2; door++) {
          if (!(d & (1u << door)) || !Door_Has_Sensors(static_cast<uint8_t>(i), door)) continue;
          Request_Door_Open(static_cast<uint8_t>(i), door);
          if (wide) Raise_Door_Event(static_cast<uint8_t>(i), door);
        }
      }
      i++;
    }
  }
  UnitStatus& st = nrv_work.unit_status[unit];
  if (user.count && !options.kaba_mpr) {
    // Outside kaba_mpr mode the reader's value is overwritten with the user number, so the entered
    // code does not stay in it.
    st.sensor_value[reader_slot] = Saturated_User(user);
    if (Is_Reader(reader_slot)) reader_user[unit][Door_Of_Reader(reader_slot)] = {true, Saturated_User(user)};
  }
  if (wide) {
    // A card without a user number stays 0, as it always showed; a code shows as "code".
    const int64_t shown = user.count ? user.value : Card_Mode() ? 0 : DOOR_USER_CODE;
    for (uint8_t u = 0; u < UNIT_COUNT; u++) {
      if (nrv_work.unit_status[u].dispatch_flag_a == 1) Set_Door_User(u, 0, shown);
      if (nrv_work.unit_status[u].dispatch_flag_b == 1) Set_Door_User(u, 1, shown);
    }
  } else if (own_refused) {
    Raise_Door_Event(unit, Door_Of_Reader(reader_slot));
  }
  // With code_all_traps the result is 0; with kaba_mpr alone it stays ACCESS_NO_MATCH, since the
  // own digit never set it.
  if (options.code_all_traps) result = 0;
  return result;
}

void Check_Access_Code_Ec(uint8_t unit, uint8_t reader_slot, uint8_t probe) {
  if (unit >= UNIT_COUNT || reader_slot >= UNIT_SENSORS) return;
  UnitStatus& st = nrv_work.unit_status[unit];
  FILE* f = fopen(CODE_LIST, "re");
  bool matched = false;
  bool searched = false;
  Digits user;
  if (!f) {
    Set_Access_List_Present(0);
  } else if (probe == 1) {
    Set_Access_List_Present(1);
  } else {
    const int32_t entered = st.sensor_value[reader_slot];
    // A line fits reader slot 6 when the own unit's digit is 1, slot 7 when it is 2, and either
    // slot when it is 3.
    const char fits_a = reader_slot == ACCESS_READER_DOOR_1 ? '1' : '2';
    char line[CODE_LINE_ROOM];
    int lines = 0;
    while (lines < CODE_LIST_LINES && fgets(line, sizeof line, f)) {
      lines++;
      if (Is_Comment(line) || strlen(line) < EC_LINE_MIN || entered <= 0) continue;
      Set_Access_List_Present(1);
      const char* p = line;
      Digits code;
      for (; *p && *p != ','; p++) {
        // Only the first four digits form the code: "12345," gives 1234, so an entered 1234
        // matches it.
        if (*p >= '0' && *p <= '9' && code.count < EC_CODE_DIGITS) code.Add(*p);
      }
      if (*p != ',') continue;
      char own = 0;
      int digit = 0;
      for (p++; *p && *p != '='; p++) {
        if (*p < '0' || *p > '9' || digit >= 4) continue;
        if (digit++ == unit) own = *p;
      }
      // Reset per line, so after the loop user holds the matched line's number; reader_user
      // records it as given only when a line matched.
      user = Digits();
      if (*p == '=') {
        for (p++; *p; p++) {
          if (*p >= '0' && *p <= '9' && user.count < EC_USER_DIGITS) user.Add(*p);
        }
      }
      const bool fits = own == fits_a || own == '3';
      if (fits && code.count && code.value == entered) {
        matched = true;
        break;
      }
    }
    if (lines == 0) Set_Access_List_Present(0);
    searched = true;
  }
  if (f) fclose(f);
  const uint8_t door = Door_Of_Reader(reader_slot);
  if (searched && Is_Reader(reader_slot)) reader_user[unit][door] = {matched && user.count > 0, Saturated_User(user)};
  if (matched) {
    Request_Door_Open(unit, door);
    Set_Door_User(unit, door, user.count ? user.value : DOOR_USER_CODE);
    Set_Door_Access_Event(unit, door);
    st.message_force[2 * door + 1] = 1;
  } else if (searched) {
    st.sensor_state[reader_slot] = READER_DENIED;
  }
  // Every call past the range check, a probe or a failed open included, leaves 255 in the reader's
  // value.
  st.sensor_value[reader_slot] = 255;
}

uint8_t Check_Builtin_Codes(uint8_t unit, uint8_t reader_slot) {
  if (unit >= UNIT_COUNT || !Is_Reader(reader_slot)) return ACCESS_NO_MATCH;
  const int32_t value = nrv_work.unit_status[unit].sensor_value[reader_slot];
  if (value <= 0) return ACCESS_NO_MATCH;
  const uint8_t door = Door_Of_Reader(reader_slot);
  const AccessDoorCodes& codes = nrv_work.access_table.door[unit][door];
  uint8_t result = 0;
  bool any = false;
  // Matches are ORed: texts with modes 1 and 2 that both match give 3, both doors.
  for (uint8_t k = 0; k < ACCESS_DOOR_CODES; k++) {
    const char* text = codes.code_range[k];
    if (!Code_Text_Matches(text, ACCESS_CODE_TEXT, value)) continue;
    any = true;
    result |= codes.mode[k];
    const size_t len = strnlen(text, ACCESS_CODE_TEXT);
    // Only a single-code text, without - ; or ,, registers with the eight-eyes check and sets
    // code_beep.
    const bool single = !memchr(text, '-', len) && !memchr(text, ';', len) && !memchr(text, ',', len);
    if (single && nrv_work.system_state.eight_eyes_se) {
      Eight_Eyes_Se_Register(unit, door, static_cast<uint16_t>(value), k, reader_slot);
      code_beep = 1;
    }
  }
  return any ? result : ACCESS_NO_MATCH;
}

int32_t Reader_Door_User(uint8_t unit, uint8_t door) {
  if (unit >= UNIT_COUNT || door > 1 || !reader_user[unit][door].given) return DOOR_USER_CODE;
  return reader_user[unit][door].number;
}

void Report_Factory_Door_Codes() {
  FILE* f = fopen(CODE_LIST, "re");
  if (f) {
    fclose(f);
    return;
  }
  // Without the factory file there is nothing to compare with (and no
  // console line about it: the records are complete).
  if (access(FACTORY_DEFAULTS_PATH, R_OK) != 0) return;
  char range[ACCESS_CODE_TEXT];
  if (!Read_Factory_Default("door_code_range", range, sizeof range) || !range[0]) return;
  for (const auto& unit : nrv_work.access_table.door) {
    for (const AccessDoorCodes& door : unit) {
      for (const auto& text : door.code_range) {
        if (strncmp(text, range, ACCESS_CODE_TEXT) != 0) continue;
        printf("Access: no code list, the factory door codes are in force\n\r");
        fflush(stdout);
        return;
      }
    }
  }
}

void Reset_Access_State() {
  memset(door_user, 0, sizeof door_user);
  memset(reader_last_input, 0, sizeof reader_last_input);
  memset(cross_door, 0, sizeof cross_door);
  memset(reader_user, 0, sizeof reader_user);
  Reset_Eight_Eyes();
}
