// The wireless configuration file "/home/hb2/wireless.nrv", read on its own
// schedule. (Still to come: for now the tick step reads nothing.)
#pragma once

// Once per tick after the lines were served; reads the file every 1501 ticks.
void Wl_Config_Tick();
// Called on each poll step whose handshake command is idle; does nothing.
void Unit_Reset_Hook(int l);
