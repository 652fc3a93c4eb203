// What one nrvget request carries from its page printers and form appliers
// to the write-back: the item the page works on and the edit marks.
#pragma once
#include <cstdint>

constexpr uint8_t NO_ITEM = 255;
// Hidden field ahead of an output's switch: the state the page showed, so a
// post switches only what the operator changed.
constexpr unsigned FIELD_SHOWN_SWITCH = 70;
// Hidden field of a cooling unit's tab: the slot its rows belong to. Its
// p021 names the device's first output on a set-point tab and the slot on
// the others, which one number may be on two devices' tabs.
constexpr unsigned FIELD_SHOWN_SLOT = 71;

extern uint8_t current_item;          // item (slot or output) of the page; NO_ITEM for none
extern uint8_t posted_switch_state;   // switch state shown for an output
extern uint8_t access_dirty;          // the access table was edited
extern uint8_t combinations_dirty;    // combinations, their logic or the shutdown servers were edited
extern uint8_t set_requests_dirty;    // the request slot's set requests were edited
extern bool page_printed;             // a whole page (no rights, error) is out: print nothing more
// What the request's form may do, told under the page's heading.
enum FormPosted : uint8_t {
  POST_NONE,     // no form, or nothing of it taken
  POST_OPERATE,  // switches and requests only: the user may not change the unit
  POST_CHANGE,   // the user may change what the form holds
};
extern FormPosted form_posted;
extern bool post_refused;             // the posted form is not taken: the page shows what is stored
extern const char* page_notice;       // told under the page's heading; null for none
