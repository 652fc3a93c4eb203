/*
 * Checks a record's raw bytes field by field against a table of FieldCheck rows, each giving a
 * field's offset, element count, stride, element size, kind and range. Find_Damaged_Record steps
 * through records lying back to back and hands each to Find_Damaged_Field, which walks the rows
 * and their elements and asks Field_Element_Ok, dispatching on the kind to the text, address,
 * hash, number or condition test. The first failing element stops the search and is described in
 * the caller's buffer. Two user-table checks stand apart: one refuses an upload that drops the
 * running administrator's name or password, the other finds two accounts sharing a name.
 */
#include "daemon/records/record_checks.h"

#include <cstdio>
#include <cstring>

#include "common/allowed_chars.h"
#include "common/combination.h"
#include "common/general_settings.h"
#include "common/ip_address.h"
#include "common/latin1.h"
#include "common/password_hash.h"
#include "common/segment.h"
#include "common/shutdown_server.h"
#include "common/unit_config.h"
#include "common/unit_type.h"
#include "common/user_table.h"

namespace {

constexpr uint8_t CONDITION_SCHEDULE = 10;  // a weekly schedule stands as unit 10
constexpr uint8_t CONDITION_NEGATE = 0x80;
constexpr uint8_t MESSAGE_STATE_LAST = 23;
constexpr int32_t PAGE_DELAY_MAX = 999;
constexpr int32_t HYSTERESIS_MAX = 10;
constexpr int32_t PING_ADDRESSES = 4;
constexpr int32_t VOLTAGE_INPUTS = 6;
// An analog slot's scale ends lie within 100000 each way; its limits may be
// posted in tenths of them, its offset within a tenth of the scale. Every
// other sensor's limits are narrower, and the power units report theirs as
// 16-bit words.
constexpr int32_t SCALE_END_MAX = 100000;
// Limits may reach 10 * 100000 = 1000000 either way.
constexpr int32_t LIMIT_MAX = 10 * SCALE_END_MAX;
// 2 * 100000 / 10 = 20000 either way.
constexpr int32_t OFFSET_MAX = 2 * SCALE_END_MAX / 10;
constexpr int32_t SENSOR_SETTING_MAX = 1000;
constexpr int32_t OUTPUT_TIME_MAX = 999;
constexpr int32_t OUTPUT_CHOICE_MAX = 2;  // words A and C hold a choice of the output page
constexpr int32_t OUTPUT_LINK_MAX = 99;
constexpr int32_t SUPPLY_SETTING_MAX = 2;  // 2 in use, 0 or 1 not
constexpr int32_t SCHEDULE_DAY_MAX = 9;    // Sunday .. every day
constexpr int32_t SERVER_NUMBER_MAX = 9999;

// The pages keep the allowed characters; the unit defaults name slots with
// the language texts (UTF-8) and older pages stored Latin-1 letters. Control
// characters and broken sequences are damage.
bool Text_Ok(const uint8_t* text, size_t room) {
  // A text with no NUL inside its room fails before any character is looked at.
  const uint8_t* end = static_cast<const uint8_t*>(memchr(text, 0, room));
  if (!end) return false;
  for (const uint8_t* p = text; p < end;) {
    // ASCII must be an allowed character other than CR or LF; a byte from 0x80 up is first tried
    // as the start of a UTF-8 sequence, and only when Utf8_Sequence gives no length is it taken
    // alone as Latin-1, which needs 0xA0 or above, so a lone byte in 0x80..0x9F fails.
    if (*p < 0x80) {
      if (!Is_Allowed_Char(*p) || *p == '\n' || *p == '\r') return false;
      p++;
    } else if (size_t n = Utf8_Sequence(p, static_cast<size_t>(end - p))) {
      p += n;
    } else if (*p >= 0xA0) {
      p++;
    } else {
      return false;
    }
  }
  return true;
}

bool All_Zero(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < size; i++)
    if (p[i]) return false;
  return true;
}

