// Access checks of the access units: an entered code or a card key against
// the code list "/home/nrv/upload/access.nrv" (two line formats), the card
// users "/home/nrv/upload/CcUsers" or the eight built-in code texts per door
// of the access table. A granted check sets the door's open request, its
// user number and door access event; the door control opens the lock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/segment.h"

constexpr uint8_t ACCESS_NO_MATCH = 255;
constexpr uint8_t ACCESS_INPUT_TIMEOUT = 8;

// Reader slots of the two doors of an access unit.
constexpr int ACCESS_READER_DOOR_1 = 6;
constexpr int ACCESS_READER_DOOR_2 = 7;

// Reader sensor states.
constexpr uint8_t READER_GRANTED = 4;
constexpr uint8_t READER_IDLE = 5;
constexpr uint8_t READER_DENIED = 7;

// The user number of the last access per unit and door; the alarm texts
// and traps read it. A code never stands here: the history and its exports
// lie in the download folder that every FTP user reads, and syslog and the
// traps leave the board.
extern int32_t door_user[UNIT_COUNT][2];

// door_user of a door opened (or refused) by an entered code that gave no
// user number: the alarm texts show "code"; the traps carry it as it is.
// No user number is negative.
constexpr int32_t DOOR_USER_CODE = -1;

// What door_user takes for the last code checked at the door's reader (door
// 0: reader slot 6): the user number of its code list line, else
// DOOR_USER_CODE.
int32_t Reader_Door_User(uint8_t unit, uint8_t door);

// access_list_present of the system state; the state is published when it
// changed.
void Set_Access_List_Present(uint8_t present);

// 1 when the door (0 door 1, 1 door 2) of an access unit has a lock sensor
// reported by the bus in one of its slots (kinds 4, 5, 6, 10, 12, 13).
uint8_t Door_Has_Sensors(uint8_t unit, uint8_t door);

// A reader's input (slot 6 or 7) after each data fetch: checks a code, keeps
// the time of the last input and sets the reader states 4, 5 and 7.
void Process_Access_Input(uint8_t unit, uint8_t slot);

// Standard code list, keypad or card mode. With probe 1 it only records
// whether the list exists (and in card mode logs and clears a pending key).
// Result: the permission value or ACCESS_NO_MATCH.
uint8_t Check_Access_Code(uint8_t unit, uint8_t reader_slot, uint8_t probe);

// Check_Access_Code without probe: the card key of the serial-line program.
uint8_t Check_Access_Code_Default(uint8_t unit, uint8_t reader_slot);

// The code list in the second line format (option access_ec); applies its
// outcome itself and leaves 255 as the reader's value.
void Check_Access_Code_Ec(uint8_t unit, uint8_t reader_slot, uint8_t probe);

// The permission digits and user number after the comma of a matched line.
uint8_t Apply_Access_Permissions(uint8_t unit, uint8_t reader_slot, const char* text);

// The door's eight code texts of the access table: the OR of the matching
// texts' permission bytes, or ACCESS_NO_MATCH.
uint8_t Check_Builtin_Codes(uint8_t unit, uint8_t reader_slot);

// The card key against the card-user file (option access_vud): 0 on a
// match, else ACCESS_NO_MATCH. A missing file leaves the key in place.
uint8_t Check_Card_User();

// Appends a card key that matched nothing to the unknown-card log.
void Log_Unknown_Card();

// 1 when the entered code value matches one code text of the access table
// (text is width bytes, NUL-terminated or not): "a-b" a range (up to four
// digits after the dash, ends in either order), "a;b" or "a,b" two codes,
// else one code. A text without any digit is an unset code and matches
// nothing, not even 0.
int Code_Text_Matches(const char* text, size_t width, int value);

// At start-up: one console line when no code list exists and a door still
// has the factory code range as a code text (the codes are not shown).
void Report_Factory_Door_Codes();

// Back to the process-start state (tests).
void Reset_Access_State();
