/*
 * Builds the unit status pages and the overview from HTML row templates. Show_Body prints a unit's
 * head template, one row per sensor slot and then its tail; Row_File picks each slot's row by
 * looking the slot's sensor type up in the unit's type ranges in the cgi_image snapshot. The four
 * Show_ wrappers each pass one fixed UnitBody. Show_Overview prints one row per unit and, when a
 * supply unit is present, two supply rows, each shown only to the admin or to a user with rights.
 * Some pages first write zero into the shared segment's page_state of the CGI slot, and the
 * overview writes zero into a bus unit's view_select.
 */
#include "web/status/status_bodies.h"

#include <cstdint>
#include <cstdio>

#include "common/shm.h"
#include "common/unit_type.h"
#include "common/shm_field.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/status/status_request.h"
#include "web/status/status_template.h"

namespace {

// An inclusive range of sensor type numbers: {10, 12} matches 10, 11 and 12.
struct TypeRange {
  uint8_t first, last;
};

// Which row template a sensor slot takes: measuring kinds, state kinds, and
// the rest (outputs), which may go by the slot's output type.
struct RowChoice {
  const TypeRange* measuring;
  int measuring_count;
  const TypeRange* states;
  int state_count;
  bool outputs_by_type;  // outputs with a state of their own take the state row
  const char* files[3];  // measuring, state, output
};

// One unit page: head and tail templates around slots rows drawn from rows, numbered from slot 0,
// so the wireless page prints slots 0 to 15.
struct UnitBody {
  const char* head;
  const char* tail;
  unsigned slots;
  bool clears_page_state;
  bool output_row;  // the climate unit's output row when slot 0's output type is 7 or 8
  const RowChoice* rows;
};

const TypeRange io_measuring[] = {{5, 5}, {10, 12}, {18, 18}, {34, 34}};
const TypeRange io_states[] = {{4, 4}, {6, 8}, {13, 14}, {17, 17}, {19, 19}, {23, 23}, {33, 33}, {35, 37}};
// The unit_ lists add type 21 as measuring and 22 as a state to the io lists. So a type 21 slot
// takes nrvio3.html on climate and fan pages, but on an I/O page it falls through to the output
// check.
const TypeRange unit_measuring[] = {{5, 5}, {10, 12}, {18, 18}, {21, 21}, {34, 34}};
const TypeRange unit_states[] = {{4, 4}, {6, 8}, {13, 14}, {17, 17}, {19, 19}, {22, 23}, {33, 33}, {35, 37}};
const TypeRange wireless_measuring[] = {{100, 102}, {106, 106}};
const TypeRange wireless_states[] = {{103, 105}, {110, 111}};

// Expands to the array and its element count, so io_measuring gives 4. It needs a true array,
// since on a pointer sizeof would give the pointer's size.
#define RANGES(list) list, static_cast<int>(sizeof list / sizeof list[0])

const RowChoice io_rows = {RANGES(io_measuring), RANGES(io_states), true, {"nrvio3.html", "nrvio4.html", "nrvio5.html"}};
const RowChoice climate_rows = {
    RANGES(unit_measuring), RANGES(unit_states), false, {"nrvio3.html", "nrvio4.html", "nrvio5.html"}};
const RowChoice fan_rows = {
    RANGES(unit_measuring), RANGES(unit_states), true, {"nrvio3.html", "nrvio4.html", "nrvio5.html"}};
const RowChoice wireless_rows = {
    RANGES(wireless_measuring), RANGES(wireless_states), false, {"nrvwlu3.html", "nrvwlu4.html", "nrvwlu5.html"}};

#undef RANGES

const UnitBody io_body = {"nrvio1.html", "nrvio2.html", 4, true, false, &io_rows};
const UnitBody wireless_body = {"nrvwlu1.html", "nrvwlu2.html", 16, true, false, &wireless_rows};
const UnitBody climate_body = {"nrvcu1.html", "nrvcu2.html", 2, false, true, &climate_rows};
const UnitBody fan_body = {"nrvyut1.html", "nrvyut2.html", 3, false, false, &fan_rows};

bool In_Ranges(unsigned type, const TypeRange* ranges, int count) {
  for (int i = 0; i < count; i++) {
    if (type >= ranges[i].first && type <= ranges[i].last) return true;
  }
  return false;
}

// Measuring ranges are tried before state ranges, and the output type only after both. For
// example, type 20 with output type 9 takes nrvio4.html on an I/O page but nrvio5.html on a
// climate page, whose outputs_by_type is false.
const char* Row_File(const RowChoice& rows, unsigned unit, unsigned slot) {
  unsigned type = cgi_image.unit_config[unit].sensor_type[slot];
  if (In_Ranges(type, rows.measuring, rows.measuring_count)) return rows.files[0];
  if (In_Ranges(type, rows.states, rows.state_count)) return rows.files[1];
  if (rows.outputs_by_type) {
    unsigned output_type = cgi_image.unit_status[unit].output_type[slot];
    if (output_type == 9 || output_type == 11 || output_type == 23 || output_type == 24) return rows.files[1];
  }
  return rows.files[2];
}

void Show_Body(const UnitBody& body, unsigned page, unsigned unit) {
  // Written through Shm_Put_Byte into the shared segment, not into the cgi_image snapshot the rows
  // are read from.
  if (body.clears_page_state) Shm_Put_Byte(&shared_segment->client_slots[SLOT_CGI].page_state, 0);
  Print_Template(page, unit, 0, body.head);
  for (unsigned slot = 0; slot < body.slots; slot++) Print_Template(page, unit, slot, Row_File(*body.rows, unit, slot));
  if (body.output_row) {
    uint8_t output_type = cgi_image.unit_status[unit].output_type[0];
    // The extra climate row goes between the slot rows and the tail, printed with slot argument 2.
    if (output_type == 7 || output_type == 8) Print_Template(page, unit, 2, "nrvcu3.html");
  }
  Print_Template(page, unit, 0, body.tail);
}

// The overview row of unit: visible rows for a fitted unit, blank rows else.
void Print_Unit_Row(unsigned page, unsigned unit, bool visible, bool fitted) {
  // rights_level is set before the template prints: 1 for a visible row, 0 otherwise. A hidden
  // unit prints nrvstat4.html whether it is fitted or not.
  rights_level = visible ? 1 : 0;
  Print_Template(page, unit, 0, visible && fitted ? "nrvstat3.html" : "nrvstat4.html");
}

}  // namespace