// The whole element counts: it passes if every byte is in the crypt alphabet or every byte is
// zero, so a partly zeroed hash fails.
bool Hash_Ok(const uint8_t* hash, size_t size) {
  bool crypt = true;
  for (size_t i = 0; i < size; i++) crypt = crypt && Is_Crypt_Char(hash[i]);
  return crypt || All_Zero(hash, size);
}

int32_t Number_At(const uint8_t* element, uint8_t size) {
  if (size == 1) return *element;
  if (size == 2) {
    uint16_t x;
    memcpy(&x, element, sizeof x);
    return x;
  }
  int32_t x;
  memcpy(&x, element, sizeof x);
  return x;
}

// Unit 0 (none), 1..4 or a schedule; a message number; a message state.
bool Condition_Ok(const uint8_t* c) {
  // Bytes are read at their offsets within the raw element. Number 0 passes with any unit; the
  // negate bit is masked off the state, so 0x97 gives 23 and passes while 0x98 gives 24 and fails.
  const uint8_t unit = c[offsetof(CombinationCondition, unit)];
  const uint8_t number = c[offsetof(CombinationCondition, number)];
  const uint8_t state = c[offsetof(CombinationCondition, state)];
  const bool unit_ok = unit <= UNIT_COUNT || unit == CONDITION_SCHEDULE;
  return unit_ok && number <= CONFIG_MESSAGES && (state & ~CONDITION_NEGATE) <= MESSAGE_STATE_LAST;
}

}  // namespace

int Field_Element_Ok(const uint8_t* element, const FieldCheck& check) {
  switch (check.kind) {
    case FIELD_TEXT:
      return Text_Ok(element, check.size);
    // The field must end inside its room before it is parsed as an address; an empty text passes
    // without the parse.
    case FIELD_ADDRESS:
      // Empty: a server never given an address.
      return memchr(element, 0, check.size) &&
             (!element[0] || Check_Ip_Address(reinterpret_cast<const char*>(element), true));
    case FIELD_HASH:
      return Hash_Ok(element, check.size);
    case FIELD_RANGE: {
      const int32_t x = Number_At(element, check.size);
      return x >= check.lo && x <= check.hi;
    }
    case FIELD_CONDITION:
      return Condition_Ok(element);
  }
  // A kind outside the enum fails the element.
  return 0;
}

int Find_Damaged_Field(const void* record, const FieldCheck* checks, size_t count, char* out, size_t room) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  for (size_t r = 0; r < count; r++) {
    const FieldCheck& check = checks[r];
    for (unsigned i = 0; i < check.count; i++) {
      // Element i lies at offset + i * stride; names of many-element fields count from 1, so i = 2
      // of "message text" is reported as "message text 3".
      if (Field_Element_Ok(bytes + check.offset + i * check.stride, check)) continue;
      if (check.count > 1) {
        snprintf(out, room, "%s %u", check.name, i + 1);
      } else {
        snprintf(out, room, "%s", check.name);
      }
      return 1;
    }
  }
  return 0;
}

int Find_Damaged_Record(const void* records, size_t size, int count, const char* label, const FieldCheck* checks,
                        size_t check_count, char* out, size_t room) {
  // The field description is built in 64 bytes and cut there by snprintf.
  char field[64];
  for (int n = 0; n < count; n++) {
    // Records are size bytes apart, the n-th at n * size; the search stops at the first damaged
    // record.
    const void* record = static_cast<const uint8_t*>(records) + size * static_cast<size_t>(n);
    if (!Find_Damaged_Field(record, checks, check_count, field, sizeof field)) continue;
    // With a label, the record's number is shown only when there are several records.
    if (label && count > 1) {
      snprintf(out, room, "%s %d, %s", label, n + 1, field);
    } else if (label) {
      snprintf(out, room, "%s, %s", label, field);
    } else {
      snprintf(out, room, "%s", field);
    }
    return 1;
  }
  return 0;
}

// Each macro gives a field's offset in its record as the 16-bit offset a FieldCheck stores.
#define UC(field) static_cast<uint16_t>(offsetof(UnitConfig, field))
#define GS(field) static_cast<uint16_t>(offsetof(GeneralSettings, field))
#define CB(field) static_cast<uint16_t>(offsetof(Combination, field))
#define SV(field) static_cast<uint16_t>(offsetof(ShutdownServer, field))
#define UT(field) static_cast<uint16_t>(offsetof(UserTable, field))

