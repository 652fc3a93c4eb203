// Checks of the records a transfer file brings: every field against the
// values the system itself may store there (its defaults, its pages, its
// units' reports), which can be wider than a page's input range. Texts in
// the allowed characters and ended inside their room, password hashes in
// the crypt alphabet, numbers in their ranges, addresses as dotted quads.
// One table of field checks per record kind. A field whose every value has
// a meaning (rights bits, session time-outs, unit bytes) has no check.
#pragma once
#include <cstddef>
#include <cstdint>

enum FieldCheckKind : uint8_t {
  FIELD_TEXT,       // ends in a NUL inside its room; allowed characters before it
  FIELD_ADDRESS,    // empty or a dotted quad ("0.0.0.0" too), ended inside its room
  FIELD_HASH,       // all zero (unset), or every byte in the crypt alphabet
  FIELD_RANGE,      // a number of 1 (unsigned), 2 (unsigned) or 4 (signed) bytes in lo..hi
  FIELD_CONDITION,  // a combination condition: unit, number, state
};

struct FieldCheck {
  const char* name;  // named in the event of a refused file
  uint16_t offset;   // of the first element in the record
  uint16_t count;    // elements; more than one are numbered in the name
  uint16_t stride;   // bytes from one element to the next
  uint8_t size;      // bytes of one element
  FieldCheckKind kind;
  int32_t lo, hi;
};

// 1 when one element of a field passes its check.
int Field_Element_Ok(const uint8_t* element, const FieldCheck& check);

// The first damaged element of a record: 1 and its description ("NAME" or
// "NAME N") in out; 0 when every field passes.
int Find_Damaged_Field(const void* record, const FieldCheck* checks, size_t count, char* out, size_t room);

// The first damaged record of count records back to back, each size bytes:
// 1 and "LABEL N, FIELD" in out ("LABEL, FIELD" for a single record, just
// the field without a label); 0 when every record passes.
int Find_Damaged_Record(const void* records, size_t size, int count, const char* label, const FieldCheck* checks,
                        size_t check_count, char* out, size_t room);

// The tables of the transfer files' records.
extern const FieldCheck unit_config_checks[];
extern const size_t unit_config_check_count;
extern const FieldCheck general_settings_checks[];
extern const size_t general_settings_check_count;
extern const FieldCheck combination_checks[];
extern const size_t combination_check_count;
extern const FieldCheck shutdown_server_checks[];
extern const size_t shutdown_server_check_count;
extern const FieldCheck user_table_checks[];
extern const size_t user_table_check_count;

struct UserTable;

// The administrator's name or password that a user table upload would take
// away from the running one, where nobody could sign in to set them again:
// 1 and the field in out. A running table without them (a board without
// factory defaults) may be replaced by one without them.
int Find_Admin_Taken_Away(const UserTable& upload, const UserTable& running, char* out, size_t room);

// Two accounts of a user table with the same name, which the login would
// give to the first of them only: 1 and "FIELD" and "OTHER FIELD" (the later
// one first, as the field descriptions of Find_Damaged_Field); 0 when every
// name is unique.
int Find_Shared_Name(const UserTable& table, char* field, char* other, size_t room);
