// SNMPv1 traps of nrv_main to the four trap receivers of the network settings.
#pragma once
#include <cstdint>

// Generic link trap to receiver 0..3: up != 0 linkUp (generic trap 3), else
// linkDown (2). 1 when done or the receiver is disabled, 0 when no session
// could be opened.
int Send_Link_Trap(uint8_t up, uint8_t receiver);