// The unit's type and sensor types are checked against the file's
// topology; a unit's own bytes (version, unit byte, module mask) hold any
// value, and its change mark and serial number are not taken.
const FieldCheck unit_config_checks[] = {
    {"unit type", UC(unit_type), 1, 1, 1, FIELD_RANGE, UNIT_TYPE_UNKNOWN, UNIT_TYPE_QEL_23},
    {"sensor name", UC(sensor_name), CONFIG_SENSORS, CONFIG_TEXT_SIZE, CONFIG_TEXT_SIZE, FIELD_TEXT, 0, 0},
    {"high limit", UC(high_limit), CONFIG_SENSORS, 4, 4, FIELD_RANGE, -LIMIT_MAX, LIMIT_MAX},
    {"low limit", UC(low_limit), CONFIG_SENSORS, 4, 4, FIELD_RANGE, -LIMIT_MAX, LIMIT_MAX},
    {"warning limit", UC(warning_limit), CONFIG_SENSORS, 4, 4, FIELD_RANGE, -LIMIT_MAX, LIMIT_MAX},
    {"hysteresis", UC(hysteresis), CONFIG_SENSORS, 1, 1, FIELD_RANGE, 0, HYSTERESIS_MAX},
    {"sensor setting", UC(sensor_setting), CONFIG_SENSORS, 4, 4, FIELD_RANGE, 0, SENSOR_SETTING_MAX},
    {"scale low", UC(scale_low), CONFIG_SENSORS, 4, 4, FIELD_RANGE, -SCALE_END_MAX, SCALE_END_MAX},
    {"scale high", UC(scale_high), CONFIG_SENSORS, 4, 4, FIELD_RANGE, -SCALE_END_MAX, SCALE_END_MAX},
    {"unit text", UC(unit_text), CONFIG_SENSORS, 10, 10, FIELD_TEXT, 0, 0},
    {"offset", UC(offset), CONFIG_SENSORS, 4, 4, FIELD_RANGE, -OFFSET_MAX, OFFSET_MAX},
    {"output name", UC(output_name), CONFIG_OUTPUTS, CONFIG_TEXT_SIZE, CONFIG_TEXT_SIZE, FIELD_TEXT, 0, 0},
    {"output switch", UC(output_switch), CONFIG_OUTPUTS, 4, 4, FIELD_RANGE, 0, OUTPUT_CHOICE_MAX},
    {"output time", UC(output_time), CONFIG_OUTPUTS, 4, 4, FIELD_RANGE, 0, OUTPUT_TIME_MAX},
    {"output mode", UC(output_mode), CONFIG_OUTPUTS, 4, 4, FIELD_RANGE, 0, OUTPUT_CHOICE_MAX},
    {"output link", UC(output_link), CONFIG_OUTPUTS, 4, 4, FIELD_RANGE, 0, OUTPUT_LINK_MAX},
    {"message count", UC(message_count), 1, 1, 1, FIELD_RANGE, 0, CONFIG_MESSAGES},
    {"message text", UC(message_text), CONFIG_MESSAGES, CONFIG_TEXT_SIZE, CONFIG_TEXT_SIZE, FIELD_TEXT, 0, 0},
    {"relay flag", UC(relay_flag), CONFIG_MESSAGES, 1, 1, FIELD_RANGE, 0, 1},
    {"buzzer flag", UC(buzzer_flag), CONFIG_MESSAGES, 1, 1, FIELD_RANGE, 0, 1},
    {"report flag", UC(report_flag), CONFIG_MESSAGES * CONFIG_REPORT_FLAGS, 1, 1, FIELD_RANGE, 0, 1},
    {"latch flag", UC(latch_flag), CONFIG_MESSAGES, 1, 1, FIELD_RANGE, 0, 1},
    {"schedule mask", UC(schedule_mask), CONFIG_MESSAGES, 1, 1, FIELD_RANGE, 0, 15},
    {"delay", UC(delay), CONFIG_MESSAGES, 4, 4, FIELD_RANGE, 0, PAGE_DELAY_MAX},
    {"short text", UC(short_text_a), CONFIG_SENSORS, 8, 8, FIELD_TEXT, 0, 0},
    {"second short text", UC(short_text_b), CONFIG_SENSORS, 8, 8, FIELD_TEXT, 0, 0},
};
// Counts come from the arrays' sizes, so a row added to a table needs no change to its count.
const size_t unit_config_check_count = sizeof unit_config_checks / sizeof unit_config_checks[0];

