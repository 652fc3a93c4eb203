/*
 * The rack RFID controller calls have empty bodies, and the fetch returns 0.
 */
#include "daemon/access/access_placeholders.h"

#include "daemon/access/access_codes.h"

void Evaluate_Messages_Vam() {}

uint8_t Process_Vam_Unit(uint8_t) { return 0; }
void Set_Vam_Output_Defaults(uint8_t) {}

