// The unit form applier: page 67's posted pairs become edits of the working
// image (configuration, unit status shown again, set requests for the
// daemon) and, for the few fields the bus daemon reads in place, single
// stores in the segment. Every field is checked for the user's right on the
// unit and every index it carries is bounded before it is used.
#pragma once
#include <cstdint>

// Applier state of one post (reset by Apply_Unit_Post).
extern uint8_t link_done[100];        // per link number: its outputs were switched in this post
extern uint8_t status_fields_cleared; // the first p041 cleared the central status bytes
extern uint8_t boxes_pending;         // p019/p021 seen: the slot's boxes clear at its message block
extern uint8_t shown_switch_state;    // p070: the switch state the page showed; NO_SHOWN_STATE without it
constexpr uint8_t NO_SHOWN_STATE = 255;

// The liquid-cooling control word's bits this post replaced (p083..p085):
// the word x it sends is (x & keep) | set of the word the unit reports.
struct ControlWordEdit {
  unsigned unit;  // past the bus units: no edit
  int32_t keep, set;
  bool sent;      // the post sends the word (it differed from the one read)
};
constexpr ControlWordEdit NO_CONTROL_EDIT = {255, ~0, 0, false};
extern ControlWordEdit control_edit;

// In the write-back's hold, after the changed bytes: the control word this
// post sends is made again from the word the unit reports then, so that a
// mode or level the unit switched since the copy-in is not sent back to it.
// The write-back forgets the edit, written or not.
void Send_Control_Word_Held();

// Applies one posted pair (both texts URL-decoded) to unit (0..3, or 4 and
// above for the central unit) on sub-index b; place: which of the post's
// pairs so named it is (0: the first), which the stamp tells a live value
// by. A number field's text that is not a number is refused. The limits of
// a row are held for Apply_Held_Limits.
void Apply_Unit_Field(unsigned unit, unsigned b, const char* name, const char* value, unsigned place);

// Stores the limits held since the last call where they keep their order
// with the rest of their row as posted, and refuses the others; page 67 calls
// it after the post's last pair.
void Apply_Held_Limits();

// Switches every output of type 18 with link number n on all four units:
// code 1 off, 2 on.
void Switch_Linked_Outputs(int32_t n, uint8_t code);

// A decimal text ("12,5", "21.26") as tenths, to the nearest half unit when
// half_steps is set, truncated otherwise; -1 for a sign, any other character
// or a value too large.
int32_t Parse_Decimal_Tenths(const char* text, bool half_steps);

// Tenths rounded to whole units from 10.0 up, to half units below.
int32_t Quantize_Tenths(int32_t tenths);