// Texts 332, 369 and 493 are their owners' whole fields and pass as they
// are; so do the bytes whose every value has a meaning (temperature unit,
// relay and web modes, settings 368, 528 and 529, background, option bits,
// schedule action codes).
const FieldCheck general_settings_checks[] = {
    {"supply monitoring", GS(supply_monitoring), 2, 1, 1, FIELD_RANGE, 0, SUPPLY_SETTING_MAX},
    {"supply name", GS(supply_name), 2, 11, 11, FIELD_TEXT, 0, 0},
    {"supply relay switch", GS(supply_switch_30), 1, 1, 1, FIELD_RANGE, 0, 1},
    {"supply buzzer switch", GS(supply_switch_31), 1, 1, 1, FIELD_RANGE, 0, 1},
    {"supply trap switch", GS(supply_switches), 4, 1, 1, FIELD_RANGE, 0, 1},
    {"voltage inputs", GS(voltage_input_count), 1, 1, 1, FIELD_RANGE, 0, VOLTAGE_INPUTS},
    {"voltage input name", GS(voltage_input_name), 6, 21, 21, FIELD_TEXT, 0, 0},
    {"voltage word", GS(voltage_word_a), 6, 4, 4, FIELD_RANGE, 0, 255},
    {"second voltage word", GS(voltage_word_b), 6, 4, 4, FIELD_RANGE, 0, 255},
    {"schedule day", GS(schedule_day), 8, 1, 1, FIELD_RANGE, 0, SCHEDULE_DAY_MAX},
    {"schedule start", GS(schedule_start), 8, 6, 6, FIELD_TEXT, 0, 0},
    {"schedule end", GS(schedule_end), 8, 6, 6, FIELD_TEXT, 0, 0},
    {"schedule switch", GS(schedule_switch), 8, 1, 1, FIELD_RANGE, 0, 1},
    {"service centre", GS(service_centre), 1, 31, 31, FIELD_TEXT, 0, 0},
    {"text 524", GS(text_524), 1, 3, 3, FIELD_TEXT, 0, 0},
    {"ping target", GS(ping_target), 1, 1, 1, FIELD_RANGE, 0, PING_ADDRESSES},
    {"text 530", GS(text_530), 1, 8, 8, FIELD_TEXT, 0, 0},
    {"text 538", GS(text_538), 1, 8, 8, FIELD_TEXT, 0, 0},
    {"supply word", GS(words_548), 6, 4, 4, FIELD_RANGE, 0, 10},
    {"supply correction", GS(words_572), 6, 4, 4, FIELD_RANGE, -20, 20},
};
const size_t general_settings_check_count = sizeof general_settings_checks / sizeof general_settings_checks[0];

const FieldCheck combination_checks[] = {
    {"condition 1", CB(condition1), 1, 3, 3, FIELD_CONDITION, 0, 0},
    {"condition 2", CB(condition2), 1, 3, 3, FIELD_CONDITION, 0, 0},
    {"condition 3", CB(condition3), 1, 3, 3, FIELD_CONDITION, 0, 0},
    {"condition 4", CB(condition4), 1, 3, 3, FIELD_CONDITION, 0, 0},
    {"operator 1", CB(operator_12), 1, 1, 1, FIELD_RANGE, 0, 1},
    {"operator 2", CB(operator_34), 1, 1, 1, FIELD_RANGE, 0, 1},
    {"operator 3", CB(operator_pairs), 1, 1, 1, FIELD_RANGE, 0, 1},
    {"result", CB(output_action), 1, 1, 1, FIELD_RANGE, 0, 2},
};
const size_t combination_check_count = sizeof combination_checks / sizeof combination_checks[0];

