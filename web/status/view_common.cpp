/*
 * Reads one slot of the request's snapshot in cgi_image only after checking that the unit is a bus
 * unit and that the slot or item index is within its array, and reads 0 or appends nothing
 * otherwise. Placeholder handlers of several unit kinds share these readers, along with the tenths
 * formatting and the operate level of the current session user.
 */
#include "web/status/view_common.h"

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"

namespace {

bool Slot_In_Range(unsigned unit, unsigned slot) { return Unit_Is_Bus(unit) && slot < UNIT_SENSORS; }

}  // namespace

unsigned View_Status(unsigned unit, unsigned slot) {
  return Slot_In_Range(unit, slot) ? cgi_image.unit_status[unit].message_status[slot] : 0;
}

int32_t View_Value(unsigned unit, unsigned slot) {
  return Slot_In_Range(unit, slot) ? cgi_image.unit_status[unit].sensor_value[slot] : 0;
}

uint32_t View_Word(unsigned unit, unsigned item) {
  return Unit_Is_Bus(unit) && item < UNIT_OUTPUTS ? static_cast<uint32_t>(cgi_image.unit_status[unit].output_value[item])
                                                  : 0;
}

void Place_Slot_Name_Of(PageLine& line, unsigned unit, unsigned slot) {
  if (Slot_In_Range(unit, slot)) Place_Data(line, cgi_image.unit_config[unit].message_text[slot], CONFIG_TEXT_SIZE);
}

void Place_Status_Name(PageLine& line, unsigned status) {
  Place_Text(line, Get_Text(TEXT_MESSAGE_STATE + static_cast<int>(status & 0xFF)));
}

void Place_Tenths(PageLine& line, int32_t tenths) {
  // Negating in unsigned arithmetic also covers INT32_MIN. For example, -5 gives magnitude 5 and
  // prints "-0.5".
  uint32_t magnitude = tenths < 0 ? 0u - static_cast<uint32_t>(tenths) : static_cast<uint32_t>(tenths);
  Place_Format(line, "%s%u.%.1u", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

unsigned View_Operate_Level(unsigned unit) {
  const uint8_t mode = cgi_image.general_settings.web_mode;
  if (mode == 0) return 1;
  if (mode != WEB_MODE_FULL) return 0;
  if (request_user_slot == SESSION_ADMIN) return 2;
  if (!User_Slot_Valid(request_user_slot) || !Unit_Is_Bus(unit)) return 0;
  // Each unit has its own byte in the rights word at shift 8 * unit, of which the low three bits
  // count, and user slots are numbered from 1. For example, unit 1 with byte value 5 gives rights
  // 5 and level 2.
  unsigned rights = (cgi_image.user_table.unit_rights[request_user_slot - 1] >> (8 * unit)) & 7;
  return rights == 0 ? 0 : rights == 1 ? 1 : 2;
}
