#include "daemon/access/access_placeholders.h"

#include "daemon/access/access_codes.h"

uint8_t Check_Builtin_Codes(uint8_t, uint8_t) { return ACCESS_NO_MATCH; }

uint8_t Door_Has_Sensors(uint8_t, uint8_t) { return 0; }

void Run_Door_Control() {}
void Evaluate_Messages_Vam() {}

void Process_Access_Input(uint8_t, uint8_t) {}
uint8_t Check_Access_Code_Default(uint8_t, uint8_t) { return ACCESS_NO_MATCH; }
uint8_t Process_Vam_Unit(uint8_t) { return 0; }
void Set_Vam_Output_Defaults(uint8_t) {}

int32_t door_user[4][2];
