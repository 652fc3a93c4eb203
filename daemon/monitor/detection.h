// Unit detection: client commands, the panel key held for re-detection, and
// the handling of new, changed, lost and absent units.
#pragma once
#include <cstdint>

// client_command codes of the client slots.
enum ClientCommand : uint8_t {
  CLIENT_CMD_NONE = 0,
  CLIENT_CMD_REDETECT = 1,
  CLIENT_CMD_RESEND = 2,
  CLIENT_CMD_CLEAR_BY_USER = 101,   // 101..116: user 1..16 clears the units it may change
  CLIENT_CMD_CLEAR_BY_ADMIN = 117,
};

// A panel key held longer than this re-detects every unit, once per hold.
constexpr uint32_t KEY_HOLD_MS = 2000;

// Start-up: the panel key seen as released.
void Init_Detection();

// Client commands, panel-key re-detection and new/changed/lost units.
void Detect_Units();

// The first non-zero client_command of slots 0..8, cleared in the segment; 0 when none.
uint8_t Take_Client_Command();

// 1 when web user slot user+1 (user 0..15) may change the unit.
uint8_t User_May_Change_Unit(int unit, int user);

// Marks the alarm and warning messages of every unit to be reported again
// (traps only: no second alarm-list or status-change entry).
void Request_Message_Resend();
