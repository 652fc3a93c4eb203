// A reboot wanted by a task below nrv_main's frame (a software or root file
// system update, the DHCP switch): asked here and carried out at the end of
// the pass (or of the start-up step) by the frame's one way to a reboot,
// which first saves every change the pages were answered "Saved." for.
#pragma once

// The board is to reboot.
void Ask_Reboot();

// 1 when a reboot was asked since the last call (the ask is taken), else 0.
int Take_Reboot_Ask();
