// The limits of a row keep their order: upper >= warning >= lower, or
// upper >= lower where a row has two. A row's limits come as several fields
// of one post, so they are held until its last pair and judged against each
// other as posted: a row whose limits all move down is not refused for the
// ones it replaces. A row whose posted limits break the order is refused
// whole, so that no row holds limits nobody posted together; a strip's
// phase and outlet rows take each limit that keeps the order on its own.
#include <cstring>

#include "common/client_slot.h"
#include "common/sensor_type.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/web_rights.h"
#include "web/config/apply_fields.h"
#include "web/common/form_refusals.h"
#include "web/config/unit_apply.h"

namespace {

// Where a row's limits are kept: the slot's three limit words, two items
// the unit holds (upper first), or a supply input's two words.
enum LimitWords : uint8_t { SLOT_WORDS, ITEM_WORDS, SUPPLY_WORDS };

// How a row that breaks the order is settled.
enum RowRule : uint8_t { WHOLE_ROW, EACH_LIMIT };

struct OrderedField {
  uint16_t field;
  LimitWords words;
  uint8_t position;  // 0: the upper limit, then down the row
  RowRule rule;
};

constexpr OrderedField ORDERED_FIELDS[] = {
    {23, SLOT_WORDS, 0, WHOLE_ROW},   {24, SLOT_WORDS, 1, WHOLE_ROW},   {25, SLOT_WORDS, 2, WHOLE_ROW},
    {104, SLOT_WORDS, 0, WHOLE_ROW},  {105, SLOT_WORDS, 1, WHOLE_ROW},  {106, SLOT_WORDS, 2, WHOLE_ROW},
    {164, SLOT_WORDS, 0, EACH_LIMIT}, {165, SLOT_WORDS, 1, EACH_LIMIT}, {166, SLOT_WORDS, 2, EACH_LIMIT},
    {100, ITEM_WORDS, 0, WHOLE_ROW},  {101, ITEM_WORDS, 1, WHOLE_ROW},  {120, ITEM_WORDS, 0, WHOLE_ROW},
    {121, ITEM_WORDS, 1, WHOLE_ROW},  {160, ITEM_WORDS, 0, WHOLE_ROW},  {161, ITEM_WORDS, 1, WHOLE_ROW},
    {162, ITEM_WORDS, 0, WHOLE_ROW},  {163, ITEM_WORDS, 1, WHOLE_ROW},  {46, SUPPLY_WORDS, 0, WHOLE_ROW},
    {47, SUPPLY_WORDS, 1, WHOLE_ROW},
};

constexpr unsigned ROW_LIMITS_MAX = 3;

struct HeldLimit {
  uint16_t field;
  LimitWords words;
  uint8_t position;
  RowRule rule;
  bool settled;
  unsigned unit;
  unsigned base;  // the slot, the upper limit's item, or the supply input
  int32_t x;
  char typed[FORM_VALUE_ROOM + 1];
};

constexpr unsigned HELD_MAX = 12;  // more limits than a form posts
HeldLimit held[HELD_MAX];
unsigned held_count;

struct LimitRow {
  unsigned count;
  int32_t* word[ROW_LIMITS_MAX];  // null: no such item in the record
  bool ordered[ROW_LIMITS_MAX];   // an impulse input's limit 2 is a hold time, outside the order
};

LimitRow Row_Of(const HeldLimit& h) {
  if (h.words == SUPPLY_WORDS) {
    GeneralSettings& g = cgi_image.general_settings;
    return {2, {&g.voltage_word_a[h.base], &g.voltage_word_b[h.base], nullptr}, {true, true, false}};
  }
  if (h.words == SLOT_WORDS) {
    UnitConfig& c = cgi_image.unit_config[h.unit];
    const bool time = c.sensor_type[h.base] == SENSOR_TYPE_IMPULSE;
    return {3, {&c.high_limit[h.base], &c.warning_limit[h.base], &c.low_limit[h.base]}, {true, true, !time}};
  }
  UnitStatus& s = cgi_image.unit_status[h.unit];
  LimitRow row{2, {}, {true, true, false}};
  for (unsigned p = 0; p < row.count; p++) {
    if (Config_Item_Ok(h.base + p)) row.word[p] = &s.output_value[h.base + p];
  }
  return row;
}

bool Same_Row(const HeldLimit& a, const HeldLimit& b) {
  return a.words == b.words && a.unit == b.unit && a.base == b.base;
}

void Store_Limit_Word(const HeldLimit& h, int32_t* word) {
  if (h.words == ITEM_WORDS) {
    ApplyPair pair{};
    pair.unit = h.unit;
    pair.status = &cgi_image.unit_status[h.unit];
    pair.request = &cgi_image.set_requests[h.unit][SLOT_CGI];
    Set_Item(pair, h.base + h.position, h.x);
    return;
  }
  *word = h.x;
  if (h.words == SLOT_WORDS) {
    cgi_image.unit_config[h.unit].changed = 1;
  } else {
    cgi_image.general_settings.changed = 1;
  }
}

// True when moved limit p of wanted is at odds with another limit of the row.
bool Out_Of_Order(const LimitRow& row, const int32_t* wanted, unsigned p) {
  for (unsigned q = 0; q < row.count; q++) {
    if (q == p || !row.word[q] || !row.ordered[q]) continue;
    if (q < p ? wanted[q] < wanted[p] : wanted[q] > wanted[p]) return true;
  }
  return false;
}

// Settles the row of first. A whole row: when a limit that moved is at odds
// with the others as they would stand, every posted limit of the order is
// refused. Each limit: a limit that moved is taken when it keeps its order
// with the others as they would stand; those refused fall back to their
// stored values, and the rest are judged again until none changes, so two
// moved limits at odds with each other are both refused.
void Settle_Row(const HeldLimit& first) {
  const LimitRow row = Row_Of(first);
  // The order is judged on the row's stored limits: a post writes nothing
  // once another has changed them (a unit's items are its own, not judged).
  if (first.words != ITEM_WORDS) {
    for (unsigned p = 0; p < row.count; p++) {
      if (row.word[p]) Cgi_Judge_Field(row.word[p], sizeof *row.word[p]);
    }
  }
  HeldLimit* posted[ROW_LIMITS_MAX] = {};
  bool taken[ROW_LIMITS_MAX] = {};
  for (unsigned i = 0; i < held_count; i++) {
    if (!Same_Row(held[i], first)) continue;
    // A limit posted twice counts as its last.
    posted[held[i].position] = &held[i];
    taken[held[i].position] = row.word[held[i].position] != nullptr;
    held[i].settled = true;
  }
  for (bool again = true; again;) {
    int32_t wanted[ROW_LIMITS_MAX] = {};
    for (unsigned p = 0; p < row.count; p++) {
      if (row.word[p]) wanted[p] = taken[p] ? posted[p]->x : *row.word[p];
    }
    again = false;
    bool broken = false;
    for (unsigned p = 0; p < row.count; p++) {
      if (!taken[p] || !row.ordered[p] || wanted[p] == *row.word[p] || !Out_Of_Order(row, wanted, p)) continue;
      broken = true;
      if (first.rule == EACH_LIMIT) {
        taken[p] = false;
        again = true;
      }
    }
    if (broken && first.rule == WHOLE_ROW) {
      for (unsigned p = 0; p < row.count; p++) {
        if (row.ordered[p]) taken[p] = false;
      }
    }
  }
  for (unsigned p = 0; p < row.count; p++) {
    if (!posted[p] || !row.word[p]) continue;
    if (taken[p]) {
      Store_Limit_Word(*posted[p], row.word[p]);
    } else {
      unsigned ordered = 0;
      for (unsigned q = 0; q < row.count; q++) ordered += row.ordered[q] ? 1 : 0;
      Refuse_Field(posted[p]->field, REFUSED_ORDER, posted[p]->typed, static_cast<int>(ordered + 4 * p));
    }
  }
}

}  // namespace

bool Hold_Ordered_Limit(const ApplyPair& pair, unsigned index, int32_t x) {
  const OrderedField* f = nullptr;
  for (const OrderedField& o : ORDERED_FIELDS) {
    if (o.field == pair.n) f = &o;
  }
  if (!f) return false;
  if (held_count == HELD_MAX) Apply_Held_Limits();
  HeldLimit& h = held[held_count++];
  h = HeldLimit{};
  h.field = f->field;
  h.words = f->words;
  h.position = f->position;
  h.rule = f->rule;
  h.unit = pair.unit;
  h.base = f->words == ITEM_WORDS ? index - f->position : index;
  h.x = x;
  strncpy(h.typed, pair.value, FORM_VALUE_ROOM);
  return true;
}

void Apply_Held_Limits() {
  for (unsigned i = 0; i < held_count; i++) {
    if (!held[i].settled) Settle_Row(held[i]);
  }
  held_count = 0;
}