void Show_Overview(unsigned page, unsigned unit, unsigned index) {
  const UserTable& users = cgi_image.user_table;
  bool admin = request_user_slot == SESSION_ADMIN;
  // Unsigned arithmetic, so slot 1 gives user 0. For the admin slot the result is never read,
  // because admin short-circuits both rights tests.
  unsigned user = (request_user_slot - 1u) % WEB_USERS;
  if (Unit_Is_Bus(unit)) Shm_Put_Byte(&shared_segment->set_requests[unit][SLOT_CGI].view_select, 0);
  Print_Template(page, unit, index, "nrvstat1.html");
  // Only generation 1 hardware lists every unit; any other generation lists unit 0 alone.
  unsigned lines = cgi_image.system_state.hw_generation == 1 ? UNIT_COUNT : 1;
  for (unsigned u = 0; u < lines; u++) {
    // Each unit has one byte of unit_rights, and its low three bits grant the view; unit 2 reads
    // bits 16 to 18.
    bool visible = admin || ((users.unit_rights[user] >> (8 * u)) & 7) != 0;
    Print_Unit_Row(page, u, visible, cgi_image.unit_config[u].unit_type != UNIT_TYPE_NONE);
  }
  const uint8_t* supply_state = cgi_image.system_state.supply_state;
  // Both supply rows share one visibility from own_rights and print when either supply state is
  // not absent. Each row counts as fitted only with monitoring setting 2.
  if (supply_state[0] != UNIT_STATE_ABSENT || supply_state[1] != UNIT_STATE_ABSENT) {
    bool visible = admin || (users.own_rights[user] & 7) != 0;
    for (unsigned p = 0; p < 2; p++) {
      Print_Unit_Row(page, SUPPLY_UNIT_FIRST + p, visible, cgi_image.general_settings.supply_monitoring[p] == 2);
    }
  }
  Print_Template(page, unit, index, "nrvstat2.html");
  // Closes the page markup after the tail template.
  printf("</table></center></body></html>");
}

void Show_Io_Unit(unsigned page, unsigned unit) { Show_Body(io_body, page, unit); }
void Show_Wireless_16(unsigned page, unsigned unit) { Show_Body(wireless_body, page, unit); }
void Show_Climate_Unit(unsigned page, unsigned unit) { Show_Body(climate_body, page, unit); }
void Show_Fan_Control(unsigned page, unsigned unit) { Show_Body(fan_body, page, unit); }
