// unitbus's own state of the rack RFID controllers (per line and height unit)
// and what the builders and the answer evaluators (busd/vam*.cpp) share: the
// hole numbers, the busy word of VamUnitData and the handshake report.
#pragma once
#include <cstdint>

#include "common/vam_busy.h"
#include "common/vam_unit_data.h"

constexpr int VAM_HE = VAM_HEIGHT_UNITS;
constexpr int VAM_TX_SIZE = 202;         // the controller's frames fit in 202 bytes
constexpr uint32_t VAM_HOLD_MS = VAM_BUSY_WAIT_MS;  // a foreign hold of the busy word is broken after this
constexpr int VAM_MAX_HOLE = 180;        // three holes per height unit

// TAG_Lesestatus codes: 0 nothing; 1..158 reading (30 identifier, 31..33 the
// three records); then defect, read and waiting for the acknowledgement,
// removed and waiting, present and acknowledged.
constexpr uint8_t TAG_NONE = 0;
constexpr uint8_t TAG_READ_UID = 30;
constexpr uint8_t TAG_READ_50 = 31;
constexpr uint8_t TAG_READ_100 = 32;
constexpr uint8_t TAG_READ_159 = 33;
constexpr uint8_t TAG_DEFECT = 159;
constexpr uint8_t TAG_NEW = 160;
constexpr uint8_t TAG_REMOVED = 240;
constexpr uint8_t TAG_PRESENT = 255;

extern uint8_t TAG_Lesestatus[4][VAM_HE];
extern uint8_t tag_event_code[4][VAM_HE];
extern uint8_t tag_held[4][VAM_HE];
extern uint8_t tag_error_bits[4][VAM_HE];  // 0x02 offset, 0x04 rack units replaced
// Request bits (position, offset, rack units) an answer q asked for while
// another tag's change was on its way: raised once that one is written.
extern uint8_t tag_owed[4][VAM_HE];
extern uint8_t Quit_Prozess_ID[4];          // client slot of the acknowledgement in progress
extern uint8_t quit_he[4];                  // and its height unit
extern uint8_t w_field_code[4];             // start block of the last W
extern uint8_t a_request_mode[4];           // 1: A "01", 2: A "02"
extern uint8_t a_answer_count[4];
extern uint8_t last_status_char;            // S2 of the last answer a, any line
extern uint8_t n_repeats_left;              // wrong-length answers n left, all lines

constexpr uint8_t TAG_ERR_OFFSET = 0x02;
constexpr uint8_t TAG_ERR_RACK_UNITS = 0x04;

// The text a defect tag shows as its identifier.
constexpr char VAM_TAG_DEFECT[] = "      TAG DEFECT";

inline bool Vam_Reading(uint8_t code) { return code >= 1 && code <= 158; }

// he (0..59) and the hole's place in its height unit; false for a hole that
// names no height unit (0, above 180, 255 for a non-hex digit).
bool Vam_Hole_To_He(int hole, int* he, int* offset);
// The hole number of the tag of height unit he of line l.
int Vam_Hole_Of(int l, int he);

// The busy word of line l's VamUnitData. Writers wait for the whole word to be
// 0 and break a foreign hold after VAM_HOLD_MS by clearing it; readers wait
// for VAM_FLAG_WRITING only and break it alone. Both stamp request_time.
void Vam_Take_Write(int l);
void Vam_Release_Write(int l);
void Vam_Take_Read(int l);
void Vam_Release_Read(int l);
// One turn of those waits: gives the CPU away for up to 1 ms.
void Vam_Busy_Pause();

// Reports status in the bus image and records the handshake command as done.
void Vam_Complete(int l, uint8_t status);
// The controller's answer dumps of line l are on (vam_debug bit 0x01).
bool Vam_Debug(int l);
// "Wrong datalen (VAM - Command 'X') Ist: %d, Soll: %d" with the length-error switches.
void Vam_Wrong_Length(int l, char letter, int should);
// The two hex digits at position p of the answer; 255 when not hex.
uint8_t Vam_Hex(int l, int p);
// The answer's characters from position p.
const char* Vam_Rx(int l, int p);
// Empties height unit he: tables, bus image and every field of the record.
void Vam_Clear_Tag(int l, int he);
// With the busy word held for writing: the owed writes of one height unit of
// line l into the request, unless the request holds another tag's change.
void Vam_Raise_Owed(int l);
// The same, taking the busy word, when line l owes any.
void Vam_Raise_Owed_Writes(int l);

// The answer evaluators, by letter.
void Befehl_A_auswerten(int l);
void Befehl_D_auswerten(int l);
void Befehl_K_auswerten(int l);
void Befehl_L_auswerten(int l);
void Befehl_Q_auswerten(int l);
void Befehl_N_auswerten(int l);
void Befehl_S_auswerten(int l);
void Befehl_U_auswerten(int l);
void Befehl_V_auswerten(int l);
void Befehl_W_auswerten(int l);
void Befehl_X_auswerten(int l);
