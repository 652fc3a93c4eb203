// Services of the rack controllers that the unit monitor calls before their
// module is built. Each stands in under its real name and does the least its caller
// needs; the module that brings the real function deletes its line here.
#pragma once
#include <cstdint>

// Message states of the rack RFID controllers, once per block: nothing yet.
void Evaluate_Messages_Vam();

// Data fetch of a rack RFID controller: stands in as doing nothing (0).
uint8_t Process_Vam_Unit(uint8_t unit);

// Message defaults of a new rack RFID controller: stands in as doing nothing,
// so the controller has no messages until its module is built.
void Set_Vam_Output_Defaults(uint8_t unit);
