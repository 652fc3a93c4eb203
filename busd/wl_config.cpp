#include "busd/wl_config.h"

void Wl_Config_Tick() {}

void Unit_Reset_Hook(int) {}
