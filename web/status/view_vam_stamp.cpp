// The rack forms' stamp and stale posts: the fields a form's stamp is made
// of, the post held against its page as it stands now, and the fields a
// refused post names.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "common/allowed_chars.h"
#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_form.h"
#include "web/common/cgi_image.h"
#include "web/common/form_number.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/common/web_rights.h"
#include "web/status/status_request.h"
#include "web/status/view_vam.h"
#include "web/status/view_vam_fields.h"

namespace vam_form {

// A number as the page prints it.
void Stamp_Number(const char* name, unsigned v) {
  char text[16];
  snprintf(text, sizeof text, "%u", v);
  Stamp_Add(name, text, false);
}

// padded: the unit's name and the rack texts, printed without their trailing blanks.
void Stamp_Text(const char* name, const char* text, size_t n, bool padded = false, bool live = false) {
  char value[256] = {};
  const size_t room = n < sizeof value - 1 ? n : sizeof value - 1;
  memcpy(value, text, padded ? Field_Text_Length(text, room) : strnlen(text, room));
  Stamp_Add(name, value, live);
}

// The rack form's and the detail forms' fields as a browser posts them
// untouched, whichever of the three detail pages shows them: one stamp
// whatever view another user chose since.
void Add_Stamp_Fields(unsigned unit, unsigned h, bool rack_form) {
  const VamWork& w = vam_work;
  char name[8];
  if (rack_form) {
    // The unit's name is the unit's own, read off the bus.
    const UnitStatus& status = cgi_image.unit_status[unit];
    Stamp_Text("p2106", status.name, sizeof status.name, true, true);
    for (const VamField& f : fields) {
      if (f.kind != FIELD_RACK_TEXT) continue;
      snprintf(name, sizeof name, "p%u", static_cast<unsigned>(f.number));
      Stamp_Text(name, Work_At(f.target), Text_Chars(f.target), true);
    }
    return;
  }
  if (!w.height_unit_read) return;
  const UnitConfig& c = cgi_image.unit_config[unit];
  const bool settings = Vam_Height_Unit_Valid(unit, h);
  for (const VamField& f : fields) {
    snprintf(name, sizeof name, "p%u", static_cast<unsigned>(f.number));
    switch (f.kind) {
      case FIELD_TEXT: Stamp_Text(name, Work_At(f.target), Text_Chars(f.target)); break;
      case FIELD_RACK_UNITS: Stamp_Number(name, w.rack_units); break;
      case FIELD_TAG_OFFSET: Stamp_Number(name, w.tag_offset); break;
      case FIELD_POWER: Stamp_Number(name, static_cast<unsigned>(w.power_w)); break;
      case FIELD_VOLTAGE: Stamp_Number(name, static_cast<unsigned>(w.voltage_v)); break;
      case FIELD_CURRENT: {
        char text[24];
        snprintf(text, sizeof text, "%u.%u", static_cast<unsigned>(w.current_da) / 10,
                 static_cast<unsigned>(w.current_da) % 10);
        Stamp_Add(name, text, false);
        break;
      }
      // Fifteen classes to choose from; with none chosen the first is posted.
      case FIELD_DEV_CLASS: Stamp_Number(name, w.dev_class <= 14 ? w.dev_class : 0); break;
      case FIELD_CONFIG_SWITCH:
        if (settings) Stamp_Number(name, reinterpret_cast<const uint8_t*>(&c)[f.target + h] != 0);
        break;
      case FIELD_CONFIG_TARGET:
        for (unsigned k = 0; settings && k < 4; k++) {
          if (c.report_flag[h][k]) Stamp_Number(name, k);
        }
        break;
      case FIELD_CONFIG_BIT:
        for (unsigned k = 0; settings && k < 4; k++) {
          if ((c.schedule_mask[h] >> k) & 1) Stamp_Number(name, k);
        }
        break;
      case FIELD_CONFIG_TEXT:
        if (settings) {
          const char* text = reinterpret_cast<const char*>(&c) + f.target + 8 * h;
          Stamp_Text(name, text, 8);
        }
        break;
      default: break;
    }
  }
}

// A stale post names each field it changed from what its page printed. A
// detail page shows some of the fields only: one it did not post was not
// on it, except the boxes, which a page with them (it always posts p2140)
// leaves out when none is ticked.
bool boxes_posted;
unsigned Typed_Field(const char* name, bool posted) {
  const long field = Form_Field_Number(name);
  if (field < 0) return 0;
  if (!posted && !(boxes_posted && (field == 2146 || field == 2150))) return 0;
  return static_cast<unsigned>(field);
}

// Whether the text posted for name, read by its field's own rule (the
// characters a text keeps, a number's whole part, the current's tenths),
// holds what the page shows now: the request on its way to the controller
// where one is, else the controller's record.
bool Field_Stands(const char* name, const char* posted, const char* now) {
  const long number = Form_Field_Number(name);
  for (const VamField& f : fields) {
    if (f.number != number) continue;
    switch (f.kind) {
      case FIELD_RACK_TEXT:
      case FIELD_TEXT:
      case FIELD_UNIT_NAME:
      case FIELD_CONFIG_TEXT: {
        const size_t chars = f.kind == FIELD_UNIT_NAME ? 10 : f.kind == FIELD_CONFIG_TEXT ? 7 : Text_Chars(f.target);
        char taken[256];
        if (Text_Char_Count(posted) > chars) return false;
        Text_As_Taken(taken, posted, chars, f.line_breaks);
        return Same_Text(taken, now, strlen(now), f.kind == FIELD_RACK_TEXT || f.kind == FIELD_UNIT_NAME);
      }
      case FIELD_CURRENT: {
        int32_t a, b;
        return Parse_Current_Tenths(posted, &a) == CURRENT_TAKEN && Parse_Current_Tenths(now, &b) == CURRENT_TAKEN &&
               a == b;
      }
      // Choices: as they are.
      case FIELD_DEV_CLASS:
      case FIELD_CONFIG_TARGET:
      case FIELD_CONFIG_BIT: return false;
      default: {
        int64_t a, b;
        const int64_t mask = f.kind == FIELD_CONFIG_SWITCH ? 1 : -1;
        return Read_Whole_Part(posted, &a) && Read_Whole_Part(now, &b) && (a & mask) == (b & mask);
      }
    }
  }
  return false;
}

// Each pair of the post but the last (its button) posted otherwise than its
// field stands now is noted REFUSED_CHANGED; with controller_only, only the
// fields of the controller's request (those with a mask bit).
void Name_Posted_Fields(unsigned unit, unsigned h, bool controller_only) {
  form_cursor = 0;
  while (Cgi_Next_Pair()) {
    if (!Url_Decode(form_name) || !Url_Decode(form_value)) continue;
    const long number = Form_Field_Number(form_name);
    for (const VamField& f : fields) {
      if (number == f.number && (f.mask || !controller_only) && !Shown_As(unit, h, f, form_value))
        Refuse_Field(f.number, REFUSED_CHANGED, form_value);
    }
  }
}

// A post refused whole as its page printed settings that changed since (the
// page as it stands now made): the fields its operator typed are named and
// show the entries again. Without a stamp (a script's post, only the fields
// it means to change) each field posted otherwise than it stands now.
void Name_Typed_Fields(unsigned unit, unsigned h) {
  vam_post_stale = true;
  if (!Stamp_Posted()) {
    Name_Posted_Fields(unit, h, false);
    return;
  }
  boxes_posted = Form_Has_Button("p2140");
  Refuse_Typed_Fields(Typed_Field);
}

// The unit record's write-back found what the post was judged on changed
// meanwhile and wrote nothing: the page is read again as it stands, and
// the post is refused as a stale one.
void Refuse_Stale_Write_Back(unsigned unit, unsigned h, bool rack_form) {
  Status_Read_Snapshot(rack_form ? 172 : 174);
  Clear_Refusals();
  vam_change_mask = 0;
  vam_changed_fields = 0;
  // Held by another side meanwhile: the page says that nothing was read.
  if (!Vam_Read_Unit(unit, h)) return;
  char now[STAMP_ROOM + 1];
  Vam_Make_Stamp(unit, h, rack_form, now);
  Name_Typed_Fields(unit, h);
}

// A post with a stamp held against its page as it stands now: when the page
// printed settings that changed since, nothing of it is taken.
bool Refuse_Stale_Post(unsigned unit, unsigned h, bool rack_form) {
  if (!Stamp_Posted()) return false;
  char now[STAMP_ROOM + 1];
  Vam_Make_Stamp(unit, h, rack_form, now);
  const StampVerdict verdict = Stamp_Judge();
  if (verdict == STAMP_UNJUDGED) {
    // No page to hold it against: nothing of it is taken.
    status_notice = Get_Text(TEXT_POST_UNJUDGED);
    return true;
  }
  if (verdict != STAMP_STALE) return false;
  boxes_posted = Form_Has_Button("p2140");
  // The same post again (a reload of its answer), or one that typed
  // nothing: its entries stand, or are on their way; nobody else's change.
  if (!Stamp_Typed_Differs_Now(Typed_Field, Field_Stands)) {
    status_notice = Get_Text(TEXT_RACK_ALREADY_SENT);
    return true;
  }
  Name_Typed_Fields(unit, h);
  return true;
}

}  // namespace vam_form

using namespace vam_form;

void Vam_Make_Stamp(unsigned unit, unsigned h, bool rack_form, char* out) {
  Stamp_Begin();
  if (Unit_Is_Bus(unit)) Add_Stamp_Fields(unit, h, rack_form);
  Stamp_End(out);
}
