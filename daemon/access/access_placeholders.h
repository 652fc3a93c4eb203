// Services of the door control that the code checks call before their module
// is built. Each stands in under its real name and does the least its caller
// needs; the module that brings the real function deletes its line here.
#pragma once
#include <cstdint>

// The eight built-in code texts per door: stands in as "no match" (255).
uint8_t Check_Builtin_Codes(uint8_t unit, uint8_t reader_slot);

// 1 when the door (0 door 1, 1 door 2) of an access unit has sensors: stands
// in as 0, no door has any.
uint8_t Door_Has_Sensors(uint8_t unit, uint8_t door);

// Door state machines of the access units, once per 1000 ms block: stand in
// as doing nothing, so the door messages stay off.
void Run_Door_Control();

// Message states of the rack RFID controllers, once per block: nothing yet.
void Evaluate_Messages_Vam();

// Code reader input of an access unit: stands in as taking no code.
void Process_Access_Input(uint8_t unit, uint8_t slot);

// Pending card key of the serial-line program against the code list: stands
// in as no match (255); the caller ignores the result.
uint8_t Check_Access_Code_Default(uint8_t unit, uint8_t input);

// Data fetch of a rack RFID controller: stands in as doing nothing (0).
uint8_t Process_Vam_Unit(uint8_t unit);

// Message defaults of a new rack RFID controller: stands in as doing nothing,
// so the controller has no messages until its module is built.
void Set_Vam_Output_Defaults(uint8_t unit);

// User numbers whose codes the door control last accepted, per access unit
// door 1 and door 2 (read with dispatch_flag_a/_b): stand in as 0, no door
// control accepts a code yet.
extern int32_t door_user[4][2];
