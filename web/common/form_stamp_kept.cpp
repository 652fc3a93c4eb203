// The choices a refused post made, shown again on the page printed next.
#include "web/common/form_stamp.h"

#include <cstdio>
#include <cstring>

#include "web/common/form_stamp_parts.h"

namespace form_stamp {

// At most this many names are kept; Stamp_Keep_Entry drops any past the limit, so their choices
// print as stored.
constexpr unsigned KEPT_MAX = 64;
char kept[KEPT_MAX][NAME_ROOM + 1];
unsigned kept_count;

// A plain linear search by exact name. It is empty until Stamp_Keep_Entry runs.
bool Kept(const char* name) {
  for (unsigned i = 0; i < kept_count; i++) {
    if (strcmp(kept[i], name) == 0) return true;
  }
  return false;
}

// Copies the tag text (from "<" to ">") to out, without its attribute
// attribute, and with it (bare) when on.
void Put_Tag_Choice(const char* text, size_t n, const char* attribute, bool on, FILE* out) {
  // Starting at 1 skips the "<". The end is pulled back over ">" and a self-closing "/" so that
  // the tail is written back unchanged after any added attribute.
  size_t i = 1, end = n;
  if (end && text[end - 1] == '>') end--;
  if (end && text[end - 1] == '/') end--;
  while (i < end && !Is_Space(text[i])) i++;
  fwrite(text, 1, i, out);
  while (i < end) {
    const size_t blank = i;
    while (i < end && Is_Space(text[i])) i++;
    const size_t name_at = i;
    while (i < end && !Is_Space(text[i]) && text[i] != '=') i++;
    // Attribute names are lowercased into 16 bytes, so "CHECKED" matches too.
    char word[16];
    Lower_Copy(word, sizeof word, text + name_at, i - name_at);
    size_t value_end = i;
    if (value_end < end && text[value_end] == '=') {
      value_end++;
      if (value_end < end && (text[value_end] == '"' || text[value_end] == '\'')) {
        const char quote = text[value_end++];
        while (value_end < end && text[value_end] != quote) value_end++;
        if (value_end < end) value_end++;
      } else {
        while (value_end < end && !Is_Space(text[value_end])) value_end++;
      }
    }
    // Each attribute is copied with the blanks ahead of it, except the one being set. For example,
    // <input type=radio checked> with on false becomes <input type=radio>.
    if (strcmp(word, attribute) != 0) fwrite(text + blank, 1, value_end - blank, out);
    i = value_end;
  }
  if (on) fprintf(out, " %s", attribute);
  fwrite(text + end, 1, n - end, out);
}

void Put_Kept_Choices(const char* html, size_t n, FILE* out) {
  Tag tag;
  char select_name[NAME_ROOM + 1] = {};
  bool in_kept_select = false;
  int select_index = -1;
  struct SelectCount {
    char name[NAME_ROOM + 1];
    int seen;
  } selects[16] = {};
  size_t copied = 0;
  for (size_t i = 0, at; Next_Tag(html, n, &i, &at, tag);) {
    const char* attribute = nullptr;
    bool on = false;
    // Disabled boxes are left as printed. A box with no value is matched against "on", which is
    // what a browser posts for it.
    if (strcmp(tag.kind, "input") == 0 && !tag.disabled && Kept(tag.name) &&
        (strcmp(tag.type, "radio") == 0 || strcmp(tag.type, "checkbox") == 0)) {
      attribute = "checked";
      on = Posted_As(tag.name, tag.has_value ? tag.value : "on", -1);
    } else if (strcmp(tag.kind, "select") == 0) {
      snprintf(select_name, sizeof select_name, "%s", tag.name);
      in_kept_select = !tag.disabled && Kept(tag.name);
      select_index = -1;
      // Counts which same-named select this is, so an option is matched against that select's own
      // posted pair. Past 16 distinct names, select_index stays -1 and the options keep their
      // stored choice.
      for (auto& c : selects) {
        if (c.name[0] && strcmp(c.name, tag.name) != 0) continue;
        if (!c.name[0]) snprintf(c.name, sizeof c.name, "%s", tag.name);
        select_index = c.seen++;
        break;
      }
    } else if (strcmp(tag.kind, "/select") == 0) {
      in_kept_select = false;
    } else if (strcmp(tag.kind, "option") == 0 && in_kept_select && select_index >= 0 && tag.has_value) {
      attribute = "selected";
      on = Posted_As(select_name, tag.value, select_index);
    } else if (strcmp(tag.kind, "textarea") == 0) {
      // Jumps to the closing tag, so that text inside a textarea is never read as tags.
      const char* end = strstr(html + i, "</textarea");
      i = end ? static_cast<size_t>(end - html) : n;
    }
    if (!attribute) continue;
    // Only rewritten tags break the copy. Everything between them goes out byte for byte.
    fwrite(html + copied, 1, at - copied, out);
    Put_Tag_Choice(html + at, i - at, attribute, on, out);
    copied = i;
  }
  fwrite(html + copied, 1, n - copied, out);
}

}  // namespace form_stamp

using namespace form_stamp;

void Stamp_Keep_Entry(const char* name) {
  if (kept_count >= KEPT_MAX || !name[0]) return;
  snprintf(kept[kept_count++], NAME_ROOM + 1, "%s", name);
}

bool Stamp_Kept_Choice(const char* name, const char* value, bool* chosen) {
  // When false is returned, *chosen is left untouched.
  if (!Kept(name)) return false;
  *chosen = Posted_As(name, value, -1);
  return true;
}
