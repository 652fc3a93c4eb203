// The rack inventory pages of an RFID controller (unit type 15): the private
// copy of the rack texts and of one height unit, the form that changes them,
// and the picture and tag list of page 170.
#pragma once
#include <cstdint>

#include "common/vam_unit_data.h"

// The rack texts and the fields of one height unit, as the pages show and
// edit them. Texts have their NUL byte.
struct VamWork {
  char location[33], building[33], level[33], room[33], row[17], racknumber[9];
  uint8_t hole, tag_offset, rack_units, tag_position;
  uint32_t dev_class;
  char tag_name[21], manufacturer[17], dev_type[17], serial[17], vendor[17], mac1[21], mac2[21];
  char service_contact[65], dev_name[33], inventory[201];
  int32_t power_w, current_da, voltage_v;
  char service_last[41], service_next[41], update_last[21], update_next[21], first_start[9], aux[41];
  bool height_unit_read;  // the per-height-unit fields hold height unit data
};

extern VamWork vam_work;
extern uint32_t vam_change_mask;    // bit 31 rack texts; bits 0x2..0x400000 height-unit fields
extern uint8_t vam_changed_fields;  // height-unit fields changed by the form
extern uint8_t vam_option_counter;  // occurrences of placeholder 2121 so far (starts at 255)
extern bool vam_busy_timed_out;     // the busy word stayed held: nothing was read or written
extern bool vam_post_refused;       // the post printed the no-rights page itself
extern bool vam_post_stale;         // the post's page printed settings changed since: nothing taken
extern bool vam_post_taking;        // another change was on its way to the controller: nothing taken

// A wait for the busy word of unit's record that began at began_ms (the
// wait's own clock) and ran out: told to syslog with its length, once
// nothing is held.
void Vam_Tell_Busy_Wait(unsigned unit, uint32_t began_ms);

// True when h names a height unit of unit: below 60 and below its sensor count.
bool Vam_Height_Unit_Valid(unsigned unit, unsigned h);

// Copies the rack texts and, for a valid h, the fields of height unit h into
// vam_work as a reader of the busy word. False on a time-out.
bool Vam_Read_Unit(unsigned unit, unsigned h);

// What Vam_Write_Request did with the post's changes.
enum VamWrite : uint8_t {
  VAM_WRITE_NONE,    // no change for the controller
  VAM_WRITE_SENT,    // in the unit's VamRequest, on its way
  VAM_WRITE_BUSY,    // the busy word stayed held: nothing written
  VAM_WRITE_TAKING,  // another change is still on its way: nothing written
  VAM_WRITE_FREE,    // looked at only: the request would take the change
};

// As a writer of the busy word, and only while the unit's VamRequest holds
// no request but the LED bits: the rack texts when vam_change_mask has bit
// 31, every field of height unit h with its index when it has height-unit
// bits and h is valid, and the bits of what was written. look_only: the
// same hold and look, nothing written (VAM_WRITE_FREE in place of SENT).
VamWrite Vam_Write_Request(unsigned unit, unsigned h, bool look_only = false);

// What Parse_Current_Tenths made of a text.
enum CurrentReading : int {
  CURRENT_NO_NUMBER = -1,  // characters other than "0123456789+-.,", or no number of them ("1-5", "12.3.4")
  CURRENT_OUT_OF_RANGE = 0,  // below 0 or above 19.9
  CURRENT_TAKEN = 1,
};
// "2,5" -> 25 tenths, "2.75" cut to 27; a number is an optional sign and
// digits with at most one point, and an empty text is 0.
int Parse_Current_Tenths(const char* text, int32_t* tenths);

// Applies one decoded form pair to vam_work or the working copies; place:
// which of the post's pairs so named it is (0: the first). A value as the
// page showed it leaves its field untouched; one that is not taken as typed
// is noted.
void Vam_Apply_Field(unsigned unit, unsigned h, const char* name, const char* value, unsigned place);

// What was typed into field (p2100: 2100) when it was refused; null when it
// was taken, or stored without some characters.
const char* Vam_Refused_Text(unsigned field);

// The stamp of the rack texts' form (rack_form) or of a height unit's
// detail form, of vam_work and the unit record as they stand (out:
// STAMP_ROOM + 1 bytes); a post is then held against it.
void Vam_Make_Stamp(unsigned unit, unsigned h, bool rack_form, char* out);

// Entries of this request's post not taken as typed.
unsigned Vam_Note_Count();

// Prints a line for each entry not taken as typed: the field's label (or
// what was typed) and why; first, for a post refused whole as stale, why.
void Vam_Print_Notes();
