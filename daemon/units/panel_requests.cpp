/*
 * Both requests start at zero, so no beep is owed until one is set.
 */
#include "daemon/units/panel_requests.h"

uint8_t door_open_beep;
uint8_t code_beep;
