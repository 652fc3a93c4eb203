// The posted form as the stamp reads it: its pairs, its stamp, its names.
#include "web/common/form_stamp.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "web/common/cgi_form.h"
#include "web/common/form_stamp_parts.h"

namespace form_stamp {

// Calls each for every pair of the request's form, URL-decoded; the scan
// position is left as it was.
// The form reader's pair and place are kept: an applier may ask in the middle of its scan.
template <typename Fn>
void Each_Posted_Pair(Fn each) {
  CgiPairState kept;
  Cgi_Keep_Pair(&kept);
  const bool read = Cgi_Read_Request();
  form_cursor = 0;
  bool more = read && form_length > 0;
  while (more) {
    more = Cgi_Next_Pair();
    char name[FORM_NAME_CAPACITY + 1], value[FORM_VALUE_ROOM + 1];
    memcpy(name, form_name, sizeof name);
    memcpy(value, form_value, sizeof value);
    if (!name[0] || !Url_Decode(name) || !Url_Decode(value)) continue;
    each(name, value);
  }
  Cgi_Put_Back_Pair(&kept);
}

bool Posted_As(const char* name, const char* value, int k) {
  int seen = 0;
  bool found = false;
  Each_Posted_Pair([&](const char* n, const char* v) {
    if (found || strcmp(n, name) != 0) return;
    if ((k < 0 || seen == k) && strcmp(v, value) == 0) found = true;
    seen++;
  });
  return found;
}

bool Posted_Stamp(char* out) {
  char name[8];
  snprintf(name, sizeof name, "p%u", STAMP_FIELD);
  bool found = false;
  Each_Posted_Pair([&](const char* n, const char* v) {
    if (found || strcmp(n, name) != 0) return;
    snprintf(out, STAMP_ROOM + 1, "%s", v);
    found = true;
  });
  return found;
}

PostedName posted_names[FIELDS_MAX];
unsigned posted_count;

const char* Posted_Name(unsigned i) { return i < current.count ? current.names[i].name : posted_names[i].name; }

void Chain_Posted_Names() {
  const StampForm& now = current;
  char stamp_name[8];
  snprintf(stamp_name, sizeof stamp_name, "p%u", STAMP_FIELD);
  posted_count = now.count;
  for (unsigned i = 0; i < now.count; i++) {
    posted_names[i] = PostedName{};
    posted_names[i].chain = Fnv(FNV_BASIS, now.names[i].name);
  }
  Each_Posted_Pair([&](const char* name, const char* value) {
    if (strcmp(name, stamp_name) == 0) return;
    unsigned i = 0;
    while (i < posted_count && strcmp(Posted_Name(i), name) != 0) i++;
    if (i == posted_count) {
      // A name the page prints with no value (no box of its group ticked), or none it prints at all.
      if (posted_count >= FIELDS_MAX || strlen(name) > NAME_ROOM) return;
      posted_names[i] = PostedName{};
      snprintf(posted_names[i].name, sizeof posted_names[i].name, "%s", name);
      posted_names[i].chain = Fnv(FNV_BASIS, name);
      posted_count++;
    }
    PostedName& p = posted_names[i];
    if (p.values++ == 0) snprintf(p.first, sizeof p.first, "%s", value);
    p.chain = Chain(p.chain, value);
  });
}

uint64_t Now_Chain(unsigned i) { return i < current.count ? current.names[i].chain : Fnv(FNV_BASIS, Posted_Name(i)); }
unsigned Now_Values(unsigned i) { return i < current.count ? current.names[i].values : 0; }
const char* Now_Value(unsigned i) { return i < current.count ? current.names[i].value : ""; }

}  // namespace form_stamp

using namespace form_stamp;

bool Stamp_Posted() {
  char stamp[STAMP_ROOM + 1];
  return Posted_Stamp(stamp);
}
