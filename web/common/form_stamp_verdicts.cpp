// A post held against its page as it stands now: stale or current, each
// live value typed or as printed, the fields a refused post names.
#include "web/common/form_stamp.h"

#include <cstdint>
#include <cstring>

#include "web/common/form_stamp_parts.h"

using namespace form_stamp;

StampVerdict Stamp_Judge() {
  char posted[STAMP_ROOM + 1] = {};
  if (!Posted_Stamp(posted)) return STAMP_NONE;
  if (!current_made) return STAMP_UNJUDGED;
  return strncmp(posted, current.stamp, WHOLE_CHARS) == 0 ? STAMP_CURRENT : STAMP_STALE;
}

LiveVerdict Stamp_Live_Verdict(const char* name, unsigned place, const char* posted) {
  char stamp[STAMP_ROOM + 1] = {};
  if (!current_made || !Posted_Stamp(stamp) || strncmp(stamp, current.stamp, WHOLE_CHARS) != 0) return LIVE_NO_RECORD;
  unsigned j;
  const StampLive* l = Live_Of(name, place, &j);
  bool exact;
  char printed[LIVE_VALUE_ROOM + 1];
  if (!l || !Posted_Live(stamp, j, &exact, printed, sizeof printed)) return LIVE_NO_RECORD;
  if (exact) return strcmp(posted, printed) == 0 ? LIVE_AS_PRINTED : LIVE_TYPED;
  // A hash: one unlike the printed one's was typed; one alike may have been.
  char hash[LIVE_HASH_CHARS + 1] = {};
  Put_Bits(hash, Live_Hash(current, *l, posted), LIVE_HASH_CHARS);
  if (strcmp(hash, printed) != 0) return LIVE_TYPED;
  // Posted as what stands, it changes nothing whoever typed it.
  if (strcmp(posted, l->value) == 0) return LIVE_NO_RECORD;
  // Never written on a guess; the answer holds it whole, to be typed again.
  Hold_Whole(current, *l);
  return LIVE_MOVED;
}

const char* Stamp_Live_Now(const char* name, unsigned place) {
  unsigned j;
  const StampLive* l = current_made ? Live_Of(name, place, &j) : nullptr;
  return l ? l->value : "";
}
bool Stamp_Typed_Differs_Now(StampFieldOf field_of, StampStands stands) {
  if (!current_made) return true;
  Chain_Posted_Names();
  for (unsigned i = 0; i < posted_count; i++) {
    const PostedName& p = posted_names[i];
    if (p.chain == Now_Chain(i)) continue;
    // A field the post's view does not show, or no field at all (its button).
    if (field_of && field_of(Posted_Name(i), p.values > 0) == 0) continue;
    // One value against one: read by the field's own rule ("9,5" stands where 9 does).
    const bool single = p.values <= 1 && Now_Values(i) <= 1;
    if (!single || !stands || !stands(Posted_Name(i), p.values ? p.first : "", Now_Value(i))) return true;
  }
  return false;
}

void Stamp_Each_Typed(void (*typed)(const char* name, const char* value, bool posted, bool moved)) {
  char posted_stamp[STAMP_ROOM + 1] = {};
  if (!current_made || !Posted_Stamp(posted_stamp)) return;
  const StampForm& now = current;
  Chain_Posted_Names();
  // The per-name hashes tell what the page printed only while its names stand as they do now.
  const bool same_names = strlen(posted_stamp) >= HEAD_CHARS &&
                          memcmp(posted_stamp + WHOLE_CHARS, now.stamp + WHOLE_CHARS, SHAPE_CHARS) == 0;
  const size_t per = Name_Chars(now.count);
  const size_t length = strlen(posted_stamp);
  for (unsigned i = 0; i < posted_count; i++) {
    const PostedName& p = posted_names[i];
    const bool differs_now = p.chain != Now_Chain(i);
    const size_t at = HEAD_CHARS + per * i;
    bool differs = differs_now, moved = differs_now;
    if (i >= now.count) {
      // The post carries it, the page as it stands has no value of it: a
      // page of the same names printed none either.
      moved = !same_names;
    } else if (same_names && at + per <= length) {
      uint64_t printed = 0;
      bool readable = true;
      for (size_t k = 0; k < per; k++) {
        const unsigned d = Digit_Value(posted_stamp[at + k]);
        readable &= d < 64;
        printed |= static_cast<uint64_t>(d & 63) << (6 * k);
      }
      const uint64_t mask = (uint64_t{1} << (6 * per)) - 1;
      moved = !readable || (Finish(now.names[i].chain) & mask) != printed;
      // Unlike the print's hash it was typed; unlike what stands, typed
      // unless its hash shows it posted as printed while it moved since.
      differs = !readable || (Finish(p.chain) & mask) != printed || (differs_now && !moved);
    }
    if (differs && !(i < now.count && now.names[i].hidden)) typed(Posted_Name(i), p.first, p.values > 0, moved);
  }
}

const char* Stamp_Now_Text(const char* name) {
  if (!current_made) return "";
  const StampName* n = Find(current, name);
  return n ? n->shown : "";
}
