// Inside the unit form applier: one posted pair with what it may touch, the
// field rows that say what each field number does, and the handlers the
// rows name. Only the applier's own files include this.
#pragma once
#include <cstdint>

#include "common/general_settings.h"
#include "common/set_request.h"
#include "common/unit_config.h"
#include "common/unit_status.h"

// Ranges of the limit fields by the slot's sensor type.
struct SlotLimits {
  int32_t lo, hi;    // limits 1 and 3
  int32_t lo2, hi2;  // limit 2
  int32_t offset;    // offset range -offset..offset
};

// One posted pair and the working records it may edit (unit records only
// for a bus unit, the general settings only for the central unit).
struct ApplyPair {
  unsigned unit;
  unsigned b;           // sub-index: the slot of slot fields
  unsigned n;           // field number
  const char* value;
  int32_t v;            // value as a number
  UnitConfig* config;   // null for the central unit
  UnitStatus* status;
  SetRequest* request;  // the request slot's record of the unit
  GeneralSettings* general;  // null for a bus unit
  SlotLimits limits;    // valid with config and b < 60
  bool untouched;       // posted as the page showed it: not typed into
  bool as_printed;      // a live value posted as its page printed it: what stands now stays
};

enum ApplyRight : uint8_t { NEEDS_OPERATE, NEEDS_CHANGE };
enum ApplyRecord : uint8_t { ON_UNIT, ON_CENTRAL };

// What indexes the target: nothing, the slot b, the item (current item +
// field offset + add), the first six items, a supply sensor b.
enum ApplyIndex : uint8_t { AT_NONE, AT_SLOT, AT_ITEM, AT_ITEM_SIX, AT_SUPPLY };

// A field's text is a whole number unless its row says TEXT_VALUE or
// DECIMAL; one that is not is refused before the row's handler sees it.
// A number field posted as the page showed it is neither judged nor stored
// (unless its row says UNTOUCHED_TOO): a stored value the range refuses, or
// one that display degrees would round, stays as it is.
enum ApplyFlags : uint16_t {
  LOW_BIT = 0x01,      // v & 1, no range
  DIFFERS = 0x02,      // only a value other than the stored one
  SENDS = 0x04,        // asks the daemon to send names and settings
  TEXT_VALUE = 0x08,   // a text, not a number
  ABSOLUTE = 0x10,     // display degrees to quarter degrees, absolute
  DIFFERENCE = 0x20,   // the same for a difference
  RANGE_B = 0x40,      // the slot's limit-2 range
  TIMES_TEN = 0x80,    // stored in tenths
  DECIMAL = 0x100,     // a decimal number ("12,5")
  UNTOUCHED_TOO = 0x200,  // applied untouched too (not judged then): it mends what follows the stored value
  // A value that changes without a post of its page (the unit holds or
  // reports it, or the pages share the choice): no part of the settings that
  // make a page stale, and written only when its operator changed it there.
  LIVE = 0x400,
  // Live where it is a fan-control unit's switching threshold (the daemon
  // keeps it within the unit's range and takes a change made at the unit).
  LIVE_THRESHOLD = 0x800,
};

struct FieldRow;
typedef bool (*FieldHandler)(ApplyPair& pair, const FieldRow& row, unsigned index);

struct FieldRow {
  uint16_t first, last;  // field numbers
  ApplyRight right;
  ApplyRecord record;
  ApplyIndex index;
  uint8_t add;           // added to the item index (set k: the item itself)
  uint16_t offset;       // target in UnitConfig or GeneralSettings
  uint8_t size;          // bytes of one element (texts: the field)
  uint8_t max;           // longest text taken; 0: cut to the field
  uint16_t flags;
  int32_t lo, hi;
  FieldHandler apply;    // true when it edited the record
};

// The rows, operate rows first.
extern const FieldRow field_rows[];
extern const unsigned field_row_count;

// What a row makes of pair.value before it stores it: a text as the
// characters its field keeps leave it, a number as its record keeps it (the
// whole part or the steps the field takes, quarter degrees for degrees).
// The handlers store by it, and a post sent again is judged by it. False
// where the row has no such rule (a choice, a marker) or refuses the text.
struct FieldReading {
  bool is_text;
  int64_t number;
  char text[32];
};
bool Read_Field(const ApplyPair& pair, const FieldRow& row, unsigned index, FieldReading* out);

// The item a hidden p019/p021 of value v names: NO_ITEM for a number past
// a byte, which names none (never another).
uint8_t Item_Of(int32_t v);

// Ranges for slot b of unit config (by its sensor type).
SlotLimits Slot_Limits(const UnitConfig& config, unsigned b);

// Writes x into set request item k and the status the page shows; true when
// x was new. Items from 40 on are refused.
bool Set_Item(ApplyPair& pair, unsigned k, int32_t x);

// A limit of a row whose limits keep an order (field pair.n; index the
// slot, or the item the value goes out as): held with x, in the stored
// word's scale, for Apply_Held_Limits. False when pair.n is no such limit.
bool Hold_Ordered_Limit(const ApplyPair& pair, unsigned index, int32_t x);

// Cooling-device settings of device b, stored in place for the bus daemon.
bool Apply_Cooling_Setting(ApplyPair& pair, const FieldRow& row, unsigned index);
bool Apply_Cooling_Switch(ApplyPair& pair, const FieldRow& row, unsigned index);