// Port and delay are 2-byte unsigned words, so only 0..9999 passes.
const FieldCheck shutdown_server_checks[] = {
    {"name", SV(name), 1, SHUTDOWN_NAME_SIZE, SHUTDOWN_NAME_SIZE, FIELD_TEXT, 0, 0},
    {"address", SV(address), 1, SHUTDOWN_ADDRESS_SIZE, SHUTDOWN_ADDRESS_SIZE, FIELD_ADDRESS, 0, 0},
    {"port", SV(port), 1, 2, 2, FIELD_RANGE, 0, SERVER_NUMBER_MAX},
    {"switch", SV(enabled), 1, 1, 1, FIELD_RANGE, 0, 1},
    {"delay", SV(delay), 1, 2, 2, FIELD_RANGE, 0, SERVER_NUMBER_MAX},
};
const size_t shutdown_server_check_count = sizeof shutdown_server_checks / sizeof shutdown_server_checks[0];

// Salt and hash lie side by side, for the administrator and for each user.
// The rights words are bits and the time-outs any number of seconds (0 or
// less: never), so they pass.
const FieldCheck user_table_checks[] = {
    {"administrator name", UT(admin_name), 1, 21, 21, FIELD_TEXT, 0, 0},
    {"administrator password", UT(admin_salt), 1, 20, PASSWORD_SALT + PASSWORD_HASH, FIELD_HASH, 0, 0},
    {"user name", UT(user_name), WEB_USERS, 21, 21, FIELD_TEXT, 0, 0},
    {"user password", UT(user_password), WEB_USERS, 21, PASSWORD_SALT + PASSWORD_HASH, FIELD_HASH, 0, 0},
};
// One password element spans salt and hash together, so Hash_Ok sees them as one run and takes it
// as unset only when both are zero.
const size_t user_table_check_count = sizeof user_table_checks / sizeof user_table_checks[0];

namespace {

// Account k: 0 the administrator, s the user s.
const char* Account_Name(const UserTable& table, int k) { return k ? table.user_name[k - 1] : table.admin_name; }

// Numbers match Account_Name: 0 is the administrator, and k is the user shown as "user name k".
void Describe_Account(int k, char* out, size_t room) {
  if (k) {
    snprintf(out, room, "user name %d", k);
  } else {
    snprintf(out, room, "administrator name");
  }
}

}  // namespace

// The name is checked before the password, so an upload missing both reports only the name; each
// counts as taken away only when the running table has it set and the upload does not.
int Find_Admin_Taken_Away(const UserTable& upload, const UserTable& running, char* out, size_t room) {
  const auto unset = [](const UserTable& t) {
    return All_Zero(t.admin_salt, sizeof t.admin_salt) && All_Zero(t.admin_hash, sizeof t.admin_hash);
  };
  if (!upload.admin_name[0] && running.admin_name[0]) {
    snprintf(out, room, "administrator name");
    return 1;
  }
  if (unset(upload) && !unset(running)) {
    snprintf(out, room, "administrator password");
    return 1;
  }
  return 0;
}

// Each named account from user 1 on is compared with every account before it, the administrator
// first, over the size of admin_name, and the first match ends the search: user 3 sharing the
// administrator's name gives "user name 3" and "administrator name". Empty later names are
// skipped.
int Find_Shared_Name(const UserTable& table, char* field, char* other, size_t room) {
  constexpr size_t NAME = sizeof table.admin_name;
  for (int later = 1; later <= WEB_USERS; later++) {
    const char* name = Account_Name(table, later);
    if (!name[0]) continue;
    for (int k = 0; k < later; k++) {
      if (strncmp(Account_Name(table, k), name, NAME) != 0) continue;
      Describe_Account(later, field, room);
      Describe_Account(k, other, room);
      return 1;
    }
  }
  return 0;
}
